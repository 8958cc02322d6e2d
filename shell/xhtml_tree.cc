/*
 * Wraps a QTreeWidget behind integer handles. Each new node takes the next value of m_nextHandle,
 * which is stored both in the item's kHandleRole data and in m_items. The public methods map
 * handles to items and back, treating an unknown handle as no node. Each node's 64-bit value lives
 * in kDataRole. Hit testing rebuilds the style's row layout to find the check box, icon and label
 * rectangles, so the mouse handler can tell a click on the label from other clicks. Qt's item
 * signals are re-sent with handles.
 */
#include "shell/xhtml_tree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

#include "shell/command_ids.h"
#include "shell/icons.h"

namespace qm {

namespace {

// Per-item roles: the handle stored as qulonglong and the item value stored as qlonglong.
constexpr int kHandleRole = Qt::UserRole;
constexpr int kDataRole = Qt::UserRole + 1;

}  // namespace

CXHtmlTree::CXHtmlTree(QWidget* parent) : QTreeWidget(parent) {
  // The object name is the command id written as a number.
  setObjectName(QString::number(IDC_CATALOGUE_TREE));
  setColumnCount(1);
  header()->hide();
  setRootIsDecorated(true);
  setItemsExpandable(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setIconSize(QSize(16, 16));
  setUniformRowHeights(true);
  m_ownPalette = palette();
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    // itemChanged reaches this slot for changes to column 0, not only to the check box. Each such
    // change is reported with the node's current check state.
    if (column == 0) emit checkboxClicked(HandleOf(item), item->checkState(0));
  });
  connect(this, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* item) { emit itemExpandedMessage(HandleOf(item)); });
}

void CXHtmlTree::DeleteAllItems() {
  clear();
  // m_nextHandle is not reset, so handles are never reused and a stale handle finds nothing.
  m_items.clear();
}

const QIcon& CXHtmlTree::IconOf(int index) {
  auto it = m_icons.find(index);
  // Each icon index is drawn once and then served from m_icons.
  if (it == m_icons.end()) it = m_icons.emplace(index, TreeIcon(index)).first;
  return it->second;
}

QTreeWidgetItem* CXHtmlTree::NewItem(const QString& label, int icon, TreeItem* handle) {
  auto* item = new QTreeWidgetItem();
  *handle = m_nextHandle++;
  // The check state is set before the flags so that the new node takes its
  // own state, not its parent's; the item is in no tree yet, so neither
  // announces a change.
  item->setCheckState(0, Qt::Unchecked);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
  item->setText(0, label);
  item->setIcon(0, IconOf(icon));
  item->setData(0, kHandleRole, QVariant::fromValue<qulonglong>(*handle));
  // A new node's value starts at 0, the same value GetItemData returns for an unknown handle.
  item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(0));
  m_items.emplace(*handle, item);
  return item;
}

TreeItem CXHtmlTree::InsertItem(const QString& label, int icon, TreeItem parent) {
  TreeItem handle = kNoTreeItem;
  QTreeWidgetItem* item = NewItem(label, icon, &handle);
  // An unknown parent handle, including kNoTreeItem, makes the node a top-level one.
  if (QTreeWidgetItem* parentItem = ItemOf(parent)) {
    parentItem->addChild(item);
  } else {
    addTopLevelItem(item);
  }
  return handle;
}

