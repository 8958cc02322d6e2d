/*
 * Keeps in memory everything the session sends to the display, so tests can inspect it afterwards.
 * The tree is a flat vector of nodes addressed by 1-based items, plus the list of top nodes;
 * parents hold their children's items in insertion order. Each IDisplay call takes mutex_ and
 * overwrites or appends to a public field. Writers and readers such as FindChild, TreeText and
 * GetNode therefore do not interleave with a scan worker.
 */
#include "tests/recording_display.h"

#include <functional>

namespace qm {

// Takes no lock, because every caller already holds the non-recursive mutex_. Returns null for
// kNoTreeItem and for any item past the last one inserted.
RecordingDisplay::Node* RecordingDisplay::Mutable(TreeItem item) {
  if (item == kNoTreeItem || item > nodes_.size()) return nullptr;
  return &nodes_[item - 1];
}

// The pointer is used after the lock is released. It stays valid only until the next TreeInsert or
// TreeDeleteAll, since push_back may reallocate nodes_ and clear empties it.
const RecordingDisplay::Node* RecordingDisplay::GetNode(TreeItem item) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (item == kNoTreeItem || item > nodes_.size()) return nullptr;
  return &nodes_[item - 1];
}

void RecordingDisplay::TreeDeleteAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Items restart at 1 after this, so items kept from before may name nodes inserted later.
  nodes_.clear();
  top_.clear();
  m_selected = kNoTreeItem;
}

TreeItem RecordingDisplay::TreeInsert(const std::string& label, int icon, TreeItem parent) {
  std::lock_guard<std::mutex> lock(mutex_);
  Node node;
  node.label = label;
  node.icon = icon;
  // An unknown parent makes the new node a top node instead of failing.
  node.parent = Mutable(parent) ? parent : kNoTreeItem;
  nodes_.push_back(node);
  // The item is the new size, so the first insert gives 1 and the fourth gives 4, matching the
  // nodes_[item - 1] lookup.
  TreeItem item = nodes_.size();
  // The parent is looked up again after push_back, because a pointer taken before it could dangle
  // after reallocation.
  if (Node* p = Mutable(node.parent))
    p->children.push_back(item);
  else
    top_.push_back(item);
  return item;
}

void RecordingDisplay::TreeSetData(TreeItem item, int64_t data) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Node* n = Mutable(item)) n->data = data;
}

int64_t RecordingDisplay::TreeGetData(TreeItem item) {
  std::lock_guard<std::mutex> lock(mutex_);
  Node* n = Mutable(item);
  // An unknown item reads as 0, the same as a node whose data was never set.
  return n ? n->data : 0;
}

std::string RecordingDisplay::TreeGetText(TreeItem item) {
  std::lock_guard<std::mutex> lock(mutex_);
  Node* n = Mutable(item);
  return n ? n->label : std::string();
}

TreeItem RecordingDisplay::TreeGetParent(TreeItem item) {
  std::lock_guard<std::mutex> lock(mutex_);
  Node* n = Mutable(item);
  return n ? n->parent : kNoTreeItem;
}

void RecordingDisplay::TreeSelect(TreeItem item) {
  std::lock_guard<std::mutex> lock(mutex_);
  m_selected = item;
}

void RecordingDisplay::TreeExpand(TreeItem item) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Node* n = Mutable(item)) n->expanded = true;
}

void RecordingDisplay::TreeSetBusy(bool busy) {
  std::lock_guard<std::mutex> lock(mutex_);
  m_treeBusy = busy;
}

void RecordingDisplay::OutputDeleteAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  m_output.clear();
}

void RecordingDisplay::OutputInsertLine(int index, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Out-of-range positions are clamped rather than rejected: with 3 lines, index -2 inserts at the
  // front and index 10 appends at position 3.
  size_t at = index < 0 ? 0 : static_cast<size_t>(index);
  if (at > m_output.size()) at = m_output.size();
  m_output.insert(m_output.begin() + static_cast<std::ptrdiff_t>(at), text);
}

