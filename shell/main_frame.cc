/*
 * Builds the main window's commands, menus, ribbon, docking panes and record panel, then wires the
 * tree, panel and record list signals to the handlers here. Table reads, page turns and the Save
 * export run through RunInBackground on the m_task thread. While that runs m_taskActive is set,
 * and together with the session's own running flag it makes up IsRunning. Most handlers check
 * IsRunning and refuse with a message; a 100 ms timer keeps Stop and the status fields in step
 * with work that ends on either thread. The window's geometry and dock layout go to QSettings when
 * a close is accepted and come back when the frame is made.
 */
#include "shell/main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/folder.h"
#include "run/messages.h"
#include "save/export.h"
#include "save/script_sink.h"
#include "save/server_sink.h"
#include "shell/application_look.h"
#include "shell/command_ids.h"
#include "shell/dialogs.h"
#include "shell/icons.h"
#include "shell/korvane_list_ctrl.h"
#include "shell/korvane_static.h"
#include "shell/panes.h"
#include "shell/ribbon_bar.h"
#include "shell/row_texts.h"
#include "shell/save_dialog.h"
#include "shell/shell_hooks.h"
#include "shell/value_viewer.h"
#include "shell/xhtml_tree.h"

namespace qm {

namespace {

constexpr char kSelectFolderToSave[] = "Please select folder to save the database";
constexpr char kHelpPageMissing[] = "The help page was not found beside the program.";
// Period in milliseconds of the timer that calls UpdateCommandUI, so Stop and the status bar
// follow work that ends on the session's worker, which has no direct call back into this frame.
constexpr int kCommandUpdateMs = 100;
constexpr char kNoTableRows[] = "The list shows no table's rows.";

// The table on show as its rows are named outside the list (INSERT
// statements, file names): <table>_deleted for its deleted rows, the name
// their table gets in an export, so that they never pass for live rows.
std::string ShownRowsName(const RecoverySession& session) {
  // For a table "orders" shown with the deleted-row selection this gives "orders_deleted"; with
  // live rows it gives plain "orders".
  return session.ShownTableName() + (session.rowSelection() == RowSelection::kDeleted ? "_deleted" : "");
}

}  // namespace

// The order of steps matters: Command() returns null for ids not yet added, so CreateCommands must
// come before OnApplicationLook and CreateRibbon, and CreateRibbon makes m_captionBar, which
// DisplayWidgets needs below.
CMainFrame::CMainFrame(const Options& options) {
  // Construction: the stored look; the session (running and stop flags
  // cleared, the engine object built) comes with the display below.
  m_nAppLook = ReadApplicationLook();

  // Creation, in the frame's order.
  if (options.splash) (new CSplashScreenEx())->Start();
  setWindowTitle(QStringLiteral("Quarrimend"));
  setWindowIcon(ApplicationIcon());
  setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
  CreateCommands();
  // Checks the look's action and stores the look again; an id read from the settings that has no
  // action falls back to kDefaultApplicationLook.
  OnApplicationLook(m_nAppLook);
  CreateRibbon();

  m_statusBar = new CRibbonStatusBarCls(this);
  setStatusBar(m_statusBar);

  m_panel = new CKorvaneStatic(this);
  setCentralWidget(m_panel);
  m_fileView = new CFileView(this);
  addDockWidget(Qt::LeftDockWidgetArea, m_fileView);
  m_outputWnd = new COutputWnd(this);
  addDockWidget(Qt::RightDockWidgetArea, m_outputWnd);
  resizeDocks({m_fileView, m_outputWnd}, {260, 300}, Qt::Horizontal);
  // restoreState matches dock widgets by object name, so the names must be set before
  // RestoreWindowState runs.
  m_fileView->setObjectName(QStringLiteral("fileView"));
  m_outputWnd->setObjectName(QStringLiteral("outputWnd"));
  RestoreWindowState();

  // The display holds pointers to the widgets made above, and the session is built on the display.
  // m_display is declared before m_session, so the session is destroyed first.
  DisplayWidgets widgets;
  widgets.owner = this;
  widgets.tree = m_fileView->Tree();
  widgets.output = m_outputWnd->List();
  widgets.caption = m_captionBar;
  widgets.status = m_statusBar;
  widgets.panel = m_panel;
  m_display = std::make_unique<QtDisplay>(widgets);
  m_session = std::make_unique<RecoverySession>(*m_display);

  connect(Tree(), &CXHtmlTree::catalogueItemClick, this, &CMainFrame::OnCatalogueItemClick);
  connect(m_panel, &CKorvaneStatic::nextRecords, this, &CMainFrame::OnNextRecords);
  connect(m_panel, &CKorvaneStatic::previousRecords, this, &CMainFrame::OnPreviousRecords);
  CKorvaneListCtrl* list = m_panel->RecordList();
  connect(list, &CKorvaneListCtrl::cellActivated, this, &CMainFrame::OnViewValue);
  connect(list, &CKorvaneListCtrl::copyAsInsertRequested, this, &CMainFrame::OnCopyAsInsert);
  connect(list, &CKorvaneListCtrl::exportCsvRequested, this, &CMainFrame::OnExportCsv);
  connect(list, &CKorvaneListCtrl::shownRowsChanged, this, &CMainFrame::UpdateRowStatus);

  m_captionBar->SetText(QString::fromUtf8(kStartCaption));
  m_statusBar->ShowBusy(false);
  m_session->AddOutputLine(kFirstOutputLine);
  m_session->m_log.Close();

  // The immediate UpdateCommandUI call sets Stop's state and the status fields without waiting for
  // the first tick.
  m_commandTimer = new QTimer(this);
  connect(m_commandTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
  m_commandTimer->start(kCommandUpdateMs);
  UpdateCommandUI();
}

// IsRunning stays true until FinishBackground runs. That call is queued to this thread, so only
// WaitUntilIdle's event processing can clear m_taskActive and join m_task.
CMainFrame::~CMainFrame() {
  // Work still running (only when the window goes away without a close
  // request) is asked to stop and waited for with events processed: the
  // workers need this thread to carry out their display calls.
  m_session->m_bStopRequested = true;
  WaitUntilIdle();
  m_session->WaitForScan();
}

CXHtmlTree* CMainFrame::Tree() const { return m_fileView->Tree(); }

// Registers the action under its numeric id, which also becomes its object name; QMap::insert
// replaces an action already stored under the same id. Returns the action so callers can chain an
// icon onto it.
QAction* CMainFrame::AddCommand(int id, const char* label, const char* description,
                                void (CMainFrame::*handler)()) {
  auto* action = new QAction(QString::fromUtf8(label), this);
  action->setObjectName(QString::number(id));
  action->setToolTip(QString::fromUtf8(description));
  action->setStatusTip(QString::fromUtf8(description));
  connect(action, &QAction::triggered, this, handler);
  m_commands.insert(id, action);
  return action;
}

void CMainFrame::CreateCommands() {
  AddCommand(ID_FILE_OPEN_DB, "Open", "Open Database file", &CMainFrame::OnFileOpen)
      ->setIcon(CommandIcon(CommandImage::kOpen));
  AddCommand(ID_STOP, "Stop", "Stop running process", &CMainFrame::OnStop)->setIcon(CommandIcon(CommandImage::kStop));
  AddCommand(ID_SAVE, "Save MySQL Data", "Save recovered data", &CMainFrame::OnSave)
      ->setIcon(CommandIcon(CommandImage::kSave));
  AddCommand(ID_HELP, "Help", "Help for Quarrimend", &CMainFrame::OnHelp)->setIcon(CommandIcon(CommandImage::kHelp));
  AddCommand(ID_ABOUT, "About", "About Quarrimend", &CMainFrame::OnAbout)->setIcon(CommandIcon(CommandImage::kAbout));

  AddCommand(ID_APP_EXIT, "Exit", "Close Quarrimend", &CMainFrame::OnExit);
  AddCommand(ID_READ_AGAIN, "Read Again", "Read the selected table again", &CMainFrame::OnReadAgain);
  QAction* deleted = AddCommand(ID_SHOW_DELETED, "Show Deleted Rows",
                                "Show the rows deleted from the selected table that its files still hold",
                                &CMainFrame::OnShowDeletedRows);
  deleted->setCheckable(true);
  deleted->setIcon(CommandIcon(CommandImage::kDeletedRows));
  Command(ID_FILE_OPEN_DB)->setShortcut(QKeySequence::Open);
  Command(ID_SAVE)->setShortcut(QKeySequence::Save);
  Command(ID_HELP)->setShortcut(QKeySequence(Qt::Key_F1));
  Command(ID_READ_AGAIN)->setShortcut(QKeySequence(Qt::Key_F5));
  Command(ID_STOP)->setShortcut(QKeySequence(Qt::Key_Escape));
  // Keys work in every part of the window, menus open or not.
  for (QAction* action : m_commands) {
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
  }

  m_looks = new QActionGroup(this);
  m_looks->setExclusive(true);
  // Assumes the look ids form one consecutive range. The look actions share m_commands with the
  // commands, so Command(id) and OnApplicationLook find them, and the exclusive group unchecks the
  // previous look.
  for (int id = ID_VIEW_APPLOOK_WIN_2000; id <= ID_VIEW_APPLOOK_OFF_2007_AQUA; ++id) {
    auto* action = new QAction(LookName(id), m_looks);
    action->setObjectName(QString::number(id));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, id] { OnApplicationLook(id); });
    m_commands.insert(id, action);
  }
}

