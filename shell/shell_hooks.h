// Everything through which the program waits for the user or hands work to
// the desktop: message boxes, the folder and file dialogs, the settings
// dialog and the help window. The program uses the real dialogs; tests replace
// the hooks with answers, so nothing modal blocks them.
#ifndef QUARRIMEND_SHELL_SHELL_HOOKS_H_
#define QUARRIMEND_SHELL_SHELL_HOOKS_H_

#include <QString>
#include <functional>
#include <string>

#include "save/server_connection.h"

class QWidget;

namespace qm {

enum class MessageIcon { kInformation, kQuestion, kError };

struct ShellHooks {
  // A message box with the product caption and an OK button.
  std::function<void(QWidget* owner, const QString& text, MessageIcon icon)> message;
  // A Yes/No question with the product caption; true on Yes.
  std::function<bool(QWidget* owner, const QString& text)> askYesNo;
  // A folder browser; the chosen folder, or empty when cancelled.
  std::function<QString(QWidget* owner, const QString& title)> browseFolder;
  // A file-open dialog for any file; the chosen file, or empty.
  std::function<QString(QWidget* owner)> browseFile;
  // A file-save dialog: the chosen file, or empty when cancelled. name is
  // the suggested file name, filter the dialog's file types.
  std::function<QString(QWidget* owner, const QString& title, const QString& name, const QString& filter)> saveFile;
  // Shows a local page (the help) in the program's help window.
  std::function<void(const QString& path)> openPage;
  // Runs a modal dialog (settings, about); returns its result code.
  std::function<int(QWidget* dialog)> execDialog;
  // The connection test of the "Save Database" dialog (run off the
  // window's thread): its message, and whether it succeeded.
  std::function<std::string(const ServerSettings& settings, bool* succeeded)> testConnection;
};

// The hooks in force; the real dialogs until a test sets others.
ShellHooks& Hooks();
// Puts the real dialogs back.
void ResetHooks();

}  // namespace qm

#endif  // QUARRIMEND_SHELL_SHELL_HOOKS_H_
