#include "shell/korvane_list_ctrl.h"

#include <QHeaderView>
#include <algorithm>

#include "engine/text.h"
#include "shell/list_model.h"

namespace qm {

CKorvaneListCtrl::CKorvaneListCtrl(Kind kind, QWidget* parent)
    : QTableView(parent), m_kind(kind), m_model(new ListModel(this)) {
  setModel(m_model);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setWordWrap(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  m_model->AddColumn(QString());
  if (kind == Kind::kOutput) {
    setShowGrid(false);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
  } else {
    setShowGrid(true);
    setAlternatingRowColors(true);
    // Created with one column with an empty heading.
    setColumnWidth(0, 1500);
  }
}

void CKorvaneListCtrl::DeleteAllItems() { m_model->ClearRows(); }

void CKorvaneListCtrl::DeleteColumns(size_t count) { m_model->DeleteColumns(count); }

void CKorvaneListCtrl::DeleteAllColumns() { m_model->DeleteColumns(static_cast<size_t>(m_model->columnCount())); }

void CKorvaneListCtrl::AddColumn(const QString& heading, int width) {
  m_model->AddColumn(heading);
  setColumnWidth(m_model->columnCount() - 1, width);
}

void CKorvaneListCtrl::AddRow(const std::vector<std::string>& cells) { m_model->InsertRow(m_model->rowCount(), cells); }

void CKorvaneListCtrl::SetRows(std::vector<std::vector<std::string>> rows, std::vector<std::vector<bool>> nulls) {
  m_model->SetRows(std::move(rows), std::move(nulls));
}

void CKorvaneListCtrl::InsertLine(int index, const QString& text) {
  int row = std::clamp(index, 0, m_model->rowCount());
  m_model->InsertRow(row, {text.toStdString()});
  scrollTo(m_model->index(row, 0));
}

int CKorvaneListCtrl::rowCount() const { return m_model->rowCount(); }

int CKorvaneListCtrl::columnCount() const { return m_model->columnCount(); }

QString CKorvaneListCtrl::CellText(int row, int column) const {
  return QString::fromStdString(m_model->Cell(row, column));
}

QString CKorvaneListCtrl::HeadingText(int column) const { return m_model->Heading(column); }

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
      AppendBatchEscaped(&text, m_model->Cell(r, k));
    }
    text += '\n';
  }
  return text;
}

}  // namespace qm