// Stacks the menu bar, the ribbon and the caption bar in one widget, which is installed as the
// window's menu widget.
void CMainFrame::CreateRibbon() {
  auto* top = new QWidget(this);
  auto* layout = new QVBoxLayout(top);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  m_ribbon = new CRibbonBar(QStringLiteral("MySQL Database Recovery"), top);
  m_ribbon->AddPanel(QString(), {Command(ID_FILE_OPEN_DB), Command(ID_STOP), Command(ID_SAVE)});
  m_ribbon->AddPanel(QStringLiteral("Rows"), {Command(ID_SHOW_DELETED)});
  m_ribbon->AddPanel(QStringLiteral("About"), {Command(ID_HELP), Command(ID_ABOUT)});
  auto* menu = new QMenu(m_ribbon);
  menu->addActions(m_looks->actions());
  m_ribbon->SetLookMenu(menu);
  m_captionBar = new CMyCaptionBar(top);
  layout->addWidget(CreateMenuBar(top));
  layout->addWidget(m_ribbon);
  layout->addWidget(m_captionBar);
  setMenuWidget(top);
}

QMenuBar* CMainFrame::CreateMenuBar(QWidget* parent) {
  auto* bar = new QMenuBar(parent);
  bar->setObjectName(QStringLiteral("menuBar"));
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->addAction(Command(ID_FILE_OPEN_DB));
  file->addAction(Command(ID_SAVE));
  file->addSeparator();
  file->addAction(Command(ID_APP_EXIT));
  QMenu* view = bar->addMenu(QStringLiteral("&View"));
  view->addAction(Command(ID_SHOW_DELETED));
  view->addSeparator();
  QMenu* style = view->addMenu(QStringLiteral("Style"));
  style->addActions(m_looks->actions());
  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->addAction(Command(ID_HELP));
  help->addAction(Command(ID_ABOUT));
  return bar;
}

