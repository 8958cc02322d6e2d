#include "shell/korvane_list_ctrl.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>
#include <algorithm>

#include "engine/text.h"
#include "shell/list_model.h"

namespace qm {

namespace {

// Sorts the page by a column's texts: numbers by their value ("9" before
// "10"), NULL first, other texts as texts.
class PageSorter : public QSortFilterProxyModel {
 public:
  explicit PageSorter(QObject* parent) : QSortFilterProxyModel(parent) {}

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    bool leftNull = left.data(ListModel::kNullRole).toBool();
    bool rightNull = right.data(ListModel::kNullRole).toBool();
    if (leftNull || rightNull) return leftNull && !rightNull;
    QString a = left.data().toString();
    QString b = right.data().toString();
    bool aNumber = false;
    bool bNumber = false;
    double x = a.toDouble(&aNumber);
    double y = b.toDouble(&bNumber);
    if (aNumber && bNumber) return x < y;
    if (aNumber != bNumber) return aNumber;  // numbers before texts
    return a.compare(b) < 0;
  }
};

}  // namespace

CKorvaneListCtrl::CKorvaneListCtrl(Kind kind, QWidget* parent)
    : QTableView(parent), m_kind(kind), m_model(new ListModel(this)), m_sorted(new PageSorter(this)) {
  m_sorted->setSourceModel(m_model);
  m_sorted->setSortRole(Qt::DisplayRole);
  setModel(m_sorted);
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
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A click on a heading sorts the page shown; a new page comes in the
    // order read.
    setSortingEnabled(true);
    sortByColumn(-1, Qt::AscendingOrder);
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
  if (m_kind == Kind::kRecords) sortByColumn(-1, Qt::AscendingOrder);
  m_model->SetRows(std::move(rows), std::move(nulls));
}

void CKorvaneListCtrl::InsertLine(int index, const QString& text) {
  int row = std::clamp(index, 0, m_model->rowCount());
  m_model->InsertRow(row, {text.toStdString()});
  scrollTo(m_sorted->mapFromSource(m_model->index(row, 0)));
}

int CKorvaneListCtrl::rowCount() const { return m_model->rowCount(); }

int CKorvaneListCtrl::columnCount() const { return m_model->columnCount(); }

QString CKorvaneListCtrl::CellText(int row, int column) const {
  return QString::fromStdString(m_model->Cell(row, column));
}

QString CKorvaneListCtrl::HeadingText(int column) const { return m_model->Heading(column); }

std::string CKorvaneListCtrl::RowsAsTsv() const {
  std::vector<int> rows(static_cast<size_t>(rowCount()));
  for (size_t r = 0; r < rows.size(); ++r) rows[r] = static_cast<int>(r);
  return AsTsv(rows);
}

std::string CKorvaneListCtrl::SelectedRowsAsTsv() const {
  std::vector<int> rows;
  // The selected rows as the view shows them (sorted or not).
  for (int shown = 0; shown < rowCount(); ++shown) {
    int row = m_sorted->mapToSource(m_sorted->index(shown, 0)).row();
    if (selectionModel()->isRowSelected(shown, QModelIndex())) rows.push_back(row);
  }
  return AsTsv(rows);
}

void CKorvaneListCtrl::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    std::string text = SelectedRowsAsTsv();
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

std::string CKorvaneListCtrl::AsTsv(const std::vector<int>& rows) const {
  std::string text;
  for (int k = 0; k < columnCount(); ++k) {
    if (k) text += '\t';
    text += HeadingText(k).toStdString();
  }
  text += '\n';
  for (int r : rows) {
    for (int k = 0; k < columnCount(); ++k) {
      if (k) text += '\t';
      AppendBatchEscaped(&text, m_model->Cell(r, k));
    }
    text += '\n';
  }
  return text;
}

}  // namespace qm
