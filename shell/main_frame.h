// CMainFrame: the main window. It holds the command bar, the caption bar,
// the status bar with the busy indicator, the two docking panes, the record
// panel and the recovery session (run settings, log, catalogue, engine) with
// its display on these widgets.
//
// Threads: the scan runs on the session's worker; a table read started by a
// click on a tree label and each page turn run on a worker of this frame.
// Both reach the widgets only through QtDisplay, which carries every call
// over to the window's thread and waits for it, so the window keeps painting
// (the busy indicator moves) while rows are read. While such work runs every
// command refuses as the running flag says.
#ifndef QUARRIMEND_SHELL_MAIN_FRAME_H_
#define QUARRIMEND_SHELL_MAIN_FRAME_H_

#include <QMainWindow>
#include <QMap>
#include <functional>
#include <memory>
#include <thread>

#include "run/recovery_session.h"
#include "save/export.h"
#include "shell/qt_display.h"

class QAction;
class QActionGroup;
class QMenuBar;
class QTimer;

namespace qm {

class CFileView;
class CValueViewer;
class CKorvaneStatic;
class CMyCaptionBar;
class COutputWnd;
class CRibbonBar;
class CRibbonStatusBarCls;
class CXHtmlTree;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  struct Options {
    bool splash = true;  // show the splash window at creation
  };
  explicit CMainFrame(const Options& options);
  CMainFrame() : CMainFrame(Options()) {}
  ~CMainFrame() override;

  RecoverySession& Session() { return *m_session; }
  QAction* Command(int id) const { return m_commands.value(id, nullptr); }
  CXHtmlTree* Tree() const;
  CKorvaneStatic* Panel() const { return m_panel; }
  CMyCaptionBar* CaptionBar() const { return m_captionBar; }
  CRibbonStatusBarCls* StatusBar() const { return m_statusBar; }
  COutputWnd* OutputWnd() const { return m_outputWnd; }
  CFileView* FileView() const { return m_fileView; }
  int ApplicationLook() const { return m_nAppLook; }

  // A scan, a table read or a page turn is in progress.
  bool IsRunning() const;
  // Processes events until no work runs.
  void WaitUntilIdle();

  // Commands.
  void OnFileOpen();
  void OnStop();
  void OnSave();
  void OnHelp();
  void OnAbout();
  void OnApplicationLook(int id);
  // File > Exit: the close request, as the window's close button.
  void OnExit();
  // F5: reads the node last clicked (the table on show) again.
  void OnReadAgain();
  // "Show Deleted Rows": the record list shows the deleted rows of the
  // tables selected from now on (the table on show is read again), or
  // their live rows again. Refused, the command's check kept as it was,
  // while work runs. Not kept between sessions.
  void OnShowDeletedRows();
  void ShowDeletedRows(bool deleted);
  // The Open command after its dialog closed with OK.
  bool StartRun(const RunSettings& settings);
  // Closes the window without the close question (automation's --quit):
  // waits for running work, then ends the session.
  void CloseWithoutAsking();

  // WM_CATALOGUE_ITEM_CLICK: a click on a tree node's label.
  void OnCatalogueItemClick(int flags, TreeItem item);
  // WM_NEXT_RECORDS and WM_PREVIOUS_RECORDS.
  void OnNextRecords();
  void OnPreviousRecords();

  // Enables Stop exactly while work runs; called on a timer and after each
  // command.
  void UpdateCommandUI();

  // The record list's cell commands: a double-click or Enter on a cell
  // shows its whole value in the value viewer (a table's value read in
  // full); Copy as SQL INSERT puts an INSERT statement per selected row on
  // the clipboard; Export page as CSV writes the rows shown, in the order
  // shown, into a file the user chooses. Each refuses while work runs.
  void OnViewValue(int row, int column);
  void OnCopyAsInsert();
  void OnExportCsv();
  // The value viewer, made on first use.
  CValueViewer* ValueViewer();
  // The status bar's page and filter fields, from the session and the list.
  void UpdateRowStatus();

  // The help page shipped with the program, or empty when it is missing.
  static QString HelpPagePath();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateCommands();
  // The window's geometry and the docking panes' sizes, kept in the
  // settings store when the window closes and put back when it is made.
  void RestoreWindowState();
  void SaveWindowState() const;
  void CreateRibbon();
  // The menu bar above the command bar: File, View, Help.
  QMenuBar* CreateMenuBar(QWidget* parent);
  QAction* AddCommand(int id, const char* label, const char* description, void (CMainFrame::*handler)());
  void Message(const char* text);
  // Runs work on this frame's worker; the frame counts as running until the
  // worker has returned.
  void RunInBackground(std::function<void()> work);
  void FinishBackground();
  // The export of the checked objects in the mode the save dialog chose.
  void RunSave(const ExportRequest& request, bool deletedRows);

  QMap<int, QAction*> m_commands;
  QActionGroup* m_looks = nullptr;
  CRibbonBar* m_ribbon = nullptr;
  CMyCaptionBar* m_captionBar = nullptr;
  CRibbonStatusBarCls* m_statusBar = nullptr;
  CFileView* m_fileView = nullptr;
  COutputWnd* m_outputWnd = nullptr;
  CKorvaneStatic* m_panel = nullptr;
  QTimer* m_commandTimer = nullptr;
  int m_nAppLook = 0;

  std::unique_ptr<QtDisplay> m_display;
  std::unique_ptr<RecoverySession> m_session;
  std::thread m_task;
  bool m_taskActive = false;
  TreeItem m_lastClickedItem = kNoTreeItem;
  bool m_closingWithoutAsking = false;
  CValueViewer* m_viewer = nullptr;
};

}  // namespace qm

#endif  // QUARRIMEND_SHELL_MAIN_FRAME_H_
