/*
 * Carries out each display call on the main frame's widgets, routing every body through OnGui so
 * the widget work runs on the thread that owns the main frame. Text arrives as std::string and
 * becomes QString inside the lambda; results such as new tree items, the yes/no answer and a
 * chosen file come back as return values. A call from another thread blocks until the widget
 * thread has run it, which is why the lambdas may capture arguments by reference.
 */
#include "shell/qt_display.h"

#include <QPlainTextEdit>
#include <QToolButton>

#include "shell/korvane_list_ctrl.h"
#include "shell/korvane_static.h"
#include "shell/panes.h"
#include "shell/shell_hooks.h"
#include "shell/xhtml_tree.h"

namespace qm {

namespace {

// Decodes UTF-8; it is called inside the lambdas, so it runs on the widget thread.
QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void QtDisplay::TreeDeleteAll() {
  OnGui([this] { m_w.tree->DeleteAllItems(); });
}

TreeItem QtDisplay::TreeInsert(const std::string& label, int icon, TreeItem parent) {
  return OnGui([&] { return m_w.tree->InsertItem(Q(label), icon, parent); });
}

// A whole batch crosses to the widget thread in one blocking call instead of one per node.
std::vector<TreeItem> QtDisplay::TreeInsertNodes(const std::vector<NewTreeNode>& nodes) {
  return OnGui([&] { return m_w.tree->InsertItems(nodes); });
}

void QtDisplay::TreeSetData(TreeItem item, int64_t data) {
  OnGui([&] { m_w.tree->SetItemData(item, data); });
}

void QtDisplay::TreeSelect(TreeItem item) {
  OnGui([&] { m_w.tree->SelectItem(item); });
}

void QtDisplay::TreeExpand(TreeItem item) {
  OnGui([&] { m_w.tree->ExpandItem(item); });
}

void QtDisplay::TreeSetBusy(bool busy) {
  OnGui([&] { m_w.tree->SetBusy(busy); });
}

void QtDisplay::TreeRepaint() {
  // update() only schedules a paint; the viewport is redrawn on a later event-loop pass.
  OnGui([this] { m_w.tree->viewport()->update(); });
}

void QtDisplay::OutputDeleteAll() {
  OnGui([this] { m_w.output->DeleteAllItems(); });
}

void QtDisplay::OutputInsertLine(int index, const std::string& text) {
  OnGui([&] { m_w.output->InsertLine(index, Q(text)); });
}

void QtDisplay::SetCaption(const std::string& text) {
  OnGui([&] { m_w.caption->SetText(Q(text)); });
}

void QtDisplay::ShowBusy(bool visible) {
  OnGui([&] { m_w.status->ShowBusy(visible); });
}

void QtDisplay::ListDeleteAllRows() {
  OnGui([this] { m_w.panel->RecordList()->DeleteAllItems(); });
}

void QtDisplay::ListDeleteColumns(size_t count) {
  OnGui([&] { m_w.panel->RecordList()->DeleteColumns(count); });
}

void QtDisplay::ListDeleteAllColumns() {
  OnGui([this] { m_w.panel->RecordList()->DeleteAllColumns(); });
}

void QtDisplay::ListAddColumn(const std::string& heading, int width) {
  OnGui([&] { m_w.panel->RecordList()->AddColumn(Q(heading), width); });
}

void QtDisplay::ListSetRows(std::vector<std::vector<std::string>> rows) {
  // The whole page crosses to the window's thread in one call and moves
  // into the list's model as it is; the view converts only the cells it
  // paints.
  OnGui([&] { m_w.panel->RecordList()->SetRows(std::move(rows)); });
}

void QtDisplay::ListSetPage(std::vector<std::vector<std::string>> rows, std::vector<std::vector<bool>> nulls,
                            std::vector<std::vector<bool>> lost) {
  // All three tables move into the list in one call, so the list never holds one page's values
  // with another page's flags.
  OnGui([&] { m_w.panel->RecordList()->SetRows(std::move(rows), std::move(nulls), std::move(lost)); });
}

void QtDisplay::ListShow(bool visible) {
  OnGui([&] { m_w.panel->RecordList()->setVisible(visible); });
}

void QtDisplay::ListRepaint() {
  OnGui([this] { m_w.panel->RecordList()->viewport()->update(); });
}

void QtDisplay::SqlSetText(const std::string& text) {
  OnGui([&] { m_w.panel->SqlPane()->setPlainText(Q(text)); });
}

void QtDisplay::SqlShow(bool visible) {
  OnGui([&] { m_w.panel->SqlPane()->setVisible(visible); });
}

void QtDisplay::PagingShow(bool visible) {
  // Both buttons change within one widget-thread call.
  OnGui([&] {
    m_w.panel->PreviousButton()->setVisible(visible);
    m_w.panel->NextButton()->setVisible(visible);
  });
}

void QtDisplay::EnablePrevious(bool enabled) {
  OnGui([&] { m_w.panel->PreviousButton()->setEnabled(enabled); });
}

void QtDisplay::EnableNext(bool enabled) {
  OnGui([&] { m_w.panel->NextButton()->setEnabled(enabled); });
}

void QtDisplay::ShowMessage(const std::string& text) {
  OnGui([&] { Hooks().message(m_w.owner, Q(text), MessageIcon::kInformation); });
}

bool QtDisplay::AskYesNo(const std::string& text) {
  // The worker stays blocked until the user answers on the widget thread.
  return OnGui([&] { return Hooks().askYesNo(m_w.owner, Q(text)); });
}

std::string QtDisplay::BrowseForFile() {
  // Converted to std::string on the widget thread before it crosses back.
  return OnGui([this] { return Hooks().browseFile(m_w.owner).toStdString(); });
}

}  // namespace qm
