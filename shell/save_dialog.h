// The "Save Database" dialog (savedlgoption): how recovered data are saved,
// into a server after a connection test, or as scripts into a folder. OK
// stores the choice in the application values; the Save command then runs
// the export.
#ifndef QUARRIMEND_SHELL_SAVE_DIALOG_H_
#define QUARRIMEND_SHELL_SAVE_DIALOG_H_

#include <QDialog>

#include "engine/app_values.h"
#include "save/server_connection.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace qm {

class savedlgoption : public QDialog {
  Q_OBJECT

 public:
  // app receives the save mode and the settings when OK closes the dialog.
  savedlgoption(AppValues& app, QWidget* parent = nullptr);

  void OnSaveInDatabase();
  void OnSaveAsScript();
  void OnBrowseFolder();
  // Tests the connection off the window's thread; the window keeps painting
  // and the dialog's buttons wait meanwhile.
  void OnTestConnection();
  void OnOK();

  bool ConnectionTested() const { return m_bConnectionTested; }
  QRadioButton* DatabaseRadio() const { return m_database; }
  QRadioButton* ScriptRadio() const { return m_script; }
  QLineEdit* ServerEdit() const { return m_server; }
  QLineEdit* PortEdit() const { return m_port; }
  QLineEdit* UserEdit() const { return m_user; }
  QLineEdit* PasswordEdit() const { return m_password; }
  QLineEdit* FolderEdit() const { return m_folder; }
  QPushButton* TestButton() const { return m_test; }
  QPushButton* BrowseButton() const { return m_browse; }
  QPushButton* OkButton() const { return m_ok; }
  // "Also save deleted rows": each table's deleted rows into a table of
  // their own, <table>_deleted (unchecked at first).
  QCheckBox* DeletedRowsBox() const { return m_deletedRows; }

 private:
  // "Save in database" (true) or "Save as Script" checked, with the
  // controls of that mode enabled and the other's disabled.
  void SetMode(bool database);
  ServerSettings TypedSettings() const;
  void StoreServerSettings();
  void SetTesting(bool testing);

  AppValues& m_app;
  QRadioButton* m_database;
  QRadioButton* m_script;
  QLineEdit* m_server;
  QLineEdit* m_port;
  QLineEdit* m_user;
  QLineEdit* m_password;
  QLineEdit* m_folder;
  QPushButton* m_test;
  QPushButton* m_browse;
  QCheckBox* m_deletedRows;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  QProgressBar* m_busy;
  bool m_bConnectionTested = false;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_SAVE_DIALOG_H_
