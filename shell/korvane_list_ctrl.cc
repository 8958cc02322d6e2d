/*
 * A ListModel holds the rows and a PageSorter proxy between it and the view sorts and filters
 * them. Every row number the public methods take or return is a model row, so anything read from
 * the view (selection, current index, shown rows) is mapped back with mapToSource. SetRows
 * restores the read order before a page arrives, fits column widths once per set of columns, then
 * announces shownRowsChanged. Only the record kind sorts, filters, activates and has the context
 * menu.
 */
#include "shell/korvane_list_ctrl.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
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
  // NULL sorts first and two NULLs are equal. Two numeric texts compare by value, so "9" < "10",
  // and a number against a non-number puts the number first. "10" against "abc" gives aNumber true
  // and bNumber false, so it returns true. Anything else is a plain text compare.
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
  // With Fixed mode every row stays one text line plus 6 pixels tall, whatever a cell holds.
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
    // Column -1 means no sort column, so the proxy keeps the model's order until a heading is
    // clicked.
    sortByColumn(-1, Qt::AscendingOrder);
    // Created with one column with an empty heading.
    setColumnWidth(0, 1500);
    // The filter looks at every column's text, ignoring case.
    m_sorted->setFilterKeyColumn(-1);
    m_sorted->setFilterCaseSensitivity(Qt::CaseInsensitive);
    connect(this, &QTableView::doubleClicked, this, &CKorvaneListCtrl::EmitActivated);
    CreateMenu();
  }
}

// Stores each action at its MenuCommand index, so MenuAction looks it up directly and
// contextMenuEvent adds the actions in menu order. The two copies fill the clipboard here; the
// other two only emit signals.
void CKorvaneListCtrl::CreateMenu() {
  const struct {
    MenuCommand command;
    const char* name;
    const char* label;
  } kCommands[] = {
      {MenuCommand::kCopy, "copyRows", "Copy"},
      {MenuCommand::kCopyWithHeadings, "copyRowsWithHeadings", "Copy with headings"},
      {MenuCommand::kCopyAsInsert, "copyRowsAsInsert", "Copy as SQL INSERT"},
      {MenuCommand::kExportCsv, "exportPageAsCsv", "Export page as CSV..."},
  };
  for (const auto& c : kCommands) {
    auto* action = new QAction(QString::fromUtf8(c.label), this);
    action->setObjectName(QString::fromUtf8(c.name));
    m_menu[static_cast<size_t>(c.command)] = action;
  }
  auto copy = [this](const std::string& text) { QGuiApplication::clipboard()->setText(QString::fromStdString(text)); };
  connect(MenuAction(MenuCommand::kCopy), &QAction::triggered, this,
          [this, copy] { copy(SelectedRowsAsTsvWithoutHeadings()); });
  connect(MenuAction(MenuCommand::kCopyWithHeadings), &QAction::triggered, this,
          [this, copy] { copy(SelectedRowsAsTsv()); });
  connect(MenuAction(MenuCommand::kCopyAsInsert), &QAction::triggered, this,
          &CKorvaneListCtrl::copyAsInsertRequested);
  connect(MenuAction(MenuCommand::kExportCsv), &QAction::triggered, this, &CKorvaneListCtrl::exportCsvRequested);
}

void CKorvaneListCtrl::contextMenuEvent(QContextMenuEvent* event) {
  if (m_kind != Kind::kRecords) {
    QTableView::contextMenuEvent(event);
    return;
  }
  // A right click on a row outside the selection selects that row.
  QModelIndex at = indexAt(viewport()->mapFromGlobal(event->globalPos()));
  // A right click inside the selection keeps every selected row, so the copies act on all of them.
  if (at.isValid() && !selectionModel()->isRowSelected(at.row(), QModelIndex())) selectRow(at.row());
  const bool anySelected = selectionModel()->hasSelection();
  for (MenuCommand c : {MenuCommand::kCopy, MenuCommand::kCopyWithHeadings, MenuCommand::kCopyAsInsert})
    MenuAction(c)->setEnabled(anySelected);
  // Export works on the rows shown, so it is off when the page is empty or the filter hides every
  // row.
  MenuAction(MenuCommand::kExportCsv)->setEnabled(ShownRowCount() > 0);
  QMenu menu(this);
  for (QAction* action : m_menu) menu.addAction(action);
  // Splits the two tab-separated copies from the commands handed to the window.
  menu.insertSeparator(MenuAction(MenuCommand::kCopyAsInsert));
  menu.exec(event->globalPos());
}

