/*
 * Builds a bar with a single category tab above a page of panels; AddPanel fills the page from
 * left to right, and SetLookMenu adds a button to the tab row. Both rows rely on a stretch item,
 * so the order of calls decides where each widget lands.
 */
#include "shell/ribbon_bar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/icons.h"

namespace qm {

CRibbonBar::CRibbonBar(const QString& category, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Ribbon"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 2, 0, 0);
  outer->setSpacing(0);

  m_tabRow = new QHBoxLayout();
  m_tabRow->setContentsMargins(6, 0, 6, 0);
  m_tabs = new QTabBar(this);
  m_tabs->addTab(category);
  m_tabs->setDrawBase(false);
  m_tabRow->addWidget(m_tabs);
  // The stretch pushes anything added to the tab row later, such as the look menu's button, to the
  // right edge.
  m_tabRow->addStretch(1);
  outer->addLayout(m_tabRow);

  auto* page = new QFrame(this);
  page->setFrameShape(QFrame::StyledPanel);
  page->setAutoFillBackground(true);
  page->setBackgroundRole(QPalette::Base);
  m_panels = new QHBoxLayout(page);
  m_panels->setContentsMargins(4, 2, 4, 2);
  m_panels->setSpacing(4);
  // The trailing stretch keeps panels packed at the left; AddPanel inserts in front of it.
  m_panels->addStretch(1);
  outer->addWidget(page);
}

void CRibbonBar::AddPanel(const QString& title, const QList<QAction*>& actions) {
  auto* panel = new QFrame(this);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(2, 0, 2, 0);
  column->setSpacing(0);
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(2);
  for (QAction* action : actions) {
    auto* button = new QToolButton(panel);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    button->setMinimumWidth(64);
    buttons->addWidget(button);
  }
  column->addLayout(buttons);
  auto* caption = new QLabel(title, panel);
  caption->setAlignment(Qt::AlignCenter);
  caption->setForegroundRole(QPalette::PlaceholderText);
  caption->setMinimumHeight(caption->fontMetrics().height() + 2);
  column->addWidget(caption);

  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::VLine);
  separator->setFrameShadow(QFrame::Sunken);
  // The stretch is always the last item: on the first call count() is 1, so the panel goes to 0,
  // the separator to 1 and the stretch moves to 2; the next call then inserts at 2.
  int at = m_panels->count() - 1;  // before the stretch
  m_panels->insertWidget(at, panel);
  m_panels->insertWidget(at + 1, separator);
}

void CRibbonBar::SetLookMenu(QMenu* menu) {
  auto* button = new QToolButton(this);
  button->setText(QStringLiteral("Style"));
  button->setIcon(CommandIcon(CommandImage::kLook));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setAutoRaise(true);
  button->setMenu(menu);
  m_tabRow->addWidget(button);
}

}  // namespace qm
