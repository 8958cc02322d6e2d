// QtDisplay: the display operations of the scan, the selection driver and
// the paging code carried out on the main frame's widgets. A call from
// another thread (the scan worker, the selection worker) is run on the
// widgets' thread while the calling thread waits for it; a call from the
// widgets' thread runs at once.
#ifndef QUARRIMEND_SHELL_QT_DISPLAY_H_
#define QUARRIMEND_SHELL_QT_DISPLAY_H_

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <type_traits>
#include <utility>

#include "run/display.h"

namespace qm {

class CKorvaneListCtrl;
class CKorvaneStatic;
class CMyCaptionBar;
class CRibbonStatusBarCls;
class CXHtmlTree;

// Runs f on context's thread and returns its result; the calling thread
// waits when it is another one.
template <typename F>
auto RunOnThreadOf(QObject* context, F&& f) -> decltype(f()) {
  using Result = decltype(f());
  if (QThread::currentThread() == context->thread()) return f();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(context, std::forward<F>(f), Qt::BlockingQueuedConnection);
  } else {
    Result result{};
    QMetaObject::invokeMethod(
        context, [&result, &f] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

struct DisplayWidgets {
  QWidget* owner = nullptr;  // the main frame: owner of the message boxes
  CXHtmlTree* tree = nullptr;
  CKorvaneListCtrl* output = nullptr;
  CMyCaptionBar* caption = nullptr;
  CRibbonStatusBarCls* status = nullptr;
  CKorvaneStatic* panel = nullptr;
};

class QtDisplay : public IDisplay {
 public:
  explicit QtDisplay(const DisplayWidgets& widgets) : m_w(widgets) {}

  void TreeDeleteAll() override;
  TreeItem TreeInsert(const std::string& label, int icon, TreeItem parent) override;
  void TreeSetData(TreeItem item, int64_t data) override;
  std::vector<TreeItem> TreeInsertNodes(const std::vector<NewTreeNode>& nodes) override;
  void TreeSelect(TreeItem item) override;
  void TreeExpand(TreeItem item) override;
  void TreeSetBusy(bool busy) override;
  void TreeRepaint() override;
  void OutputDeleteAll() override;
  void OutputInsertLine(int index, const std::string& text) override;
  void SetCaption(const std::string& text) override;
  void ShowBusy(bool visible) override;
  void ListDeleteAllRows() override;
  void ListDeleteColumns(size_t count) override;
  void ListDeleteAllColumns() override;
  void ListAddColumn(const std::string& heading, int width) override;
  void ListSetRows(std::vector<std::vector<std::string>> rows) override;
  void ListSetPage(std::vector<std::vector<std::string>> rows, std::vector<std::vector<bool>> nulls,
                   std::vector<std::vector<bool>> lost) override;
  void ListShow(bool visible) override;
  void ListRepaint() override;
  void SqlSetText(const std::string& text) override;
  void SqlShow(bool visible) override;
  void PagingShow(bool visible) override;
  void EnablePrevious(bool enabled) override;
  void EnableNext(bool enabled) override;
  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  std::string BrowseForFile() override;

 private:
  template <typename F>
  auto OnGui(F&& f) {
    return RunOnThreadOf(m_w.owner, std::forward<F>(f));
  }

  DisplayWidgets m_w;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_QT_DISPLAY_H_