// cellActivated carries model coordinates; an index that maps to nothing emits nothing.
void CKorvaneListCtrl::EmitActivated(const QModelIndex& shown) {
  QModelIndex source = m_sorted->mapToSource(shown);
  if (source.isValid()) emit cellActivated(source.row(), source.column());
}

void CKorvaneListCtrl::DeleteAllItems() { m_model->ClearRows(); }

void CKorvaneListCtrl::DeleteColumns(size_t count) {
  // Lets the next non-empty page refit the widths to the new columns.
  m_widthsFitted = false;
  m_model->DeleteColumns(count);
}

void CKorvaneListCtrl::DeleteAllColumns() { DeleteColumns(static_cast<size_t>(m_model->columnCount())); }

void CKorvaneListCtrl::AddColumn(const QString& heading, int width) {
  m_widthsFitted = false;
  m_model->AddColumn(heading);
  setColumnWidth(m_model->columnCount() - 1, width);
}

void CKorvaneListCtrl::AddRow(const std::vector<std::string>& cells) { m_model->InsertRow(m_model->rowCount(), cells); }

void CKorvaneListCtrl::SetRows(std::vector<std::vector<std::string>> rows, std::vector<std::vector<bool>> nulls,
                               std::vector<std::vector<bool>> lost) {
  // Dropping a heading sort before the reset makes each new page appear in the order read.
  if (m_kind == Kind::kRecords) sortByColumn(-1, Qt::AscendingOrder);
  m_model->SetRows(std::move(rows), std::move(nulls), std::move(lost));
  if (m_kind != Kind::kRecords) return;
  // The first page of a table sets the widths; later pages keep them (and
  // whatever the user made of them).
  if (!m_widthsFitted && m_model->rowCount() > 0) {
    FitColumnWidths();
    m_widthsFitted = true;
  }
  emit shownRowsChanged();
}

// Each column starts at its heading width plus the arrow room and grows to its widest cell,
// stopping once it reaches kFittedColumnMaxWidth. NULL cells are measured in italics. A 60-pixel
// heading and a 200-pixel cell give max(88, 214) = 214; an empty heading over empty cells gives
// 28, raised to 40.
void CKorvaneListCtrl::FitColumnWidths() {
  // Texts longer than this are wider than the cap anyway.
  constexpr int kMeasuredChars = 160;
  constexpr int kMinWidth = 40;
  constexpr int kCellPadding = 14;     // the cell's margins and grid line
  constexpr int kHeadingPadding = 28;  // and room for the sort arrow
  QFontMetrics cells(font());
  QFont italic = font();
  italic.setItalic(true);
  QFontMetrics nullCells(italic);
  QFontMetrics headings(horizontalHeader()->font());
  for (int k = 0; k < m_model->columnCount(); ++k) {
    int width = headings.horizontalAdvance(m_model->Heading(k)) + kHeadingPadding;
    for (int r = 0; r < m_model->rowCount() && width < kFittedColumnMaxWidth; ++r) {
      const std::string& cell = m_model->Cell(r, k);
      // Decoding at most 4 bytes per character bounds the work for huge cells before the trim to
      // 160.
      QString text = QString::fromUtf8(cell.data(), static_cast<qsizetype>(std::min<size_t>(cell.size(), kMeasuredChars * 4)));
      if (text.size() > kMeasuredChars) text.truncate(kMeasuredChars);
      const QFontMetrics& metrics = m_model->IsNull(r, k) ? nullCells : cells;
      width = std::max(width, metrics.horizontalAdvance(text) + kCellPadding);
    }
    setColumnWidth(k, std::clamp(width, kMinWidth, kFittedColumnMaxWidth));
  }
}

