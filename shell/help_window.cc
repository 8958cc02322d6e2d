#include "shell/help_window.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace qm {

CHelpWindow::CHelpWindow(QWidget* parent) : QDialog(parent), m_browser(new QTextBrowser(this)) {
  setWindowTitle(QStringLiteral("Quarrimend help"));
  setObjectName(QStringLiteral("helpWindow"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_browser);
  // Links to the page's own anchors and to local pages open here; a link
  // to the web has nowhere to go without a browser and is left alone.
  m_browser->setOpenLinks(true);
  m_browser->setOpenExternalLinks(false);
  resize(760, 640);
}

void CHelpWindow::ShowPage(const QString& path) {
  m_browser->setSource(QUrl::fromLocalFile(path));
  show();
  raise();
  activateWindow();
}

CHelpWindow* CHelpWindow::Instance() {
  static QPointer<CHelpWindow> window;
  if (!window) window = new CHelpWindow();
  return window;
}

}  // namespace qm
