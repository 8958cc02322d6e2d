#include "shell/korvane_list_ctrl.h"

#include <QHeaderView>
#include <algorithm>

#include "engine/text.h"

namespace qm {

CKorvaneListCtrl::CKorvaneListCtrl(Kind kind, QWidget* parent) : QTableWidget(parent), m_kind(kind) {
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setWordWrap(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  if (kind == Kind::kOutput) {
    setShowGrid(false);
    horizontalHeader()->hide();
    setColumnCount(1);
    horizontalHeader()->setStretchLastSection(true);
  } else {
    setShowGrid(true);
    setAlternatingRowColors(true);
    // Created with one column with an empty heading.
    setColumnCount(1);
    setHorizontalHeaderItem(0, new QTableWidgetItem(QString()));
    setColumnWidth(0, 1500);
  }
}

void CKorvaneListCtrl::DeleteAllItems() { setRowCount(0); }

void CKorvaneListCtrl::DeleteColumns(size_t count) {
  int remove = static_cast<int>(std::min(count, static_cast<size_t>(columnCount())));
  for (int i = 0; i < remove; ++i) removeColumn(0);
}

void CKorvaneListCtrl::AddColumn(const QString& heading, int width) {
  int column = columnCount();
  insertColumn(column);
  setHorizontalHeaderItem(column, new QTableWidgetItem(heading));
  setColumnWidth(column, width);
}

void CKorvaneListCtrl::AddRow(const std::vector<std::string>& cells) {
  int row = rowCount();
  insertRow(row);
  int columns = columnCount();
  for (size_t k = 0; k < cells.size() && static_cast<int>(k) < columns; ++k)
    setItem(row, static_cast<int>(k), new QTableWidgetItem(QString::fromStdString(cells[k])));
}

void CKorvaneListCtrl::InsertLine(int index, const QString& text) {
  int row = std::clamp(index, 0, rowCount());
  insertRow(row);
  setItem(row, 0, new QTableWidgetItem(text));
  scrollToItem(item(row, 0));
}

QString CKorvaneListCtrl::CellText(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? cell->text() : QString();
}

QString CKorvaneListCtrl::HeadingText(int column) const {
  const QTableWidgetItem* heading = horizontalHeaderItem(column);
  return heading ? heading->text() : QString();
}

std::string CKorvaneListCtrl::RowsAsTsv() const {
  std::string text;
  for (int k = 0; k < columnCount(); ++k) {
    if (k) text += '\t';
    text += HeadingText(k).toStdString();
  }
  text += '\n';
  for (int r = 0; r < rowCount(); ++r) {
    for (int k = 0; k < columnCount(); ++k) {
      if (k) text += '\t';
      AppendBatchEscaped(&text, CellText(r, k).toStdString());
    }
    text += '\n';
  }
  return text;
}

void CKorvaneListCtrl::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  if (m_kind == Kind::kOutput) horizontalHeader()->setStretchLastSection(true);
}

}  // namespace qm