std::vector<TreeItem> CXHtmlTree::InsertItems(const std::vector<NewTreeNode>& nodes) {
  std::vector<TreeItem> handles;
  handles.reserve(nodes.size());
  std::vector<QTreeWidgetItem*> built;
  built.reserve(nodes.size());
  // New children of items already in the tree, per parent, in order of
  // their first child (nullptr: top nodes).
  std::vector<std::pair<QTreeWidgetItem*, QList<QTreeWidgetItem*>>> joins;
  // Maps each existing parent, or nullptr for the top level, to its entry in joins, so every
  // parent keeps one list in order of first appearance.
  std::unordered_map<QTreeWidgetItem*, size_t> joinOf;
  for (const NewTreeNode& n : nodes) {
    TreeItem handle = kNoTreeItem;
    QTreeWidgetItem* item = NewItem(QString::fromStdString(n.label), n.icon, &handle);
    item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(n.data));
    // batchParent must name an earlier node of the same batch. A negative index, a forward index
    // or the node's own index falls back to n.parent.
    if (n.batchParent >= 0 && static_cast<size_t>(n.batchParent) < built.size()) {
      // Both out of the tree: a plain append.
      built[static_cast<size_t>(n.batchParent)]->addChild(item);
    } else {
      QTreeWidgetItem* parent = ItemOf(n.parent);
      // For nodes A (parent P), B (batchParent 0) and C (parent P), joins ends up as [P: A, C] and
      // B goes under A.
      auto [it, added] = joinOf.try_emplace(parent, joins.size());
      if (added) joins.push_back({parent, {}});
      joins[it->second].second.append(item);
    }
    built.push_back(item);
    handles.push_back(handle);
  }
  // Each existing parent, or the top level, takes all of its new children in a single insertion.
  for (auto& [parent, children] : joins) {
    if (parent) {
      parent->addChildren(children);
    } else {
      addTopLevelItems(children);
    }
  }
  return handles;
}

QTreeWidgetItem* CXHtmlTree::ItemOf(TreeItem item) const {
  auto it = m_items.find(item);
  return it == m_items.end() ? nullptr : it->second;
}

TreeItem CXHtmlTree::HandleOf(const QTreeWidgetItem* item) const {
  return item ? item->data(0, kHandleRole).toULongLong() : kNoTreeItem;
}

void CXHtmlTree::SetItemData(TreeItem item, int64_t value) {
  if (QTreeWidgetItem* i = ItemOf(item)) i->setData(0, kDataRole, QVariant::fromValue<qlonglong>(value));
}

int64_t CXHtmlTree::GetItemData(TreeItem item) const {
  QTreeWidgetItem* i = ItemOf(item);
  return i ? i->data(0, kDataRole).toLongLong() : 0;
}

QString CXHtmlTree::GetItemText(TreeItem item) const {
  QTreeWidgetItem* i = ItemOf(item);
  return i ? i->text(0) : QString();
}

TreeItem CXHtmlTree::GetParentItem(TreeItem item) const {
  QTreeWidgetItem* i = ItemOf(item);
  // A top-level item has a null parent, which HandleOf turns into kNoTreeItem.
  return i ? HandleOf(i->parent()) : kNoTreeItem;
}

TreeItem CXHtmlTree::GetSelectedItem() const { return HandleOf(currentItem()); }

void CXHtmlTree::SelectItem(TreeItem item) {
  QTreeWidgetItem* i = ItemOf(item);
  if (i) {
    setCurrentItem(i);
  } else {
    clearSelection();
  }
}

void CXHtmlTree::ExpandItem(TreeItem item) {
  if (QTreeWidgetItem* i = ItemOf(item)) i->setExpanded(true);
}

void CXHtmlTree::SetBusy(bool busy) {
  // Repeated calls do nothing, so a second busy call cannot save the grey palette as the tree's
  // own.
  if (busy == m_busy) return;
  m_busy = busy;
  if (busy) {
    // The palette is captured when the tree goes busy, so colours changed since construction are
    // restored afterwards.
    m_ownPalette = palette();
    QPalette grey = m_ownPalette;
    // The background takes the window colour and the text takes the disabled text colour.
    grey.setColor(QPalette::Base, m_ownPalette.color(QPalette::Window));
    grey.setColor(QPalette::Text, m_ownPalette.color(QPalette::Disabled, QPalette::Text));
    setPalette(grey);
    setEnabled(false);
  } else {
    setEnabled(true);
    setPalette(m_ownPalette);
  }
}

int CXHtmlTree::GetCheckedCount() const {
  int count = 0;
  // Counts every registered node that is fully checked. Partly checked nodes do not count.
  for (const auto& entry : m_items) {
    if (entry.second->checkState(0) == Qt::Checked) ++count;
  }
  return count;
}

