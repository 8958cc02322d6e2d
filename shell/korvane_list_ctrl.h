// CKorvaneListCtrl: a report-style list. The record list shows a table's
// columns with grid lines and full-row selection; the output pane uses it
// with one column and no visible heading, one status line per row.
#ifndef QUARRIMEND_SHELL_KORVANE_LIST_CTRL_H_
#define QUARRIMEND_SHELL_KORVANE_LIST_CTRL_H_

#include <QTableWidget>
#include <string>
#include <vector>

namespace qm {

class CKorvaneListCtrl : public QTableWidget {
  Q_OBJECT

 public:
  enum class Kind { kRecords, kOutput };
  CKorvaneListCtrl(Kind kind, QWidget* parent = nullptr);

  void DeleteAllItems();
  // Deletes the first count columns (all when count is larger).
  void DeleteColumns(size_t count);
  void AddColumn(const QString& heading, int width);
  void AddRow(const std::vector<std::string>& cells);
  // Inserts a row at index (appended when index is past the end).
  void InsertLine(int index, const QString& text);
  // The text of a cell, or empty.
  QString CellText(int row, int column) const;
  // The heading of a column, or empty.
  QString HeadingText(int column) const;
  // The headings and the rows, as the mariadb client's batch mode writes
  // them: a heading line, then a line per row, cells tab-separated with a
  // backslash, tab, newline and NUL escaped.
  std::string RowsAsTsv() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  Kind m_kind;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_KORVANE_LIST_CTRL_H_
