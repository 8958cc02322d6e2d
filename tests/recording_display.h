// RecordingDisplay: the display operations kept in memory, for the tests. Thread-safe, so a scan worker may call it
// while another thread waits.
#ifndef QUARRIMEND_TESTS_RECORDING_DISPLAY_H_
#define QUARRIMEND_TESTS_RECORDING_DISPLAY_H_

#include <mutex>
#include <string>
#include <vector>

#include "run/display.h"

namespace qm {

class RecordingDisplay : public IDisplay {
 public:
  struct Node {
    std::string label;
    int icon = 0;
    TreeItem parent = kNoTreeItem;
    int64_t data = 0;
    std::vector<TreeItem> children;
    bool expanded = false;
  };

  // Answers given to the user dialogs.
  bool m_answerYes = false;
  std::string m_browseAnswer;

  // IDisplay
  void TreeDeleteAll() override;
  TreeItem TreeInsert(const std::string& label, int icon, TreeItem parent) override;
  void TreeSetData(TreeItem item, int64_t data) override;
  void TreeSelect(TreeItem item) override;
  void TreeExpand(TreeItem item) override;
  void TreeSetBusy(bool busy) override;
  void OutputDeleteAll() override;
  void OutputInsertLine(int index, const std::string& text) override;
  void SetCaption(const std::string& text) override;
  void ShowBusy(bool visible) override;
  void ListDeleteAllRows() override;
  void ListDeleteColumns(size_t count) override;
  void ListDeleteAllColumns() override;
  void ListAddColumn(const std::string& heading, int width) override;
  void ListSetRows(std::vector<std::vector<std::string>> rows) override;
  void ListShow(bool visible) override;
  void SqlSetText(const std::string& text) override;
  void SqlShow(bool visible) override;
  void PagingShow(bool visible) override;
  void EnablePrevious(bool enabled) override;
  void EnableNext(bool enabled) override;
  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  std::string BrowseForFile() override;

  // Reading what was shown (call when no other thread is writing).
  int64_t TreeGetData(TreeItem item);
  std::string TreeGetText(TreeItem item);
  TreeItem TreeGetParent(TreeItem item);
  size_t ListRowCount();
  // How often the rows were replaced (a page reaches the window in one call).
  int m_listSetCount = 0;
  const std::vector<TreeItem>& TopNodes() const { return top_; }
  const Node* GetNode(TreeItem item) const;
  // The child of parent (kNoTreeItem: a top node) labelled label, or kNoTreeItem.
  TreeItem FindChild(TreeItem parent, const std::string& label) const;
  // The tree, one node per line, two spaces of indent per level.
  std::string TreeText() const;

  std::vector<std::string> m_output;
  std::string m_caption;
  bool m_busyShown = false;
  bool m_treeBusy = false;
  TreeItem m_selected = kNoTreeItem;
  std::vector<std::string> m_listColumns;
  std::vector<std::vector<std::string>> m_listRows;
  bool m_listVisible = false;
  std::string m_sqlText;
  bool m_sqlVisible = true;
  bool m_pagingVisible = false;
  bool m_previousEnabled = false;
  bool m_nextEnabled = false;
  std::vector<std::string> m_messages;
  std::vector<std::string> m_questions;
  int m_browseCount = 0;

 private:
  Node* Mutable(TreeItem item);
  mutable std::mutex mutex_;
  std::vector<Node> nodes_;  // item n is nodes_[n - 1]
  std::vector<TreeItem> top_;
};

}  // namespace qm

#endif  // QUARRIMEND_TESTS_RECORDING_DISPLAY_H_
