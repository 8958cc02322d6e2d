/*
 * Builds the set of real dialog hooks and keeps one process-wide copy that callers reach through
 * Hooks(), so a test can replace any member and ResetHooks can restore them. Each real hook wraps
 * a Qt message box, file dialog, the help window or the connection test, with message boxes
 * captioned by the product name.
 */
#include "shell/shell_hooks.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "run/messages.h"
#include "shell/help_window.h"

namespace qm {

namespace {

// Question and Error get their own box icons; Information falls through the switch, as would any
// value the switch does not list.
QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::kQuestion:
      return QMessageBox::Question;
    case MessageIcon::kError:
      return QMessageBox::Critical;
    case MessageIcon::kInformation:
      break;
  }
  return QMessageBox::Information;
}

ShellHooks RealHooks() {
  ShellHooks h;
  h.message = [](QWidget* owner, const QString& text, MessageIcon icon) {
    QMessageBox box(BoxIcon(icon), QString::fromUtf8(kProductCaption), text, QMessageBox::Ok, owner);
    box.exec();
  };
  h.askYesNo = [](QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(kProductCaption), text,
                    QMessageBox::Yes | QMessageBox::No, owner);
    return box.exec() == QMessageBox::Yes;
  };
  h.browseFolder = [](QWidget* owner, const QString& title) {
    return QFileDialog::getExistingDirectory(owner, title);
  };
  h.browseFile = [](QWidget* owner) {
    return QFileDialog::getOpenFileName(owner, QString(), QString(), QStringLiteral("All Files (*)"));
  };
  h.saveFile = [](QWidget* owner, const QString& title, const QString& name, const QString& filter) {
    return QFileDialog::getSaveFileName(owner, title, name, filter);
  };
  h.openPage = [](const QString& path) { CHelpWindow::Instance()->ShowPage(path); };
  // Widgets that are not QDialogs are not shown, and the hook reports 0 for them.
  h.execDialog = [](QWidget* dialog) {
    auto* d = qobject_cast<QDialog*>(dialog);
    return d ? d->exec() : 0;
  };
  h.testConnection = [](const ServerSettings& settings, bool* succeeded) {
    return TestConnection(settings, succeeded);
  };
  return h;
}

}  // namespace

ShellHooks& Hooks() {
  // A function-local static is built from RealHooks on the first call, and every later call
  // returns the same object, so changes a test makes stay in force.
  static ShellHooks hooks = RealHooks();
  return hooks;
}

// Assigns a whole fresh set, so every member a test replaced goes back to its real dialog.
void ResetHooks() { Hooks() = RealHooks(); }

}  // namespace qm