// Goes through the hooks, so automation can print the text instead of showing a box.
void CMainFrame::Message(const char* text) {
  Hooks().message(this, QString::fromUtf8(text), MessageIcon::kInformation);
}

// True while this frame's worker runs or while the session reports running work (a scan or a
// save).
bool CMainFrame::IsRunning() const { return m_taskActive || m_session->IsRunning(); }

// Events must be processed while waiting, because workers carry their display calls over to this
// thread and block on them. The 2 ms sleep keeps the loop from spinning. The last processEvents
// delivers what was posted as the work ended.
void CMainFrame::WaitUntilIdle() {
  while (IsRunning()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (IsRunning()) QThread::msleep(2);
  }
  QCoreApplication::processEvents();
}

void CMainFrame::UpdateCommandUI() {
  if (QAction* stop = Command(ID_STOP)) stop->setEnabled(IsRunning());
  UpdateRowStatus();
}

// The filter field is filled only when a filter is typed and the list is visible, for example "12
// of 50 rows shown"; otherwise it is cleared.
void CMainFrame::UpdateRowStatus() {
  // The session's page belongs to the worker while one runs.
  if (!IsRunning()) m_statusBar->SetPageText(QString::fromStdString(m_session->PageStatus()));
  CKorvaneListCtrl* list = m_panel->RecordList();
  const bool filtered = !list->FilterText().isEmpty() && list->isVisible();
  m_statusBar->SetFilterText(filtered ? QStringLiteral("%1 of %2 rows shown").arg(list->ShownRowCount()).arg(list->rowCount())
                                      : QString());
}

