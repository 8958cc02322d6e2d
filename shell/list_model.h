// ListModel: the rows a CKorvaneListCtrl shows, as a table model. A page of
// rows arrives in one call and is kept as the engine gave it (UTF-8 texts,
// which cells hold NULL and, for deleted rows, which of those NULLs stand
// for values the deletion wrote over); the view asks only for the cells it paints,
// so handing over a page costs no per-cell work.
#ifndef QUARRIMEND_SHELL_LIST_MODEL_H_
#define QUARRIMEND_SHELL_LIST_MODEL_H_

#include <QAbstractTableModel>
#include <QString>
#include <string>
#include <vector>

namespace qm {

class ListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The role of a cell's NULL flag (a bool).
  static constexpr int kNullRole = Qt::UserRole + 1;
  // The role of a cell's lost flag (a bool): its value's bytes were written
  // over by the row's deletion; shown as NULL, in its own colour.
  static constexpr int kLostRole = Qt::UserRole + 2;
  // The tooltip of such a cell.
  static const char kLostTip[];

  explicit ListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Replaces every row; nulls is empty or holds a flag per cell of rows;
  // lost is empty (live rows) or holds a flag per cell of deleted rows.
  void SetRows(std::vector<std::vector<std::string>> rows, std::vector<std::vector<bool>> nulls = {},
               std::vector<std::vector<bool>> lost = {});
  void ClearRows();
  // Inserts a row at index (appended when index is past the end).
  void InsertRow(int index, std::vector<std::string> cells);
  void AddColumn(const QString& heading);
  // Deletes the first count columns (all when count is larger).
  void DeleteColumns(size_t count);

  // The UTF-8 text of a cell, or empty when there is none.
  const std::string& Cell(int row, int column) const;
  bool IsNull(int row, int column) const;
  bool IsLost(int row, int column) const;
  // The rows are deleted rows, with lost flags.
  bool HoldsDeletedRows() const { return !m_lost.empty(); }
  QString Heading(int column) const;

 private:
  std::vector<QString> m_headings;
  std::vector<std::vector<std::string>> m_rows;
  std::vector<std::vector<bool>> m_nulls;
  std::vector<std::vector<bool>> m_lost;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_LIST_MODEL_H_
