/*
 * Builds the main frame's two dock panes, the caption bar and the status bar; each constructor
 * creates its child widgets and keeps pointers to those the setters change later. The docks only
 * wrap the catalogue tree and the output list, while the caption and status bars show texts handed
 * to them.
 */
#include "shell/panes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>

#include "shell/command_ids.h"
#include "shell/korvane_list_ctrl.h"
#include "shell/xhtml_tree.h"

namespace qm {

CFileView::CFileView(QWidget* parent) : QDockWidget(QStringLiteral("MySQL Database Objects"), parent) {
  setObjectName(QStringLiteral("FileView"));
  // Without DockWidgetClosable the pane has no close button, so it can be moved or floated but not
  // closed.
  setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  m_tree = new CXHtmlTree(this);
  setWidget(m_tree);
}

COutputWnd::COutputWnd(QWidget* parent) : QDockWidget(QStringLiteral("Output"), parent) {
  setObjectName(QStringLiteral("OutputWnd"));
  setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  m_list = new CKorvaneListCtrl(CKorvaneListCtrl::Kind::kOutput, this);
  m_list->setObjectName(QString::number(IDC_OUTPUT_LIST));
  setWidget(m_list);
}

CMyCaptionBar::CMyCaptionBar(QWidget* parent) : QFrame(parent) {
  setObjectName(QString::number(IDC_CAPTION_BAR));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  // Tooltip colours set the bar apart from the panes around it; the label below takes the matching
  // text colour.
  setBackgroundRole(QPalette::ToolTipBase);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
  m_text = new QLabel(this);
  m_text->setForegroundRole(QPalette::ToolTipText);
  m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  m_text->setTextFormat(Qt::PlainText);
  layout->addWidget(icon);
  layout->addWidget(m_text, 1);
}

void CMyCaptionBar::SetText(const QString& text) {
  // Texts may end with a line break (the scan's "completed." text does).
  m_text->setText(text.trimmed());
  // repaint() paints at once instead of on the next event-loop pass, so the new text shows even
  // before control returns to the loop.
  m_text->repaint();
}

QString CMyCaptionBar::Text() const { return m_text->text(); }

// Left to right come the name, the page field and the filter field, the last two hidden until
// given text; the busy bar is a permanent widget, so it sits at the right edge.
CRibbonStatusBarCls::CRibbonStatusBarCls(QWidget* parent) : QStatusBar(parent) {
  auto* name = new QLabel(QStringLiteral("Quarrimend"), this);
  name->setContentsMargins(4, 0, 4, 0);
  addWidget(name);
  m_page = new QLabel(this);
  m_page->setObjectName(QStringLiteral("pageStatus"));
  m_page->setContentsMargins(8, 0, 8, 0);
  m_page->hide();
  addWidget(m_page);
  m_filter = new QLabel(this);
  m_filter->setObjectName(QStringLiteral("filterStatus"));
  m_filter->setContentsMargins(8, 0, 8, 0);
  m_filter->hide();
  addWidget(m_filter);
  m_busy = new QProgressBar(this);
  m_busy->setObjectName(QString::number(IDC_BUSY_INDICATOR));
  m_busy->setRange(0, 0);  // no known length: the bar moves while shown
  m_busy->setTextVisible(false);
  m_busy->setFixedWidth(180);
  m_busy->setMaximumHeight(14);
  addPermanentWidget(m_busy);
}

void CRibbonStatusBarCls::ShowBusy(bool visible) { m_busy->setVisible(visible); }

void CRibbonStatusBarCls::SetPageText(const QString& text) {
  m_page->setText(text);
  // An empty text hides the field, so a cleared field leaves no gap in the bar.
  m_page->setVisible(!text.isEmpty());
}

void CRibbonStatusBarCls::SetFilterText(const QString& text) {
  m_filter->setText(text);
  m_filter->setVisible(!text.isEmpty());
}

QString CRibbonStatusBarCls::PageText() const { return m_page->text(); }

QString CRibbonStatusBarCls::FilterText() const { return m_filter->text(); }

}  // namespace qm
