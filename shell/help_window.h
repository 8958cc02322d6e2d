// CHelpWindow: the help page that ships with the program (shell/help),
// shown in a window of the program by a text browser, so no web browser
// is needed; links inside the page and to pages beside it are followed in
// the same window.
#ifndef QUARRIMEND_SHELL_HELP_WINDOW_H_
#define QUARRIMEND_SHELL_HELP_WINDOW_H_

#include <QDialog>

class QTextBrowser;

namespace qm {

class CHelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit CHelpWindow(QWidget* parent = nullptr);
  // Shows page (a local file) and brings the window to the front.
  void ShowPage(const QString& path);
  QTextBrowser* Browser() const { return m_browser; }

  // The one help window of the program, made on first use.
  static CHelpWindow* Instance();

 private:
  QTextBrowser* m_browser;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_HELP_WINDOW_H_