CValueViewer* CMainFrame::ValueViewer() {
  if (!m_viewer) m_viewer = new CValueViewer(this);
  return m_viewer;
}

// Out-of-range cells are ignored without a message. For table rows the value is read in full from
// the session rather than taken from the list's text.
void CMainFrame::OnViewValue(int row, int column) {
  if (IsRunning()) {
    Message(kWaitForRunning);
    return;
  }
  CKorvaneListCtrl* list = m_panel->RecordList();
  if (row < 0 || column < 0 || row >= list->rowCount() || column >= list->columnCount()) return;
  const QString heading = list->HeadingText(column);
  Value value;
  std::string problem;
  QString title;
  QString fileName;
  if (m_session->ShowsTableRows()) {
    std::vector<ValueRow> rows = m_session->ShownRowsInFull({static_cast<size_t>(row)}, &problem);
    // A short or empty read returns quietly; any problem text the session reports is handed to the
    // viewer with the value.
    if (rows.empty() || static_cast<size_t>(column) >= rows.front().size()) return;
    value = rows.front()[static_cast<size_t>(column)];
    const QString table = QString::fromStdString(ShownRowsName(*m_session));
    // Row numbers count within the whole table: with the page starting at firstRow 1000 and list
    // row 4, the title and file name use row 1005.
    const qint64 number = m_session->pager().firstRow() + row + 1;
    const bool deleted = m_session->rowSelection() == RowSelection::kDeleted;
    title = QStringLiteral("%1.%2, %3 %4").arg(table, heading, deleted ? "deleted row" : "row").arg(number);
    const bool text = value.kind == ValueKind::kString;
    // Example: orders_note_row1005.txt for a string value; any other kind gets .bin.
    fileName = QStringLiteral("%1_%2_row%3.%4").arg(table, heading).arg(number).arg(text ? "txt" : "bin");
  } else {
    // A structure listing: the cell's own text.
    value.kind = ValueKind::kString;
    value.bytes = list->CellText(row, column).toStdString();
    title = QStringLiteral("%1, row %2").arg(heading).arg(row + 1);
    fileName = heading + QStringLiteral(".txt");
  }
  CValueViewer* viewer = ValueViewer();
  viewer->ShowValue(title, value, fileName, QString::fromStdString(problem));
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
}

