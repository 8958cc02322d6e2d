// CKorvaneListCtrl: a report-style list, a table view over its own
// ListModel. The record list shows a table's columns with grid lines,
// selection of any rows (Ctrl+C copies them) and sorting by a column within
// the page shown (a click on its heading); the output pane uses it with one
// column and no visible heading, one status line per row. Row numbers given
// to and returned by the list are the rows of the model, in the order read.
//
// The record list also narrows the rows shown by a filter text, fits its
// columns to the first page of a table (and keeps those widths while the
// table is paged through), announces a double-click or Enter on a cell, and
// has a context menu: Copy, Copy with headings (both the selected rows as
// tab-separated text), Copy as SQL INSERT and Export page as CSV (both
// announced, for the window to carry out over the page's values).
#ifndef QUARRIMEND_SHELL_KORVANE_LIST_CTRL_H_
#define QUARRIMEND_SHELL_KORVANE_LIST_CTRL_H_

#include <QSortFilterProxyModel>
#include <QTableView>

class QAction;
#include <array>
#include <string>
#include <vector>

namespace qm {

class ListModel;

// Columns are fitted to their content up to this width in pixels.
constexpr int kFittedColumnMaxWidth = 400;

class CKorvaneListCtrl : public QTableView {
  Q_OBJECT

 public:
  enum class Kind { kRecords, kOutput };
  // The context menu's commands, in the menu's order.
  enum class MenuCommand { kCopy, kCopyWithHeadings, kCopyAsInsert, kExportCsv };
  CKorvaneListCtrl(Kind kind, QWidget* parent = nullptr);

  ListModel* Model() const { return m_model; }

  void DeleteAllItems();
  // Deletes the first count columns (all when count is larger).
  void DeleteColumns(size_t count);
  void DeleteAllColumns();
  void AddColumn(const QString& heading, int width);
  void AddRow(const std::vector<std::string>& cells);
  // Replaces every row with these, in one step; nulls is empty or flags
  // each cell that holds NULL; lost is empty, or the rows are deleted rows
  // and it flags each cell whose value the deletion wrote over.
  void SetRows(std::vector<std::vector<std::string>> rows, std::vector<std::vector<bool>> nulls = {},
               std::vector<std::vector<bool>> lost = {});
  // Inserts a row at index (appended when index is past the end).
  void InsertLine(int index, const QString& text);

  int rowCount() const;
  int columnCount() const;
  // The text of a cell, or empty.
  QString CellText(int row, int column) const;
  // The heading of a column, or empty.
  QString HeadingText(int column) const;
  // The headings and the rows, as the mariadb client's batch mode writes
  // them: a heading line, then a line per row, cells tab-separated with a
  // backslash, tab, newline and NUL escaped. Deleted rows get a last
  // column, unknown_columns, naming the columns whose values are lost (as
  // `quarrimend-cli rows --deleted` prints it).
  std::string RowsAsTsv() const;
  // The same for the selected rows only, in the order shown.
  std::string SelectedRowsAsTsv() const;
  // The selected rows without the heading line.
  std::string SelectedRowsAsTsvWithoutHeadings() const;

  // The selected rows and the rows shown (the filter's), as model rows in
  // the order shown.
  std::vector<int> SelectedRows() const;
  std::vector<int> ShownRows() const;
  int ShownRowCount() const;

  // Shows only the rows with a cell whose text holds text (ignoring case);
  // an empty text shows every row.
  void SetFilterText(const QString& text);
  QString FilterText() const;

  QAction* MenuAction(MenuCommand command) const { return m_menu[static_cast<size_t>(command)]; }

 signals:
  // A double-click or Enter on a cell: its model row and column.
  void cellActivated(int row, int column);
  // The rows shown changed: a new page, or another filter.
  void shownRowsChanged();
  void copyAsInsertRequested();
  void exportCsvRequested();

 protected:
  // Ctrl+C copies the selected rows (SelectedRowsAsTsv) to the clipboard.
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  std::string AsTsv(const std::vector<int>& rows, bool headings = true) const;
  // Each column as wide as its heading and the cells of the rows held
  // need, up to kFittedColumnMaxWidth.
  void FitColumnWidths();
  void CreateMenu();
  void EmitActivated(const QModelIndex& shown);

  std::array<QAction*, 4> m_menu{};
  // The columns were fitted to a page since they were made.
  bool m_widthsFitted = false;
  QString m_filter;

  Kind m_kind;
  ListModel* m_model;
  QSortFilterProxyModel* m_sorted;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_KORVANE_LIST_CTRL_H_