// An unchanged text emits nothing. setFilterFixedString matches the text literally, in any column.
void CKorvaneListCtrl::SetFilterText(const QString& text) {
  if (text == m_filter) return;
  m_sorted->setFilterFixedString(text);
  m_filter = text;
  emit shownRowsChanged();
}

QString CKorvaneListCtrl::FilterText() const { return m_filter; }

int CKorvaneListCtrl::ShownRowCount() const { return m_sorted->rowCount(); }

// Walks the proxy in display order, so the result follows the current sort and filter.
std::vector<int> CKorvaneListCtrl::ShownRows() const {
  std::vector<int> rows;
  rows.reserve(static_cast<size_t>(ShownRowCount()));
  for (int shown = 0; shown < ShownRowCount(); ++shown)
    rows.push_back(m_sorted->mapToSource(m_sorted->index(shown, 0)).row());
  return rows;
}

// Only shown rows are checked, in display order.
std::vector<int> CKorvaneListCtrl::SelectedRows() const {
  std::vector<int> rows;
  for (int shown = 0; shown < ShownRowCount(); ++shown) {
    if (selectionModel()->isRowSelected(shown, QModelIndex()))
      rows.push_back(m_sorted->mapToSource(m_sorted->index(shown, 0)).row());
  }
  return rows;
}

void CKorvaneListCtrl::InsertLine(int index, const QString& text) {
  // A negative index inserts at the top and one past the end appends. The proxy then maps the
  // model row to the view row to scroll to.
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

// Every model row in read order, ignoring sort and filter; 3 rows give 0, 1, 2.
std::string CKorvaneListCtrl::RowsAsTsv() const {
  std::vector<int> rows(static_cast<size_t>(rowCount()));
  for (size_t r = 0; r < rows.size(); ++r) rows[r] = static_cast<int>(r);
  return AsTsv(rows);
}

// The selected rows as the view shows them (sorted or not).
std::string CKorvaneListCtrl::SelectedRowsAsTsv() const { return AsTsv(SelectedRows()); }

std::string CKorvaneListCtrl::SelectedRowsAsTsvWithoutHeadings() const { return AsTsv(SelectedRows(), false); }

void CKorvaneListCtrl::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    std::string text = SelectedRowsAsTsv();
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    event->accept();
    return;
  }
  // Enter acts as a double-click only in the record list; other keys reach the table view.
  if (m_kind == Kind::kRecords && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      currentIndex().isValid()) {
    EmitActivated(currentIndex());
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

// Writes a heading line, then one line per given model row with escaped, tab-joined cells. For
// deleted rows an extra cell lists the headings of the lost cells, so lost flags on id and name
// give "id,name".
std::string CKorvaneListCtrl::AsTsv(const std::vector<int>& rows, bool headings) const {
  const bool deleted = m_model->HoldsDeletedRows();
  std::string text;
  for (int k = 0; headings && k < columnCount(); ++k) {
    if (k) text += '\t';
    text += HeadingText(k).toStdString();
  }
  if (headings && deleted) text += "\tunknown_columns";
  if (headings) text += '\n';
  for (int r : rows) {
    std::string lost;
    for (int k = 0; k < columnCount(); ++k) {
      if (k) text += '\t';
      AppendBatchEscaped(&text, m_model->Cell(r, k));
      if (m_model->IsLost(r, k)) lost += (lost.empty() ? "" : ",") + HeadingText(k).toStdString();
    }
    if (deleted) {
      text += '\t';
      AppendBatchEscaped(&text, lost);
    }
    text += '\n';
  }
  return text;
}

}  // namespace qm