std::vector<TreeItem> CXHtmlTree::GetCheckedItems() const {
  std::vector<TreeItem> items;
  for (const auto& entry : m_items)
    if (entry.second->checkState(0) == Qt::Checked) items.push_back(entry.first);
  return items;
}

CXHtmlTree::RowParts CXHtmlTree::PartsOf(const QTreeWidgetItem* item) const {
  RowParts parts;
  QModelIndex index = indexFromItem(item);
  // A null item, or one not in the tree, gives empty rectangles for every part.
  if (!index.isValid()) return parts;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  option.index = index;
  // The option is built the way the view draws the row, so the style returns the same rectangles
  // it paints with.
  option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.checkState = item->checkState(0);
  option.text = item->text(0);
  if (!item->icon(0).isNull()) {
    option.features |= QStyleOptionViewItem::HasDecoration;
    option.icon = item->icon(0);
  }
  parts.check = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
  parts.icon = style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
  QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
  // The label is the text itself, not the rest of the row.
  int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, this) + 1;
  // The label is as wide as the text plus a margin on each side, and never wider than the style's
  // text cell. With 40 px of text and a margin of 3, it is 46 px.
  int width = option.fontMetrics.horizontalAdvance(option.text) + 2 * margin;
  text.setWidth(std::min(text.width(), width));
  parts.label = text;
  return parts;
}

QRect CXHtmlTree::LabelRect(TreeItem item) const { return PartsOf(ItemOf(item)).label; }
QRect CXHtmlTree::IconRect(TreeItem item) const { return PartsOf(ItemOf(item)).icon; }
QRect CXHtmlTree::CheckBoxRect(TreeItem item) const { return PartsOf(ItemOf(item)).check; }

TreeItem CXHtmlTree::HitTest(const QPoint& point, int* flags) const {
  QTreeWidgetItem* item = itemAt(point);
  if (!item) {
    *flags = TVHT_NOWHERE;
    return kNoTreeItem;
  }
  QRect row = visualItemRect(item);
  RowParts parts = PartsOf(item);
  // A point left of the cell lies in the indent column. Only the last indentation step of a node
  // that has children counts as the expander.
  if (point.x() < row.left()) {
    // Left of the cell: the expander, or the indent before it.
    int indent = indentation();
    *flags = point.x() >= row.left() - indent && item->childCount() > 0 ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  } else if (parts.check.contains(point)) {
    *flags = TVHT_ONITEMSTATEICON;
  } else if (parts.icon.contains(point)) {
    *flags = TVHT_ONITEMICON;
  } else if (parts.label.contains(point)) {
    *flags = TVHT_ONITEMLABEL;
  } else {
    *flags = TVHT_ONITEMRIGHT;
  }
  return HandleOf(item);
}

void CXHtmlTree::mousePressEvent(QMouseEvent* event) {
  int flags = 0;
  // The hit is taken before the base handler runs, so the flags describe the press as it happened.
  TreeItem hit = HitTest(event->position().toPoint(), &flags);
  if (event->button() == Qt::RightButton) {
    // A right click only selects. It skips the base handler, so it never toggles a check box or
    // expands a node.
    if (hit != kNoTreeItem) setCurrentItem(ItemOf(hit));
    return;
  }
  // The base handler runs first for other buttons, so check boxes toggle and expanders work as
  // usual.
  QTreeWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || hit == kNoTreeItem) return;
  setCurrentItem(ItemOf(hit));
  // Only a press on the label announces a click. Clicks on the icon, check box or indent only
  // select.
  if (flags & TVHT_ONITEMLABEL) emit catalogueItemClick(flags, hit);
}

}  // namespace qm

namespace qm {

void CXHtmlTree::keyPressEvent(QKeyEvent* event) {
  // With no current node, Enter goes to the base handler.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
    event->accept();
    emit catalogueItemClick(TVHT_ONITEMLABEL, HandleOf(currentItem()));
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

}  // namespace qm
