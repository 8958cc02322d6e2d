// CXHtmlTree: the catalogue tree. Every node has a tri-state check box
// (checking a node checks its descendants; a node whose children are only
// partly checked shows as partly checked), an icon from the tree's image list
// and a 64-bit item value. A left click on a node's label - not on its icon,
// check box or expander - selects the node and announces the click with
// catalogueItemClick, as Enter on the current node does; a right click only
// selects.
#ifndef QUARRIMEND_SHELL_XHTML_TREE_H_
#define QUARRIMEND_SHELL_XHTML_TREE_H_

#include <QIcon>
#include <QPalette>
#include <QTreeWidget>
#include <cstdint>
#include <unordered_map>

#include <vector>

#include "run/display.h"

namespace qm {

class CXHtmlTree : public QTreeWidget {
  Q_OBJECT

 public:
  // Where a point lies on a row (the hit-test flags).
  enum HitFlag {
    TVHT_NOWHERE = 0x0001,
    TVHT_ONITEMICON = 0x0002,
    TVHT_ONITEMLABEL = 0x0004,
    TVHT_ONITEMINDENT = 0x0008,
    TVHT_ONITEMBUTTON = 0x0010,
    TVHT_ONITEMRIGHT = 0x0020,
    TVHT_ONITEMSTATEICON = 0x0040,  // the check box
  };

  explicit CXHtmlTree(QWidget* parent = nullptr);

  void DeleteAllItems();
  TreeItem InsertItem(const QString& label, int icon, TreeItem parent);
  // Appends a batch of nodes with their item data: the items are built
  // before they join the tree, and each existing parent takes its new
  // children in one insertion, so a batch costs time in proportion to its
  // size whatever the tree holds.
  std::vector<TreeItem> InsertItems(const std::vector<NewTreeNode>& nodes);
  void SetItemData(TreeItem item, int64_t value);
  int64_t GetItemData(TreeItem item) const;
  QString GetItemText(TreeItem item) const;
  TreeItem GetParentItem(TreeItem item) const;
  TreeItem GetSelectedItem() const;
  void SelectItem(TreeItem item);
  void ExpandItem(TreeItem item);
  // Busy: disabled and greyed; not busy: enabled with the colours it had.
  void SetBusy(bool busy);
  // Nodes whose check box is checked.
  int GetCheckedCount() const;
  // The items whose check box is checked (not partly), in no set order.
  std::vector<TreeItem> GetCheckedItems() const;

  // The node at a point of the viewport and where on its row the point lies.
  TreeItem HitTest(const QPoint& point, int* flags) const;
  // The parts of a node's row, in viewport coordinates.
  QRect LabelRect(TreeItem item) const;
  QRect IconRect(TreeItem item) const;
  QRect CheckBoxRect(TreeItem item) const;

  QTreeWidgetItem* ItemOf(TreeItem item) const;
  TreeItem HandleOf(const QTreeWidgetItem* item) const;

 signals:
  // WM_CATALOGUE_ITEM_CLICK: a left click on a node's label.
  void catalogueItemClick(int flags, qm::TreeItem item);
  // WM_XHTMLTREE_CHECKBOX_CLICKED: a node's check state changed.
  void checkboxClicked(qm::TreeItem item, int state);
  // WM_XHTMLTREE_ITEM_EXPANDED: a node was expanded.
  void itemExpandedMessage(qm::TreeItem item);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  // Enter on the current node announces it as a click on its label.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct RowParts {
    QRect check, icon, label;
  };
  RowParts PartsOf(const QTreeWidgetItem* item) const;
  // A node not yet in the tree, with its check box, flags, label, icon and
  // handle; registered under the returned handle.
  QTreeWidgetItem* NewItem(const QString& label, int icon, TreeItem* handle);

  // The image of an icon index, drawn once per tree.
  const QIcon& IconOf(int index);

  std::unordered_map<TreeItem, QTreeWidgetItem*> m_items;
  std::unordered_map<int, QIcon> m_icons;
  TreeItem m_nextHandle = 1;
  bool m_busy = false;
  QPalette m_ownPalette;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_XHTML_TREE_H_
