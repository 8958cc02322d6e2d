// The settings dialog "Select Database File" (CKorvaneFileSettingDlg), the
// about dialog (CKorvaneAboutDlg) and the splash window (CSplashScreenEx).
// In the settings dialog the Enter and Escape keys do nothing; the about
// dialog closes on either.
#ifndef QUARRIMEND_SHELL_DIALOGS_H_
#define QUARRIMEND_SHELL_DIALOGS_H_

#include <QDialog>
#include <QWidget>

#include "run/run_settings.h"

class QLineEdit;
class QPushButton;

namespace qm {

// The settings keys of the three folders the settings dialog was last
// closed with (OK); the dialog starts with them when they are stored.
constexpr char kOpenDatabaseFolderKey[] = "Open/DatabaseFolder";
constexpr char kOpenTempFolderKey[] = "Open/TempFolder";
constexpr char kOpenLogFolderKey[] = "Open/LogFolder";

class CKorvaneFileSettingDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CKorvaneFileSettingDlg(QWidget* parent = nullptr);

  // Valid after the dialog closed with OK.
  const RunSettings& Settings() const { return m_settings; }

  QLineEdit* DatabaseEdit() const { return m_database; }
  QLineEdit* TempEdit() const { return m_temp; }
  QLineEdit* LogEdit() const { return m_log; }
  QPushButton* OkButton() const { return m_ok; }

  // Command 3: the checks in order; closes with OK when all pass.
  void OnOK();
  void OnBrowseDatabase();
  void OnBrowseTemp();
  void OnBrowseLog();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit* m_database;
  QLineEdit* m_temp;
  QLineEdit* m_log;
  QPushButton* m_ok;
  RunSettings m_settings;
};

class CKorvaneAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CKorvaneAboutDlg(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A borderless window centred on the screen that fades in over 500 ms, stays
// until 2000 ms after its creation, fades out over 200 ms and deletes itself.
class CSplashScreenEx : public QWidget {
  Q_OBJECT

 public:
  CSplashScreenEx();
  void Start();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_DIALOGS_H_
