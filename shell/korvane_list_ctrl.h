// CKorvaneListCtrl: a report-style list, a table view over its own
// ListModel. The record list shows a table's columns with grid lines,
// selection of any rows (Ctrl+C copies them) and sorting by a column within
// the page shown (a click on its heading); the output pane uses it with one
// column and no visible heading, one status line per row. Row numbers given
// to and returned by the list are the rows of the model, in the order read.
#ifndef QUARRIMEND_SHELL_KORVANE_LIST_CTRL_H_
#define QUARRIMEND_SHELL_KORVANE_LIST_CTRL_H_

#include <QSortFilterProxyModel>
#include <QTableView>
#include <string>
#include <vector>

namespace qm {

class ListModel;

class CKorvaneListCtrl : public QTableView {
  Q_OBJECT

 public:
  enum class Kind { kRecords, kOutput };
  CKorvaneListCtrl(Kind kind, QWidget* parent = nullptr);

  ListModel* Model() const { return m_model; }

  void DeleteAllItems();
  // Deletes the first count columns (all when count is larger).
  void DeleteColumns(size_t count);
  void DeleteAllColumns();
  void AddColumn(const QString& heading, int width);
  void AddRow(const std::vector<std::string>& cells);
  // Replaces every row with these, in one step; nulls is empty or flags
  // each cell that holds NULL.
  void SetRows(std::vector<std::vector<std::string>> rows, std::vector<std::vector<bool>> nulls = {});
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
  // backslash, tab, newline and NUL escaped.
  std::string RowsAsTsv() const;
  // The same for the selected rows only, in the order shown.
  std::string SelectedRowsAsTsv() const;

 protected:
  // Ctrl+C copies the selected rows (SelectedRowsAsTsv) to the clipboard.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::string AsTsv(const std::vector<int>& rows) const;

  Kind m_kind;
  ListModel* m_model;
  QSortFilterProxyModel* m_sorted;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_KORVANE_LIST_CTRL_H_
