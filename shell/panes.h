// The docking panes and bars of the main frame: CFileView ("MySQL Database
// Objects", the catalogue tree), COutputWnd ("Output", one status line per
// row), the caption bar CMyCaptionBar and the status bar
// CRibbonStatusBarCls with the "Quarrimend" pane and the busy indicator.
#ifndef QUARRIMEND_SHELL_PANES_H_
#define QUARRIMEND_SHELL_PANES_H_

#include <QDockWidget>
#include <QFrame>
#include <QStatusBar>

class QLabel;
class QProgressBar;

namespace qm {

class CKorvaneListCtrl;
class CXHtmlTree;

class CFileView : public QDockWidget {
  Q_OBJECT

 public:
  explicit CFileView(QWidget* parent = nullptr);
  CXHtmlTree* Tree() const { return m_tree; }

 private:
  CXHtmlTree* m_tree;
};

class COutputWnd : public QDockWidget {
  Q_OBJECT

 public:
  explicit COutputWnd(QWidget* parent = nullptr);
  CKorvaneListCtrl* List() const { return m_list; }

 private:
  CKorvaneListCtrl* m_list;
};

class CMyCaptionBar : public QFrame {
  Q_OBJECT

 public:
  explicit CMyCaptionBar(QWidget* parent = nullptr);
  // Sets the text (left-aligned) and repaints the bar.
  void SetText(const QString& text);
  QString Text() const;

 private:
  QLabel* m_text;
};

class CRibbonStatusBarCls : public QStatusBar {
  Q_OBJECT

 public:
  explicit CRibbonStatusBarCls(QWidget* parent = nullptr);
  // The busy indicator (324): a moving bar, shown while work runs.
  QProgressBar* BusyIndicator() const { return m_busy; }
  void ShowBusy(bool visible);
  // The page on show ("Page 2, rows 1001 to 2000 of 2500") and, while a
  // filter narrows the list, how many of its rows show ("12 of 1000 rows
  // shown"); an empty text hides its field.
  void SetPageText(const QString& text);
  void SetFilterText(const QString& text);
  QString PageText() const;
  QString FilterText() const;

 private:
  QProgressBar* m_busy;
  QLabel* m_page;
  QLabel* m_filter;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_PANES_H_