void CMainFrame::OnCopyAsInsert() {
  if (IsRunning()) {
    Message(kWaitForRunning);
    return;
  }
  if (!m_session->ShowsTableRows()) {
    Message(kNoTableRows);
    return;
  }
  std::vector<size_t> rows;
  // Selected list rows are passed on as indices into the page; with nothing selected the clipboard
  // is left alone.
  for (int row : m_panel->RecordList()->SelectedRows()) rows.push_back(static_cast<size_t>(row));
  if (rows.empty()) return;
  std::string problem;
  std::vector<ValueRow> values = m_session->ShownRowsInFull(rows, &problem);
  // The statements use the table's definition and ShownRowsName, so deleted rows are written as
  // inserts into <table>_deleted.
  std::string text = InsertStatements(m_session->table().definition(), ShownRowsName(*m_session), values);
  QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void CMainFrame::OnExportCsv() {
  if (IsRunning()) {
    Message(kWaitForRunning);
    return;
  }
  if (!m_session->ShowsTableRows()) {
    Message(kNoTableRows);
    return;
  }
  // The page number is one-based: if maxRowsPerBatch were 1000, a page starting at row 2000 would
  // be suggested as page 3.
  const qint64 page = m_session->pager().firstRow() / static_cast<qint64>(maxRowsPerBatch) + 1;
  const QString suggested =
      QStringLiteral("%1_page%2.csv").arg(QString::fromStdString(ShownRowsName(*m_session))).arg(page);
  QString path = Hooks().saveFile(this, QStringLiteral("Export page as CSV"), suggested,
                                  QStringLiteral("CSV files (*.csv);;All Files (*)"));
  // An empty path means the save dialog was cancelled.
  if (path.isEmpty()) return;
  std::vector<size_t> rows;
  // ShownRows gives the rows left by the filter, in the order they are shown, so the file matches
  // what the list displays.
  for (int row : m_panel->RecordList()->ShownRows()) rows.push_back(static_cast<size_t>(row));
  std::string problem;
  std::vector<ValueRow> values = m_session->ShownRowsInFull(rows, &problem);
  std::vector<std::string> headings;
  // The headings come from the table definition, not from the list, so they line up with the full
  // value rows.
  for (const COLUMNDEF& c : m_session->table().definition().m_columns) headings.push_back(c.name);
  const std::string csv = RowsAsCsv(headings, values);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size())) {
    Hooks().message(this, QStringLiteral("The page could not be written to ") + path, MessageIcon::kError);
    return;
  }
  m_session->Report(m_session->ShownTableName() + ": " + std::to_string(values.size()) + " rows exported as CSV to " +
                    path.toStdString());
}

void CMainFrame::OnFileOpen() {
  if (IsRunning()) {
    Message(kWaitForRunning);
    return;
  }
  CKorvaneFileSettingDlg dialog(this);
  // The dialog runs through the hooks, so automation can answer it or replace it.
  if (Hooks().execDialog(&dialog) != QDialog::Accepted) return;
  StartRun(dialog.Settings());
}

bool CMainFrame::StartRun(const RunSettings& settings) {
  bool started = m_session->StartRun(settings);
  UpdateCommandUI();
  return started;
}

void CMainFrame::OnStop() {
  if (!IsRunning()) return;
  m_session->OnStop();
  UpdateCommandUI();
}

// The export request is built on this thread from the checked tree items before the dialog opens.
// Only the request and the deleted-rows choice go to the worker, both captured by value.
void CMainFrame::OnSave() {
  if (IsRunning()) {
    Message(kWaitForRunning);
    return;
  }
  if (Tree()->GetCheckedCount() == 0) {
    Message(kSelectFolderToSave);
    return;
  }
  std::vector<NodeId> checked;
  for (TreeItem item : Tree()->GetCheckedItems()) checked.push_back(m_session->NodeOfItem(item));
  ExportRequest request = RequestFromNodes(m_session->m_catalogue, checked);
  savedlgoption dialog(m_session->m_app, this);
  if (Hooks().execDialog(&dialog) != QDialog::Accepted) return;
  const bool deletedRows = dialog.DeletedRowsBox()->isChecked();
  // If BeginWork refuses, nothing runs. Otherwise EndWork is called on the worker once RunSave has
  // returned, even after an early return from RunSave.
  if (!m_session->BeginWork()) return;
  RunInBackground([this, request, deletedRows] {
    RunSave(request, deletedRows);
    m_session->EndWork();
  });
}

namespace {

// The export's lines go to the output pane and the log.
class SessionProgress : public ExportProgress {
 public:
  explicit SessionProgress(RecoverySession& session) : session_(session) {}
  void Line(const std::string& text) override { session_.Report(text); }

