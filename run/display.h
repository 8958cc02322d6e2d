// The display operations the scan, the selection driver and the paging code
// need from a window. The desktop program implements them with its widgets
// (calls from a worker thread are carried out on the window's thread, the
// worker waiting for each); the tests implement them in memory
// (RecordingDisplay). The session only ever writes to the display.
#ifndef QUARRIMEND_RUN_DISPLAY_H_
#define QUARRIMEND_RUN_DISPLAY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "run/catalogue.h"

namespace qm {

// A node of the catalogue tree; 0 is no node.
using TreeItem = uint64_t;
constexpr TreeItem kNoTreeItem = 0;

// Width in pixels of every record-list column.
constexpr int kListColumnWidth = 200;

// A node of a batch given to IDisplay::TreeInsertNodes. Its parent is an
// item shown before (parent; kNoTreeItem: a top node) or, when batchParent
// is not negative, the node at that position earlier in the same batch.
struct NewTreeNode {
  std::string label;
  int icon = 0;
  int64_t data = 0;
  TreeItem parent = kNoTreeItem;
  int64_t batchParent = -1;
};

class IDisplay {
 public:
  virtual ~IDisplay() = default;

  // Catalogue tree.
  virtual void TreeDeleteAll() = 0;
  // Appends a node as the last child of parent (kNoTreeItem: a top node).
  virtual TreeItem TreeInsert(const std::string& label, int icon, TreeItem parent) = 0;
  // The item data the node shows to the window (its catalogue kind or list
  // position); the session never reads it back.
  virtual void TreeSetData(TreeItem item, int64_t data) = 0;
  // Appends a batch of nodes, each with its item data, in one call (one
  // crossing to the window's thread); returns their items, in order. This
  // default inserts them one at a time.
  virtual std::vector<TreeItem> TreeInsertNodes(const std::vector<NewTreeNode>& nodes) {
    std::vector<TreeItem> items;
    items.reserve(nodes.size());
    for (const NewTreeNode& n : nodes) {
      bool inBatch = n.batchParent >= 0 && static_cast<size_t>(n.batchParent) < items.size();
      TreeItem item = TreeInsert(n.label, n.icon, inBatch ? items[static_cast<size_t>(n.batchParent)] : n.parent);
      TreeSetData(item, n.data);
      items.push_back(item);
    }
    return items;
  }
  virtual void TreeSelect(TreeItem item) = 0;
  virtual void TreeExpand(TreeItem item) = 0;
  // busy: disabled with a greyed look; not busy: enabled, its own colours back.
  virtual void TreeSetBusy(bool busy) = 0;
  virtual void TreeRepaint() {}

  // Output pane: one status line per row.
  virtual void OutputDeleteAll() = 0;
  virtual void OutputInsertLine(int index, const std::string& text) = 0;

  // Caption bar.
  virtual void SetCaption(const std::string& text) = 0;
  // Busy indicator.
  virtual void ShowBusy(bool visible) = 0;

  // Record list.
  virtual void ListDeleteAllRows() = 0;
  // Deletes the first count columns.
  virtual void ListDeleteColumns(size_t count) = 0;
  virtual void ListDeleteAllColumns() = 0;
  // Appends a column (left-aligned) with its heading and width.
  virtual void ListAddColumn(const std::string& heading, int width) = 0;
  // Replaces the rows with these, in one call; rows[j][k] is the text of
  // row j, column k.
  virtual void ListSetRows(std::vector<std::vector<std::string>> rows) = 0;
  // As ListSetRows, with nulls[j][k] set where the cell holds NULL, for a
  // display that draws NULL apart from a text "NULL"; lost[j][k] set (lost
  // is empty but for deleted rows) where the cell shows NULL because the
  // deletion wrote over the value's bytes. This default drops the flags.
  virtual void ListSetPage(std::vector<std::vector<std::string>> rows, std::vector<std::vector<bool>> /*nulls*/,
                           std::vector<std::vector<bool>> /*lost*/) {
    ListSetRows(std::move(rows));
  }
  virtual void ListShow(bool visible) = 0;
  virtual void ListRepaint() {}
  // False for a display that shows no record list (the command-line tool):
  // the session then builds no preview texts for it.
  virtual bool ShowsRecords() const { return true; }

  // SQL text pane (read-only).
  virtual void SqlSetText(const std::string& text) = 0;
  virtual void SqlShow(bool visible) = 0;

  // "Previous Records" and "Next Records".
  virtual void PagingShow(bool visible) = 0;
  virtual void EnablePrevious(bool enabled) = 0;
  virtual void EnableNext(bool enabled) = 0;

  // Dialogs with the user. Every box carries the product caption.
  virtual void ShowMessage(const std::string& text) = 0;  // information icon, OK
  virtual bool AskYesNo(const std::string& text) = 0;     // true on Yes
  // A file-open dialog for any file; the chosen path, or empty when cancelled.
  virtual std::string BrowseForFile() = 0;
};

}  // namespace qm

#endif  // QUARRIMEND_RUN_DISPLAY_H_
