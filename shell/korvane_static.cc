/*
 * Builds the record panel and lays out its controls by hand. Place sets every geometry from the
 * panel's size and from which controls are visible. It runs on resize and whenever the record list
 * or a paging button is shown or hidden, which the panel learns through the event filter it
 * installs on them. Text typed in the filter box goes straight to the list's filter. The paging
 * buttons' clicks come out as the panel's previousRecords and nextRecords signals.
 */
#include "shell/korvane_static.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <algorithm>

#include "shell/command_ids.h"
#include "shell/icons.h"
#include "shell/korvane_list_ctrl.h"

namespace qm {

namespace {

QToolButton* MakePagingButton(QWidget* parent, int id, CommandImage image, const char* tip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::number(id));
  button->setIcon(CommandIcon(image));
  button->setToolTip(QString::fromUtf8(tip));
  button->setAutoRaise(false);
  // Created hidden; showing one later re-places the panel through eventFilter.
  button->hide();
  return button;
}

}  // namespace

CKorvaneStatic::CKorvaneStatic(QWidget* parent) : QFrame(parent) {
  m_sql = new QPlainTextEdit(this);
  m_sql->setObjectName(QString::number(IDC_SQL_PANE));
  m_sql->setReadOnly(true);
  m_sql->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_sql->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_sql->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont mono(QStringLiteral("Monospace"));
  mono.setStyleHint(QFont::TypeWriter);
  m_sql->setFont(mono);

  m_list = new CKorvaneListCtrl(CKorvaneListCtrl::Kind::kRecords, this);
  m_list->setObjectName(QString::number(IDC_RECORD_LIST));
  m_list->hide();
  m_filter = new QLineEdit(this);
  m_filter->setObjectName(QStringLiteral("recordFilter"));
  m_filter->setPlaceholderText(QStringLiteral("Filter the rows shown: text in any column"));
  m_filter->setClearButtonEnabled(true);
  m_filter->hide();
  connect(m_filter, &QLineEdit::textChanged, m_list, &CKorvaneListCtrl::SetFilterText);
  m_list->installEventFilter(this);

  m_previous = MakePagingButton(this, IDC_PREVIOUS_RECORDS, CommandImage::kPrevious, "Previous Records");
  m_next = MakePagingButton(this, IDC_NEXT_RECORDS, CommandImage::kNext, "Next Records");
  connect(m_previous, &QToolButton::clicked, this, &CKorvaneStatic::previousRecords);
  connect(m_next, &QToolButton::clicked, this, &CKorvaneStatic::nextRecords);

  m_previous->installEventFilter(this);
  m_next->installEventFilter(this);

  m_label = new QLabel(this);
  m_label->setObjectName(QString::number(IDC_HIDDEN_LABEL));
  m_label->hide();
  Place();
}

void CKorvaneStatic::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Place();
}

bool CKorvaneStatic::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == m_previous || watched == m_next || watched == m_list) &&
      (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
    if (watched == m_list) m_filter->setVisible(event->type() == QEvent::ShowToParent);
    Place();
  }
  return QFrame::eventFilter(watched, event);
}

void CKorvaneStatic::Place() {
  constexpr int kButtonRow = 35;  // the paging buttons' row at the bottom
  int cx = width();
  int cy = height();
  bool paging = !m_previous->isHidden() || !m_next->isHidden();
  // With paging buttons showing, the upper controls stop kButtonRow pixels above the bottom, so a
  // 400-pixel panel gives them 365. max keeps this at 0 when the panel is shorter than the row.
  int above = paging ? std::max(0, cy - kButtonRow) : cy;
  m_sql->setGeometry(0, 0, cx, above);
  // The list starts below the filter box's hinted height plus a 4-pixel gap, and at the top when
  // the list is hidden.
  const int filterRow = m_list->isHidden() ? 0 : m_filter->sizeHint().height() + 4;
  m_filter->setGeometry(0, 0, cx, filterRow - 4);
  m_list->setGeometry(0, filterRow, cx, std::max(0, above - filterRow));
  // The 50x25 buttons sit 120 and 65 pixels from the right edge and 31 from the bottom, inside the
  // reserved row at any panel size.
  m_previous->setGeometry(cx - 120, cy - 31, 50, 25);
  m_next->setGeometry(cx - 65, cy - 31, 50, 25);
}

}  // namespace qm
