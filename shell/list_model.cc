/*
 * Headings, cell texts and two per-cell flag tables are kept in parallel vectors, and data()
 * derives each role from them only when asked. A flag table may be empty or shorter than the rows,
 * so every lookup goes through bounds-checked helpers that answer an empty text or false. SetRows
 * swaps in a whole page under one model reset. InsertRow, AddColumn and DeleteColumns send the
 * finer insert and remove notifications instead.
 */
#include "shell/list_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>

namespace qm {

namespace {

// Lets Cell return a const reference even for a cell that does not exist.
const std::string kNoText;

// A negative index, a row past the table or a column past that row's flags reads as false, so an
// empty table flags nothing.
bool Flag(const std::vector<std::vector<bool>>& flags, int row, int column) {
  if (row < 0 || column < 0 || static_cast<size_t>(row) >= flags.size()) return false;
  const std::vector<bool>& cells = flags[static_cast<size_t>(row)];
  return static_cast<size_t>(column) < cells.size() && cells[static_cast<size_t>(column)];
}

}  // namespace

const char ListModel::kLostTip[] = "lost: written over by the deletion";

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ListModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has children.
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(Cell(index.row(), index.column()));
    case Qt::ToolTipRole:
      // A lost cell's tooltip explains the loss instead of repeating its text.
      if (IsLost(index.row(), index.column())) return QString::fromUtf8(kLostTip);
      return QString::fromStdString(Cell(index.row(), index.column()));
    case kNullRole:
      return IsNull(index.row(), index.column());
    case kLostRole:
      return IsLost(index.row(), index.column());
    case Qt::ForegroundRole:
      // NULL in grey italics, apart from a text "NULL"; a value lost to the
      // deletion in dark orange, struck through.
      if (IsLost(index.row(), index.column())) return QBrush(QColor(0xB0, 0x50, 0x00));
      // Lost is tested first, so a cell both lost and NULL gets the orange.
      if (IsNull(index.row(), index.column())) return QBrush(QColor(0x80, 0x80, 0x80));
      return QVariant();
    case Qt::BackgroundRole:
      if (IsLost(index.row(), index.column())) return QBrush(QColor(0xFF, 0xF0, 0xE0));
      return QVariant();
    case Qt::FontRole:
      // Lost cells are italic and struck through; NULL cells are italic only.
      if (IsNull(index.row(), index.column()) || IsLost(index.row(), index.column())) {
        QFont italic;
        italic.setItalic(true);
        italic.setStrikeOut(IsLost(index.row(), index.column()));
        return italic;
      }
      return QVariant();
    default:
      return QVariant();
  }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal display headings are answered, so rows get no heading.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  return Heading(section);
}

void ListModel::SetRows(std::vector<std::vector<std::string>> rows, std::vector<std::vector<bool>> nulls,
                        std::vector<std::vector<bool>> lost) {
  // One reset covers the rows and both flag tables, so a view never pairs new rows with old flags.
  beginResetModel();
  m_rows = std::move(rows);
  m_nulls = std::move(nulls);
  m_lost = std::move(lost);
  endResetModel();
}

void ListModel::ClearRows() { SetRows({}, {}, {}); }

void ListModel::InsertRow(int index, std::vector<std::string> cells) {
  int row = std::clamp(index, 0, rowCount());
  beginInsertRows(QModelIndex(), row, row);
  m_rows.insert(m_rows.begin() + row, std::move(cells));
  // A flag table in use gets an empty flag row, which Flag reads as unflagged, so later rows keep
  // their flags. An empty table stays empty, so HoldsDeletedRows stays false.
  if (!m_nulls.empty()) m_nulls.insert(m_nulls.begin() + row, std::vector<bool>());
  if (!m_lost.empty()) m_lost.insert(m_lost.begin() + row, std::vector<bool>());
  endInsertRows();
}

void ListModel::AddColumn(const QString& heading) {
  int column = columnCount();
  beginInsertColumns(QModelIndex(), column, column);
  m_headings.push_back(heading);
  endInsertColumns();
}

void ListModel::DeleteColumns(size_t count) {
  // A count of 5 with 3 headings removes 3. A count of 0 returns without notifying views.
  size_t remove = std::min(count, m_headings.size());
  if (remove == 0) return;
  beginRemoveColumns(QModelIndex(), 0, static_cast<int>(remove) - 1);
  m_headings.erase(m_headings.begin(), m_headings.begin() + static_cast<std::ptrdiff_t>(remove));
  for (std::vector<std::string>& cells : m_rows)
    cells.erase(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(std::min(remove, cells.size())));
  // Flag rows shift the same way, so flags stay on their cells.
  for (std::vector<std::vector<bool>>* table : {&m_nulls, &m_lost})
    for (std::vector<bool>& flags : *table)
      flags.erase(flags.begin(), flags.begin() + static_cast<std::ptrdiff_t>(std::min(remove, flags.size())));
  endRemoveColumns();
}

const std::string& ListModel::Cell(int row, int column) const {
  if (row < 0 || column < 0 || static_cast<size_t>(row) >= m_rows.size()) return kNoText;
  const std::vector<std::string>& cells = m_rows[static_cast<size_t>(row)];
  return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : kNoText;
}

bool ListModel::IsNull(int row, int column) const { return Flag(m_nulls, row, column); }

bool ListModel::IsLost(int row, int column) const { return Flag(m_lost, row, column); }

QString ListModel::Heading(int column) const {
  return column >= 0 && static_cast<size_t>(column) < m_headings.size() ? m_headings[static_cast<size_t>(column)]
                                                                         : QString();
}

}  // namespace qm