void RecordingDisplay::SetCaption(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  m_caption = text;
}

void RecordingDisplay::ShowBusy(bool visible) {
  std::lock_guard<std::mutex> lock(mutex_);
  m_busyShown = visible;
}

void RecordingDisplay::ListDeleteAllRows() {
  std::lock_guard<std::mutex> lock(mutex_);
  m_listRows.clear();
}

void RecordingDisplay::ListDeleteColumns(size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (count > m_listColumns.size()) count = m_listColumns.size();
  // Removes columns from the front; a count above the number of columns removes them all.
  m_listColumns.erase(m_listColumns.begin(), m_listColumns.begin() + static_cast<std::ptrdiff_t>(count));
}

void RecordingDisplay::ListDeleteAllColumns() {
  std::lock_guard<std::mutex> lock(mutex_);
  m_listColumns.clear();
}

void RecordingDisplay::ListAddColumn(const std::string& heading, int /*width*/) {
  std::lock_guard<std::mutex> lock(mutex_);
  m_listColumns.push_back(heading);
}

void RecordingDisplay::ListSetRows(std::vector<std::vector<std::string>> rows) {
  std::lock_guard<std::mutex> lock(mutex_);
  m_listRows = std::move(rows);
  // Counts replacements so paging tests can check that a page arrives in a single call.
  ++m_listSetCount;
}

size_t RecordingDisplay::ListRowCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return m_listRows.size();
}

void RecordingDisplay::ListShow(bool visible) {
  std::lock_guard<std::mutex> lock(mutex_);
  m_listVisible = visible;
}

void RecordingDisplay::SqlSetText(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  m_sqlText = text;
}

void RecordingDisplay::SqlShow(bool visible) {
  std::lock_guard<std::mutex> lock(mutex_);
  m_sqlVisible = visible;
}

void RecordingDisplay::PagingShow(bool visible) {
  std::lock_guard<std::mutex> lock(mutex_);
  m_pagingVisible = visible;
}

void RecordingDisplay::EnablePrevious(bool enabled) {
  std::lock_guard<std::mutex> lock(mutex_);
  m_previousEnabled = enabled;
}

void RecordingDisplay::EnableNext(bool enabled) {
  std::lock_guard<std::mutex> lock(mutex_);
  m_nextEnabled = enabled;
}

void RecordingDisplay::ShowMessage(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  m_messages.push_back(text);
}

bool RecordingDisplay::AskYesNo(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  m_questions.push_back(text);
  // Records the question and returns whatever answer the test set beforehand.
  return m_answerYes;
}

std::string RecordingDisplay::BrowseForFile() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++m_browseCount;
  return m_browseAnswer;
}

TreeItem RecordingDisplay::FindChild(TreeItem parent, const std::string& label) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::vector<TreeItem>* children = &top_;
  if (parent != kNoTreeItem) {
    // A parent past the last node has no children to search; kNoTreeItem searches the top nodes.
    if (parent > nodes_.size()) return kNoTreeItem;
    children = &nodes_[parent - 1].children;
  }
  // With duplicate labels, the first one inserted wins.
  for (TreeItem child : *children)
    if (nodes_[child - 1].label == label) return child;
  return kNoTreeItem;
}

std::string RecordingDisplay::TreeText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string out;
  // Depth-first, children in insertion order. The tree is a forest built by
  // appending, so every node is visited once.
  std::function<void(TreeItem, int)> visit = [&](TreeItem item, int depth) {
    const Node& n = nodes_[item - 1];
    // Two spaces per level: a top node's child prints as "  label".
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += n.label;
    out += '\n';
    for (TreeItem child : n.children) visit(child, depth + 1);
  };
  for (TreeItem item : top_) visit(item, 0);
  return out;
}

}  // namespace qm
