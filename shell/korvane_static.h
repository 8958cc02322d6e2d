// CKorvaneStatic: the record panel that fills the main view. It holds the
// record list (337), the "Previous Records" (335) and "Next Records" (336)
// buttons below it on the right, the read-only SQL pane (338) in the same
// place as the list, and a label (322) that is never shown. While the
// paging buttons show, the list and the SQL pane end above their row, so
// the buttons cover neither (nor the pane's scroll bar). At creation the
// list, the buttons and the label are hidden and the empty SQL pane is
// visible. A filter box above the record list (shown with it) narrows the
// rows the list shows.
#ifndef QUARRIMEND_SHELL_KORVANE_STATIC_H_
#define QUARRIMEND_SHELL_KORVANE_STATIC_H_

#include <QFrame>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace qm {

class CKorvaneListCtrl;

class CKorvaneStatic : public QFrame {
  Q_OBJECT

 public:
  explicit CKorvaneStatic(QWidget* parent = nullptr);

  CKorvaneListCtrl* RecordList() const { return m_list; }
  QPlainTextEdit* SqlPane() const { return m_sql; }
  QToolButton* PreviousButton() const { return m_previous; }
  QToolButton* NextButton() const { return m_next; }
  QLineEdit* FilterBox() const { return m_filter; }

 signals:
  // WM_PREVIOUS_RECORDS and WM_NEXT_RECORDS, sent to the main frame.
  void previousRecords();
  void nextRecords();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Places the panel's controls again when a paging button or the record
  // list is shown or hidden (the filter box shows with the list).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();

  CKorvaneListCtrl* m_list;
  QLineEdit* m_filter;
  QPlainTextEdit* m_sql;
  QToolButton* m_previous;
  QToolButton* m_next;
  QLabel* m_label;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_KORVANE_STATIC_H_