 private:
  RecoverySession& session_;
};

}  // namespace

// Runs on the frame's worker; its progress lines reach the output pane through Report. Script mode
// writes into the chosen save folder, with large values under its blobdata subfolder. Server mode
// connects first; if the connection fails it reports the error and exports nothing. The stop
// request is passed on, so Stop can end the export.
void CMainFrame::RunSave(const ExportRequest& request, bool deletedRows) {
  RecoverySession& s = *m_session;
  const AppValues& app = s.m_app;
  SessionProgress progress(s);
  ExportOptions options;
  options.deletedRows = deletedRows;
  std::unique_ptr<StatementSink> sink;
  ServerConnection connection;
  if (app.m_bSaveAsScript) {
    options.blobFolder = JoinPath(app.m_strSaveFolder, "blobdata");
    sink = std::make_unique<ScriptSink>(app.m_strSaveFolder, s.m_catalogue.m_strDataFolder);
  } else {
    std::string error;
    ServerSettings server{app.m_strDbServer, app.m_strDbPort, app.m_strDbUser, app.m_strDbPassword};
    if (!connection.Connect(server, &error)) {
      s.Report("The server cannot be reached: " + error);
      return;
    }
    sink = std::make_unique<ServerSink>(connection);
  }
  RunExport(s.m_catalogue, &s.systemTablespace(), app.m_collations, request, options, *sink, progress,
            s.StopRequest());
}

// Unlike most handlers, Help and About answer with kStopToContinue while work runs.
void CMainFrame::OnHelp() {
  if (IsRunning()) {
    Message(kStopToContinue);
    return;
  }
  QString page = HelpPagePath();
  if (page.isEmpty()) {
    Message(kHelpPageMissing);
    return;
  }
  Hooks().openPage(page);
}

void CMainFrame::OnAbout() {
  if (IsRunning()) {
    Message(kStopToContinue);
    return;
  }
  CKorvaneAboutDlg dialog(this);
  Hooks().execDialog(&dialog);
}

void CMainFrame::OnExit() { close(); }

// Does nothing until a node has been clicked. Otherwise it selects that node again and replays the
// click, which reads the table afresh.
void CMainFrame::OnReadAgain() {
  if (m_lastClickedItem == kNoTreeItem) return;
  Tree()->SelectItem(m_lastClickedItem);
  OnCatalogueItemClick(CXHtmlTree::TVHT_ONITEMLABEL, m_lastClickedItem);
}

void CMainFrame::OnShowDeletedRows() { ShowDeletedRows(Command(ID_SHOW_DELETED)->isChecked()); }

// The QAction has already toggled its own check by the time this runs, so a refusal puts the check
// back to the session's actual selection. When the selection asked for is already in force,
// nothing is read again.
void CMainFrame::ShowDeletedRows(bool deleted) {
  QAction* command = Command(ID_SHOW_DELETED);
  if (IsRunning()) {
    command->setChecked(m_session->rowSelection() == RowSelection::kDeleted);
    Message(kWaitForRunning);
    return;
  }
  command->setChecked(deleted);
  const RowSelection selection = deleted ? RowSelection::kDeleted : RowSelection::kLive;
  if (m_session->rowSelection() == selection) return;
  m_session->SetRowSelection(selection);
  // The rows on show always are the ones the command says: the table is
  // read again.
  if (m_session->ShowsTableRows()) OnReadAgain();
}

// An id with no action, such as --look 999, falls back to the default look. The chosen look is
// applied, checked in the menu and stored for the next start.
void CMainFrame::OnApplicationLook(int id) {
  if (!Command(id)) id = kDefaultApplicationLook;
  m_nAppLook = id;
  ApplyApplicationLook(id);
  Command(id)->setChecked(true);
  WriteApplicationLook(id);
  update();
}

