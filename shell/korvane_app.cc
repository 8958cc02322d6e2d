/*
 * Starts the application: the settings-store names are set, then a lock file keeps a second copy
 * from starting, and the main frame is built only once the lock is taken or could not be placed.
 * m_instanceLock keeps the lock held for the object's lifetime.
 */
#include "shell/korvane_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "shell/shell_hooks.h"

namespace qm {

QString InstanceLockPath(const QString& folder) {
  QString name = QString::fromUtf8(kInstanceName);
  for (QChar& c : name) {
    // Separator characters become underscores, so the lock is one file directly inside folder.
    if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':')) c = QLatin1Char('_');
  }
  return QDir(folder).filePath(name + QStringLiteral(".lock"));
}

void CKorvaneTessalyProjApp::SelectSettingsStore() {
  QCoreApplication::setOrganizationName(QStringLiteral("Quarrimend"));
  QCoreApplication::setApplicationName(QStringLiteral("Quarrimend"));
}

bool CKorvaneTessalyProjApp::InitInstance(const Options& options) {
  QString folder = options.lockFolder;
  // Fallback order: the caller's folder, the runtime location, then the temporary folder.
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  QDir().mkpath(folder);
  m_instanceLock = std::make_unique<QLockFile>(InstanceLockPath(folder));
  // Held for the whole run: never stale by age, only when its process died.
  m_instanceLock->setStaleLockTime(0);
  if (!m_instanceLock->tryLock(0)) {
    bool another = m_instanceLock->error() == QLockFile::LockFailedError;
    m_instanceLock.reset();
    // Only LockFailedError means a live holder; any other error lets start-up go on unguarded.
    if (another) {
      Hooks().message(nullptr, QString::fromUtf8(kAnotherInstance), MessageIcon::kInformation);
      return false;
    }
    // The folder does not take the lock file: start without the guard.
  }
  m_frame = std::make_unique<CMainFrame>(options.frame);
  if (options.showMainWindow) m_frame->showMaximized();
  return true;
}

}  // namespace qm
