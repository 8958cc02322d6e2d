// CKorvaneTessalyProjApp: the application object. It selects the settings
// store, refuses to start beside a running copy of the program, and builds
// and shows the main frame.
//
// The single-instance guard is a lock file in the user's runtime folder,
// named after "Global\{RUDEDOZURAZIZAR_EXE_RUNNING1}". The lock records the
// process that holds it, so a lock left behind by a copy that crashed is
// recognised as stale and taken over.
#ifndef QUARRIMEND_SHELL_KORVANE_APP_H_
#define QUARRIMEND_SHELL_KORVANE_APP_H_

#include <QLockFile>
#include <QString>
#include <memory>

#include "shell/main_frame.h"

namespace qm {

constexpr char kInstanceName[] = "Global\\{RUDEDOZURAZIZAR_EXE_RUNNING1}";
constexpr char kAnotherInstance[] = "Another instance of application is already running";

// The guard's lock file in folder: the instance name made file-name safe.
QString InstanceLockPath(const QString& folder);

class CKorvaneTessalyProjApp {
 public:
  struct Options {
    QString lockFolder;         // empty: the user's runtime folder
    bool showMainWindow = true;  // show it maximised
    CMainFrame::Options frame;
  };

  // Sets the organisation and application names of the settings store.
  static void SelectSettingsStore();

  // Start-up: false when another copy runs (after telling the user); true
  // with the main frame built.
  bool InitInstance(const Options& options);
  CMainFrame* MainFrame() const { return m_frame.get(); }

 private:
  std::unique_ptr<QLockFile> m_instanceLock;
  std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_KORVANE_APP_H_