// Looks first for help/index.html beside the executable, then under ../share/quarrimend/help.
// Returns the canonical path of the first one that exists.
QString CMainFrame::HelpPagePath() {
  QDir dir(QCoreApplication::applicationDirPath());
  const QString candidates[] = {dir.filePath(QStringLiteral("help/index.html")),
                                dir.filePath(QStringLiteral("../share/quarrimend/help/index.html"))};
  for (const QString& path : candidates) {
    if (QFileInfo(path).isFile()) return QFileInfo(path).canonicalFilePath();
  }
  return QString();
}

// m_taskActive is set before the thread starts, so IsRunning is true at once. m_task must not be
// joinable here, because assigning over a joinable std::thread calls std::terminate. Every caller
// refuses while work runs, and FinishBackground joins before it clears the flag.
void CMainFrame::RunInBackground(std::function<void()> work) {
  m_taskActive = true;
  UpdateCommandUI();
  m_task = std::thread([this, work = std::move(work)] {
    work();
    // The queued call brings the join back onto the window thread, since the worker cannot join
    // itself.
    QMetaObject::invokeMethod(this, [this] { FinishBackground(); }, Qt::QueuedConnection);
  });
}

void CMainFrame::FinishBackground() {
  if (m_task.joinable()) m_task.join();
  m_taskActive = false;
  UpdateCommandUI();
}

// While the frame's worker runs, the previous item is selected again so the tree does not show a
// node whose rows are not on show.
void CMainFrame::OnCatalogueItemClick(int /*flags*/, TreeItem item) {
  if (m_taskActive) {
    Tree()->SelectItem(m_lastClickedItem);
    Message(kWaitForRunning);
    return;
  }
  if (m_session->IsRunning()) {
    m_session->OnCatalogueItemClick(item);  // refuses: the scan runs
    return;
  }
  // The item is kept for OnReadAgain only when a read actually starts.
  m_lastClickedItem = item;
  // A filter narrows the pages of one table; another node starts without.
  m_panel->FilterBox()->clear();
  RunInBackground([this, item] { m_session->OnCatalogueItemClick(item); });
}

void CMainFrame::OnNextRecords() {
  if (IsRunning()) {
    Message(kWaitForRunning);
    return;
  }
  RunInBackground([this] { m_session->OnNextRecords(); });
}

void CMainFrame::OnPreviousRecords() {
  if (IsRunning()) {
    Message(kWaitForRunning);
    return;
  }
  RunInBackground([this] { m_session->OnPreviousRecords(); });
}

namespace {

constexpr char kWindowGeometryKey[] = "Window/Geometry";
constexpr char kWindowStateKey[] = "Window/State";

}  // namespace

// Only keys that are present are applied, so a first start keeps the sizes set in the constructor.
void CMainFrame::RestoreWindowState() {
  QSettings stored;
  if (stored.contains(kWindowGeometryKey)) restoreGeometry(stored.value(kWindowGeometryKey).toByteArray());
  if (stored.contains(kWindowStateKey)) restoreState(stored.value(kWindowStateKey).toByteArray());
}

void CMainFrame::SaveWindowState() const {
  QSettings stored;
  stored.setValue(kWindowGeometryKey, saveGeometry());
  stored.setValue(kWindowStateKey, saveState());
}

// Waits for work to end and ends the session's run first, then sets the flag that makes closeEvent
// accept without asking.
void CMainFrame::CloseWithoutAsking() {
  WaitUntilIdle();
  m_session->CloseRun();
  m_closingWithoutAsking = true;
  close();
}

// Either accepted path saves the window state and stops the timer, so UpdateCommandUI does not run
// against a closing window. A close is refused while this frame's worker runs. Otherwise the
// session's OnCloseRequest decides, and it may ask the user.
void CMainFrame::closeEvent(QCloseEvent* event) {
  if (m_closingWithoutAsking) {
    SaveWindowState();
    m_commandTimer->stop();
    event->accept();
    return;
  }
  if (m_taskActive) {
    Message(kStopToClose);
    event->ignore();
    return;
  }
  if (!m_session->OnCloseRequest()) {
    event->ignore();
    return;
  }
  SaveWindowState();
  m_commandTimer->stop();
  event->accept();
}

}  // namespace qm
