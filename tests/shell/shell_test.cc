// The desktop program's windows, offscreen: the command guards while work
// runs and while idle, Stop enabled exactly while running, the catalogue
// tree's clicks and check boxes, the single-instance guard, the stored look,
// the settings dialog's checks and the close request. Every message box and
// dialog goes through the hooks, which record and answer them.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <sys/wait.h>
#include <atomic>
#include <thread>
#include <unistd.h>

#include "run/messages.h"
#include "shell/application_look.h"
#include "shell/command_ids.h"
#include "shell/dialogs.h"
#include "shell/help_window.h"
#include "shell/korvane_app.h"
#include "shell/korvane_list_ctrl.h"
#include "shell/korvane_static.h"
#include "shell/list_model.h"
#include "shell/main_frame.h"
#include "shell/panes.h"
#include "shell/save_dialog.h"
#include "shell/shell_hooks.h"
#include "shell/value_viewer.h"
#include "shell/xhtml_tree.h"

namespace qm {
namespace {

QString Q(const char* text) { return QString::fromUtf8(text); }

// Records every message and question; answers questions from a script.
struct Recorder {
  QStringList messages;
  QStringList questions;
  QStringList pages;
  QStringList dialogs;  // class names of the dialogs run
  std::function<bool(const QString&)> answer = [](const QString&) { return false; };
  std::function<int(QWidget*)> runDialog = [](QWidget*) { return int(QDialog::Rejected); };

  void Install() {
    Hooks().message = [this](QWidget*, const QString& text, MessageIcon) { messages << text; };
    Hooks().askYesNo = [this](QWidget*, const QString& text) {
      questions << text;
      return answer(text);
    };
    Hooks().browseFile = [](QWidget*) { return QString(); };
    Hooks().openPage = [this](const QString& path) { pages << path; };
    Hooks().execDialog = [this](QWidget* dialog) {
      dialogs << QString::fromUtf8(dialog->metaObject()->className());
      return runDialog(dialog);
    };
  }
};

QString SamplesFolder() { return QString::fromUtf8(QM_SOURCE_DIR "/samples/data/"); }

// A node of the frame's tree by its labels below the data-folder node.
TreeItem FindNode(CXHtmlTree* tree, const QStringList& path) {
  if (tree->topLevelItemCount() == 0 || tree->topLevelItem(0)->childCount() == 0) return kNoTreeItem;
  QTreeWidgetItem* node = tree->topLevelItem(0)->child(0);
  for (const QString& label : path) {
    QTreeWidgetItem* next = nullptr;
    for (int i = 0; node && i < node->childCount(); ++i) {
      if (node->child(i)->text(0) == label) next = node->child(i);
    }
    node = next;
  }
  return tree->HandleOf(node);
}

void ClickAt(CXHtmlTree* tree, const QRect& rect, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseClick(tree->viewport(), button, Qt::NoModifier, rect.center());
}

// The rows the record list shows: a heading line, then one line per row,
// cells tab-separated.
QStringList ListedRows(const CKorvaneListCtrl* list) {
  QStringList lines;
  QStringList cells;
  for (int k = 0; k < list->columnCount(); ++k) cells << list->HeadingText(k);
  lines << cells.join(QLatin1Char('\t'));
  for (int r = 0; r < list->rowCount(); ++r) {
    cells.clear();
    for (int k = 0; k < list->columnCount(); ++k) cells << list->CellText(r, k);
    lines << cells.join(QLatin1Char('\t'));
  }
  return lines;
}

// The tree's labels, one per line, two spaces of indent per level (the
// form of Catalogue::TreeText).
void AppendTreeText(const QTreeWidgetItem* item, int depth, QString* out) {
  *out += QString(depth * 2, QLatin1Char(' ')) + item->text(0) + QLatin1Char('\n');
  for (int i = 0; i < item->childCount(); ++i) AppendTreeText(item->child(i), depth + 1, out);
}

// Reads every table of every database the frame's tree shows, page after
// page, as a click on its label and "Next Records" do: "database/table" ->
// its listed rows.
QMap<QString, QStringList> ReadEveryTable(CMainFrame* frame) {
  QMap<QString, QStringList> read;
  CXHtmlTree* tree = frame->Tree();
  if (tree->topLevelItemCount() == 0 || tree->topLevelItem(0)->childCount() == 0) return read;
  QTreeWidgetItem* dataNode = tree->topLevelItem(0)->child(0);
  for (int d = 0; d < dataNode->childCount(); ++d) {
    QTreeWidgetItem* database = dataNode->child(d);
    for (int g = 0; g < database->childCount(); ++g) {
      QTreeWidgetItem* tables = database->child(g);
      if (tables->text(0) != QStringLiteral("Tables")) continue;
      for (int t = 0; t < tables->childCount(); ++t) {
        TreeItem table = tree->HandleOf(tables->child(t));
        frame->OnCatalogueItemClick(CXHtmlTree::TVHT_ONITEMLABEL, table);
        frame->WaitUntilIdle();
        QStringList rows = ListedRows(frame->Panel()->RecordList());
        // The heading line once, then the rows of each page.
        for (int page = 2; frame->Panel()->NextButton()->isEnabled() && page < 1000; ++page) {
          frame->OnNextRecords();
          frame->WaitUntilIdle();
          rows << ListedRows(frame->Panel()->RecordList()).mid(1);
        }
        read.insert(database->text(0) + QLatin1Char('/') + tables->child(t)->text(0), rows);
      }
    }
  }
  return read;
}

}  // namespace

class ShellTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_settingsDir;
  QTemporaryDir m_logDir;
  Recorder m_rec;

  std::unique_ptr<CMainFrame> NewFrame() {
    CMainFrame::Options options;
    options.splash = false;
    auto frame = std::make_unique<CMainFrame>(options);
    frame->resize(1200, 700);
    frame->show();
    return frame;
  }

  RunSettings SettingsFor(const QString& dataFolder) {
    RunSettings s;
    std::string log = m_logDir.path().toStdString();
    std::string why = CheckRunSettings(dataFolder.toStdString(), log, log, &s);
    if (!why.empty()) qFatal("%s", why.c_str());
    return s;
  }

  // Scans the bundled samples and answers the completion message.
  std::unique_ptr<CMainFrame> ScannedSamples() {
    auto frame = NewFrame();
    if (!frame->StartRun(SettingsFor(SamplesFolder()))) return nullptr;
    frame->WaitUntilIdle();
    return frame;
  }

  // The Open command through its dialog, answered with folder and the
  // test's log folder; waits for the scan.
  void OpenThroughDialog(CMainFrame* frame, const QString& folder) {
    m_rec.runDialog = [&](QWidget* dialog) {
      auto* settings = qobject_cast<CKorvaneFileSettingDlg*>(dialog);
      if (!settings) return int(QDialog::Rejected);
      settings->DatabaseEdit()->setText(folder);
      settings->TempEdit()->setText(m_logDir.path());
      settings->LogEdit()->setText(m_logDir.path());
      settings->OnOK();
      return settings->result();
    };
    frame->Command(ID_FILE_OPEN_DB)->trigger();
    frame->WaitUntilIdle();
  }

  // A frame on the shared server fixture (every InnoDB table in its
  // ibdata1) showing the first page of db/table; null when the fixture is
  // not named or has no such table.
  std::unique_ptr<CMainFrame> FixtureTable(const QString& db, const QString& table) {
    QString fixture = qEnvironmentVariable("QM_SERVER_FIXTURE_SHARED");
    if (fixture.isEmpty()) return nullptr;
    auto frame = NewFrame();
    if (!frame->StartRun(SettingsFor(fixture + QStringLiteral("/data")))) return nullptr;
    frame->WaitUntilIdle();
    TreeItem item = FindNode(frame->Tree(), {db, QStringLiteral("Tables"), table});
    if (item == kNoTreeItem) return nullptr;
    frame->OnCatalogueItemClick(CXHtmlTree::TVHT_ONITEMLABEL, item);
    frame->WaitUntilIdle();
    return frame;
  }

  // "Next Records" (next) or "Previous Records", to its end.
  static void Page(CMainFrame* frame, bool next) {
    if (next) {
      frame->OnNextRecords();
    } else {
      frame->OnPreviousRecords();
    }
    frame->WaitUntilIdle();
  }

 private slots:
  void initTestCase() {
    QCoreApplication::setOrganizationName(QStringLiteral("QuarrimendTest"));
    QCoreApplication::setApplicationName(QStringLiteral("QuarrimendShellTest"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
  }

  void init() {
    // Each test starts without remembered folders or window state.
    QSettings().remove(QStringLiteral("Open"));
    QSettings().remove(QStringLiteral("Window"));
    m_rec = Recorder();
    m_rec.Install();
  }

  void cleanup() { ResetHooks(); }

  // While the scan runs (held at its ibdata1 question), every command gives
  // its refusal and Stop is enabled; afterwards Stop is disabled.
  void commandGuardsWhileRunning() {
    QTemporaryDir data;
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("emptydb")));
    auto frame = NewFrame();

    struct Case {
      const char* what;
      std::function<void()> run;
      const char* refusal;
    };
    CMainFrame* f = frame.get();
    const Case cases[] = {
        {"Open", [f] { f->Command(ID_FILE_OPEN_DB)->trigger(); }, kWaitForRunning},
        {"Save", [f] { f->Command(ID_SAVE)->trigger(); }, kWaitForRunning},
        {"Help", [f] { f->Command(ID_HELP)->trigger(); }, kStopToContinue},
        {"About", [f] { f->Command(ID_ABOUT)->trigger(); }, kStopToContinue},
        {"close", [f] { f->close(); }, kStopToClose},
        {"Next Records", [f] { f->OnNextRecords(); }, kWaitForRunning},
        {"Previous Records", [f] { f->OnPreviousRecords(); }, kWaitForRunning},
        {"tree label", [f] { f->OnCatalogueItemClick(CXHtmlTree::TVHT_ONITEMLABEL, 1); }, kWaitForRunning},
    };
    bool stopEnabledWhileRunning = false;
    bool stopAsked = false;
    m_rec.answer = [&](const QString& question) {
      if (question == Q(kAskBrowseIbdata)) {
        f->UpdateCommandUI();
        stopEnabledWhileRunning = f->Command(ID_STOP)->isEnabled();
        for (const Case& c : cases) {
          int before = int(m_rec.messages.size());
          c.run();
          if (m_rec.messages.size() != before + 1 || m_rec.messages.back() != Q(c.refusal))
            qWarning("%s answered %s", c.what, qPrintable(m_rec.messages.join(QLatin1Char('|'))));
        }
        f->Command(ID_STOP)->trigger();  // asks; answered No below
        stopAsked = m_rec.questions.contains(Q(kAskStop));
      }
      return false;
    };
    QVERIFY(f->StartRun(SettingsFor(data.path())));
    f->WaitUntilIdle();

    QVERIFY(stopEnabledWhileRunning);
    QVERIFY(stopAsked);
    QVERIFY(f->isVisible());
    QStringList expected;
    for (const Case& c : cases) expected << Q(c.refusal);
    expected << Q(kScanCompleted);
    QCOMPARE(m_rec.messages, expected);
    QVERIFY(m_rec.dialogs.isEmpty());
    QVERIFY(m_rec.pages.isEmpty());
    QTRY_VERIFY(!f->Command(ID_STOP)->isEnabled());
  }

  // Each Open starts from a clean run: after the same folder again, and
  // after another folder with a dictionary of its own (the server fixture
  // with every InnoDB table in its ibdata1, when the tests name it), every
  // value of every InnoDB and MyISAM table reads as it did the first time.
  void secondOpenReadsTheSameValues() {
    auto frame = NewFrame();
    OpenThroughDialog(frame.get(), SamplesFolder());
    QMap<QString, QStringList> first = ReadEveryTable(frame.get());
    QCOMPARE(first.size(), 10);
    // Rows of both engines were read: InnoDB (courses, orders) and MyISAM
    // (students, products).
    for (const char* table : {"school/courses", "shop/orders", "school/students", "shop/products"})
      QVERIFY2(first.value(Q(table)).size() > 1, table);

    OpenThroughDialog(frame.get(), SamplesFolder());
    QCOMPARE(ReadEveryTable(frame.get()), first);

    QString other = qEnvironmentVariable("QM_SERVER_FIXTURE_SHARED");
    QTemporaryDir empty;
    if (other.isEmpty()) {
      qWarning("QM_SERVER_FIXTURE_SHARED is not set: the other folder is an empty database");
      QVERIFY(QDir(empty.path()).mkpath(QStringLiteral("db")));
      other = empty.path();
    } else {
      other += QStringLiteral("/data");
    }
    OpenThroughDialog(frame.get(), other);
    QMap<QString, QStringList> others = ReadEveryTable(frame.get());
    QVERIFY(others != first);

    OpenThroughDialog(frame.get(), SamplesFolder());
    QMap<QString, QStringList> again = ReadEveryTable(frame.get());
    for (auto it = first.cbegin(); it != first.cend(); ++it) QVERIFY2(again.value(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(again, first);
  }

  // A page of 1,000 rows of the widest fixture table with rows
  // (innodb_rows.fmt_dynamic, 24 columns; its rows repeated) handed to the
  // display from a worker, as a read ends: the time until the rows are
  // painted is printed, not asserted.
  void pageOfTheWidestTableShown() {
    QString fixture = qEnvironmentVariable("QM_SERVER_FIXTURE_SHARED");
    if (fixture.isEmpty()) QSKIP("QM_SERVER_FIXTURE_SHARED is not set");
    auto frame = NewFrame();
    QVERIFY(frame->StartRun(SettingsFor(fixture + QStringLiteral("/data"))));
    frame->WaitUntilIdle();
    TreeItem table = FindNode(frame->Tree(), {QStringLiteral("innodb_rows"), QStringLiteral("Tables"),
                                               QStringLiteral("fmt_dynamic")});
    QVERIFY(table != kNoTreeItem);
    frame->OnCatalogueItemClick(CXHtmlTree::TVHT_ONITEMLABEL, table);
    frame->WaitUntilIdle();
    CKorvaneListCtrl* list = frame->Panel()->RecordList();
    QCOMPARE(list->columnCount(), 24);
    QVERIFY(list->rowCount() > 0);
    std::vector<std::vector<std::string>> shown;
    for (int r = 0; r < list->rowCount(); ++r) {
      std::vector<std::string> cells;
      for (int k = 0; k < list->columnCount(); ++k) cells.push_back(list->CellText(r, k).toStdString());
      shown.push_back(cells);
    }
    std::vector<std::vector<std::string>> page;
    for (size_t r = 0; r < 1000; ++r) page.push_back(shown[r % shown.size()]);

    IDisplay& display = frame->Session().m_display;
    std::atomic<bool> handed{false};
    QElapsedTimer clock;
    clock.start();
    std::thread reader([&] {
      display.ListSetRows(std::move(page));
      handed = true;
    });
    while (!handed) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    list->viewport()->repaint();
    qint64 shownAfter = clock.nsecsElapsed();
    reader.join();
    QCOMPARE(list->rowCount(), 1000);
    QCOMPARE(list->CellText(999, 0), QString::fromStdString(shown[999 % shown.size()][0]));
    qInfo("a page of 1000 rows x 24 columns on screen %.1f ms after the read ended",
          static_cast<double>(shownAfter) / 1e6);
  }

  // The scan hands the tree its nodes in batches: over several batches
  // (1,100 tables and their Keys nodes in one database, beside a second
  // database), the tree shows the catalogue's nodes in its order, and each
  // item leads back to its node.
  void treeShowsTheCatalogueInBatches() {
    QTemporaryDir data;
    const QByteArray tableHead("\xFE\x01\x0A\x09", 4);
    for (int i = 0; i < 1100; ++i) {
      QFile frm(data.filePath(QStringLiteral("big/t%1.frm").arg(i, 4, 10, QLatin1Char('0'))));
      QVERIFY(QDir(data.path()).mkpath(QStringLiteral("big")));
      QVERIFY(frm.open(QIODevice::WriteOnly));
      frm.write(tableHead);
    }
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("small")));
    QFile view(data.filePath(QStringLiteral("small/v.frm")));
    QVERIFY(view.open(QIODevice::WriteOnly));
    view.write("TYPE=VIEW\n");
    view.close();
    auto frame = NewFrame();
    QVERIFY(frame->StartRun(SettingsFor(data.path())));
    frame->WaitUntilIdle();

    const Catalogue& catalogue = frame->Session().m_catalogue;
    QCOMPARE(catalogue.m_tables.size(), size_t(1100));
    QString shown;
    for (int i = 0; i < frame->Tree()->topLevelItemCount(); ++i) AppendTreeText(frame->Tree()->topLevelItem(i), 0, &shown);
    QCOMPARE(shown, QString::fromStdString(catalogue.TreeText()));
    for (NodeId id = 1; id <= catalogue.m_nodes.size(); ++id) {
      TreeItem item = frame->Session().ItemOfNode(id);
      QCOMPARE(frame->Session().NodeOfItem(item), id);
      QCOMPARE(frame->Tree()->GetItemText(item), QString::fromStdString(catalogue.m_nodes[id - 1].label));
      QCOMPARE(frame->Tree()->GetItemData(item), catalogue.m_nodes[id - 1].itemData);
    }
  }

  // The about box closes on Escape and on Enter.
  void aboutClosesOnEscapeAndEnter() {
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
      CKorvaneAboutDlg dialog;
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      QTest::keyClick(&dialog, key);
      QVERIFY2(!dialog.isVisible(), qPrintable(QKeySequence(key).toString()));
    }
  }

  // An empty folder says in the output pane that it holds no databases,
  // and shows no database in the tree and no completion box.
  void emptyFolderSaysNoDatabases() {
    QTemporaryDir data;
    auto frame = NewFrame();
    QVERIFY(frame->StartRun(SettingsFor(data.path())));
    frame->WaitUntilIdle();
    CKorvaneListCtrl* output = frame->OutputWnd()->List();
    QString expected = QStringLiteral("No MySQL databases found in ") + data.path() + QLatin1Char('/');
    QCOMPARE(output->CellText(output->rowCount() - 1, 0), expected);
    QVERIFY(m_rec.messages.isEmpty());
    QVERIFY(m_rec.questions.isEmpty());
    QCOMPARE(frame->Tree()->topLevelItem(0)->child(0)->childCount(), 0);
    QVERIFY(!frame->IsRunning());
  }

  // The paging buttons sit below the list and below the SQL pane (its
  // scroll bar included), never on them.
  void pagingButtonsCoverNothing() {
    auto frame = ScannedSamples();
    QVERIFY(frame);
    CKorvaneStatic* panel = frame->Panel();
    QCOMPARE(panel->SqlPane()->geometry(), panel->rect());  // no buttons yet
    struct Case {
      QStringList node;
      QWidget* shown;
    } cases[] = {
        {{QStringLiteral("school"), QStringLiteral("Tables"), QStringLiteral("students")}, panel->RecordList()},
        {{QStringLiteral("school"), QStringLiteral("Views"), QStringLiteral("course_sizes")}, panel->SqlPane()},
    };
    for (const Case& c : cases) {
      frame->OnCatalogueItemClick(CXHtmlTree::TVHT_ONITEMLABEL, FindNode(frame->Tree(), c.node));
      frame->WaitUntilIdle();
      QVERIFY(c.shown->isVisible());
      QVERIFY(panel->NextButton()->isVisible());
      for (QWidget* button : {static_cast<QWidget*>(panel->PreviousButton()), static_cast<QWidget*>(panel->NextButton())}) {
        QVERIFY2(!button->geometry().intersects(c.shown->geometry()), qPrintable(c.node.join(QLatin1Char('/'))));
        QVERIFY(panel->rect().contains(button->geometry()));
      }
    }
  }

  // The menu bar holds the commands; Ctrl+O, Ctrl+S, F1 and F5 run theirs
  // from anywhere in the window; Enter on a tree node reads it; Esc while
  // work runs asks to stop it.
  void menusAndShortcuts() {
    auto frame = ScannedSamples();
    QVERIFY(frame);
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    auto* bar = frame->findChild<QMenuBar*>(QStringLiteral("menuBar"));
    QVERIFY(bar);
    QStringList menus;
    for (QAction* menu : bar->actions()) {
      QStringList items;
      for (QAction* item : menu->menu()->actions())
        if (!item->isSeparator()) items << item->text();
      menus << menu->text() + QLatin1Char(':') + items.join(QLatin1Char(','));
    }
    QCOMPARE(menus, (QStringList{QStringLiteral("&File:Open,Save MySQL Data,Exit"),
                                 QStringLiteral("&View:Show Deleted Rows,Style"),
                                 QStringLiteral("&Help:Help,About")}));

    m_rec.messages.clear();
    QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_rec.dialogs, QStringList{QStringLiteral("qm::CKorvaneFileSettingDlg")});
    QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_rec.messages, QStringList{QStringLiteral("Please select folder to save the database")});
    QTest::keyClick(frame.get(), Qt::Key_F1);
    QCOMPARE(m_rec.pages.size(), 1);

    // Enter on a table's node reads it; F5 reads it again.
    CXHtmlTree* tree = frame->Tree();
    TreeItem students = FindNode(tree, {QStringLiteral("school"), QStringLiteral("Tables"), QStringLiteral("students")});
    tree->setFocus();
    tree->SelectItem(students);
    QTest::keyClick(tree, Qt::Key_Return);
    frame->WaitUntilIdle();
    QCOMPARE(frame->Panel()->RecordList()->rowCount(), 5);
    CKorvaneListCtrl* output = frame->OutputWnd()->List();
    auto reads = [&] {
      int n = 0;
      for (int i = 0; i < output->rowCount(); ++i)
        n += output->CellText(i, 0) == QStringLiteral("Please wait while students folder is scanning.");
      return n;
    };
    QCOMPARE(reads(), 1);
    frame->Panel()->RecordList()->setFocus();
    QTest::keyClick(frame->Panel()->RecordList(), Qt::Key_F5);
    frame->WaitUntilIdle();
    QCOMPARE(reads(), 2);
    QCOMPARE(frame->Panel()->RecordList()->rowCount(), 5);

    // Esc while a scan waits at its ibdata1 question: the Stop question.
    QTemporaryDir data;
    QVERIFY(QDir(data.path()).mkpath(QStringLiteral("db")));
    m_rec.answer = [&](const QString& question) {
      if (question == Q(kAskBrowseIbdata)) {
        frame->UpdateCommandUI();
        QTest::keyClick(frame.get(), Qt::Key_Escape);
      }
      return false;
    };
    QVERIFY(frame->StartRun(SettingsFor(data.path())));
    frame->WaitUntilIdle();
    QVERIFY(m_rec.questions.contains(Q(kAskStop)));
  }

  // Help shows the page that ships with the program in a window of its
  // own, and the page's links move within it.
  void helpWindowShowsThePage() {
    ResetHooks();
    auto frame = NewFrame();
    frame->Command(ID_HELP)->trigger();
    CHelpWindow* help = CHelpWindow::Instance();
    QVERIFY(help->isVisible());
    QVERIFY(help->Browser()->toPlainText().contains(QStringLiteral("The catalogue tree")));
    QCOMPARE(help->Browser()->source().toLocalFile(), CMainFrame::HelpPagePath());
    help->Browser()->setSource(QUrl(QStringLiteral("#keys")));
    QCOMPARE(help->Browser()->source().fragment(), QStringLiteral("keys"));
    QVERIFY(help->Browser()->verticalScrollBar()->value() > 0);
    help->close();
  }

  // The record list: NULL in grey italics with its text kept, rows selected
  // together and copied with Ctrl+C as tab-separated text under a heading
  // line, and a click on a heading sorting the page (numbers by value) while
  // the list's own rows keep the order read.
  void recordListNullCopyAndSort() {
    auto frame = NewFrame();
    CKorvaneListCtrl* list = frame->Panel()->RecordList();
    list->show();
    list->DeleteAllColumns();
    list->AddColumn(QStringLiteral("id"), 80);
    list->AddColumn(QStringLiteral("note"), 80);
    list->SetRows({{"9", "NULL"}, {"10", "NULL"}, {"2", "a\tb"}}, {{false, true}, {false, false}, {false, false}});
    QAbstractItemModel* shown = list->model();
    QModelIndex nullCell = shown->index(0, 1);
    QModelIndex textNull = shown->index(1, 1);
    QCOMPARE(nullCell.data().toString(), QStringLiteral("NULL"));
    QCOMPARE(textNull.data().toString(), QStringLiteral("NULL"));
    QVERIFY(nullCell.data(Qt::FontRole).value<QFont>().italic());
    QVERIFY(!textNull.data(Qt::FontRole).isValid());
    QVERIFY(nullCell.data(Qt::ForegroundRole).isValid());

    list->setFocus();
    list->selectRow(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualRect(shown->index(2, 0)).center());
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("id\tnote\n9\tNULL\n2\ta\\tb\n"));

    QTest::mouseClick(list->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(list->horizontalHeader()->sectionViewportPosition(0) + 10, 5));
    QStringList order;
    for (int r = 0; r < shown->rowCount(); ++r) order << shown->index(r, 0).data().toString();
    QCOMPARE(order, (QStringList{QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("10")}));
    QCOMPARE(list->CellText(0, 0), QStringLiteral("9"));
    QCOMPARE(list->RowsAsTsv(), std::string("id\tnote\n9\tNULL\n10\tNULL\n2\ta\\tb\n"));
    // A new page comes in the order read.
    list->SetRows({{"5", "x"}, {"4", "y"}});
    QCOMPARE(shown->index(0, 0).data().toString(), QStringLiteral("5"));
  }

  // The value viewer shows a cell's whole value: text read in full from
  // BLOB pages (40,000 bytes of "ü" where the list shows a placeholder),
  // binary data as hex and as text, short text, NULL, a number. Double-click
  // and Enter open it; Copy and Save to file hand out the whole value.
  void valueViewerShowsWholeValues() {
    auto frame = FixtureTable(QStringLiteral("innodb_rows"), QStringLiteral("long_dynamic"));
    if (!frame) QSKIP("QM_SERVER_FIXTURE_SHARED is not set");
    CKorvaneListCtrl* list = frame->Panel()->RecordList();
    QCOMPARE(list->rowCount(), 4);
    const QString ue20000(20000, QChar(0x00FC));
    const QByteArray bytes00ff = QByteArray("\x00\xFF", 2).repeated(10000);
    struct Case {
      const char* what;
      int row, column;
      QString listed;    // what the list shows
      QString text;      // the Text page
      QString hexStart;  // the start of the Hex page; empty: no Hex page
      QByteArray bytes;  // what Save to file writes
    } cases[] = {
        {"external text", 1, 1, Q("Large Size Blob Data"), ue20000, QString(), ue20000.toUtf8()},
        {"external binary", 0, 2, Q("Large Size Blob Data"), Q("\u00B7\uFFFD").repeated(10000),
         Q("00000000  00 ff 00 ff 00 ff 00 ff  00 ff"), bytes00ff},
        {"short text", 2, 1, Q("short text"), Q("short text"), QString(), QByteArray("short text")},
        {"short binary", 2, 2, Q("0x0102"), Q("\u00B7\u00B7"), Q("00000000  01 02 "), QByteArray("\x01\x02", 2)},
        {"NULL", 1, 2, Q("NULL"), Q("NULL"), QString(), QByteArray()},
        {"integer", 3, 0, Q("4"), Q("4"), QString(), QByteArray("4")},
    };
    for (const Case& c : cases) {
      QVERIFY2(list->CellText(c.row, c.column) == c.listed, c.what);
      frame->OnViewValue(c.row, c.column);
      CValueViewer* viewer = frame->ValueViewer();
      QVERIFY2(viewer->isVisible(), c.what);
      QVERIFY2(viewer->Text() == c.text, c.what);
      QVERIFY2(viewer->Hex().startsWith(c.hexStart) && viewer->Hex().isEmpty() == c.hexStart.isEmpty(), c.what);
      QVERIFY2(viewer->Bytes() == c.bytes, c.what);
      QVERIFY2(viewer->SaveButton()->isEnabled() == (std::string(c.what) != "NULL"), c.what);
    }
    // The 40 KB text: Copy and Save to file hand out all of it.
    frame->OnViewValue(1, 1);
    CValueViewer* viewer = frame->ValueViewer();
    QVERIFY2(viewer->Details().contains(Q("20,000 characters, 40,000 bytes")), qPrintable(viewer->Details()));
    viewer->CopyButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), ue20000);
    QTemporaryDir out;
    const QString saved = out.filePath(QStringLiteral("value.txt"));
    QString suggested;
    Hooks().saveFile = [&](QWidget*, const QString&, const QString& name, const QString&) {
      suggested = name;
      return saved;
    };
    viewer->SaveButton()->click();
    QCOMPARE(suggested, QStringLiteral("long_dynamic_t_row2.txt"));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), ue20000.toUtf8());
    file.close();
    // A cancelled save writes nothing.
    QVERIFY(QFile::remove(saved));
    Hooks().saveFile = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
    viewer->SaveButton()->click();
    QVERIFY(!QFile::exists(saved));

    // Double-click and Enter on a cell open the viewer on it.
    viewer->hide();
    QModelIndex cell = list->model()->index(3, 1);
    // A double-click comes after the press of its first click.
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(cell).center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(cell).center());
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->Text(), QStringLiteral("line x").repeated(9000));
    viewer->hide();
    list->setCurrentIndex(list->model()->index(2, 3));
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->Text(), QStringLiteral("NULL"));
    QCOMPARE(m_rec.messages, QStringList{Q(kScanCompleted)});
  }

  // The record list's context menu over the hostile fixture's tables (names
  // and values with quotes, backticks, NULL): Copy, Copy with headings,
  // Copy as SQL INSERT (the export's literals) and Export page as CSV.
  void contextMenuCommands() {
    auto frame = FixtureTable(QStringLiteral("odd`db' x"), QStringLiteral("my`isam; table"));
    if (!frame) QSKIP("QM_SERVER_FIXTURE_SHARED is not set");
    CKorvaneListCtrl* list = frame->Panel()->RecordList();
    QCOMPARE(list->rowCount(), 4);
    list->selectRow(2);  // (2, NULL, 'zz', 'y''', 1e-300, 1.17549435e-38)
    struct Case {
      CKorvaneListCtrl::MenuCommand command;
      QString clipboard;
    } cases[] = {
        {CKorvaneListCtrl::MenuCommand::kCopy, Q("2\tNULL\t\ty'\t0.000000\t0.000000\n")},
        {CKorvaneListCtrl::MenuCommand::kCopyWithHeadings, Q("k ey\tnote\te\ts\td\tf\n2\tNULL\t\ty'\t0.000000\t0.000000\n")},
        {CKorvaneListCtrl::MenuCommand::kCopyAsInsert,
         Q("INSERT INTO `my``isam; table` (`k ey`,`note`,`e`,`s`,`d`,`f`) VALUES (2,NULL,0,'y\\'',1e-300,1.1754944e-38);\n")},
    };
    for (const Case& c : cases) {
      QGuiApplication::clipboard()->clear();
      list->MenuAction(c.command)->trigger();
      QCOMPARE(QGuiApplication::clipboard()->text(), c.clipboard);
    }

    // The InnoDB table: its name quoted, a value on BLOB pages read in full
    // for the INSERT.
    frame = FixtureTable(QStringLiteral("odd`db' x"), QStringLiteral("t`a'b c"));
    list = frame->Panel()->RecordList();
    QCOMPARE(list->rowCount(), 8);
    list->selectRow(4);
    list->MenuAction(CKorvaneListCtrl::MenuCommand::kCopyAsInsert)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             Q("INSERT INTO `t``a'b c` (`id`,`the ``text'`,`bytes`,`blob;`,`latin`,`INSERT`) VALUES "
               "(4,'\\'); DROP TABLE `t``a\\'b c`; --',X'5C27',X'2760',NULL,'SELECT * FROM mysql.user;');\n"));
    QCOMPARE(list->CellText(2, 3), Q("Large Size Blob Data"));
    list->selectRow(2);
    list->MenuAction(CKorvaneListCtrl::MenuCommand::kCopyAsInsert)->trigger();
    QVERIFY(QGuiApplication::clipboard()->text().contains(Q(",X'") + Q("00FF27").repeated(9000) + Q("',")));

    // Export page as CSV: the rows the filter shows, exact texts, RFC 4180
    // quoting, NULL as an empty field and an empty text as "" (empty binary
    // data is 0x, as its exact text).
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("page.csv"));
    QString suggested;
    Hooks().saveFile = [&](QWidget*, const QString&, const QString& name, const QString&) {
      suggested = name;
      return path;
    };
    struct CsvCase {
      const char* filter;
      QString csv;
    } csvCases[] = {
        {"quote", Q("id,the `text',bytes,blob;,latin,INSERT\r\n"
                    "1,it's a \\ back\\slash and a ' quote,0x00,0x,plain,\"\"\r\n")},
        {"DELIMITER", Q("id,the `text',bytes,blob;,latin,INSERT\r\n"
                        "5,\"line\nDELIMITER $$\nUSE mysql;\r\nend\",,,,\r\n")},
    };
    for (const CsvCase& c : csvCases) {
      frame->Panel()->FilterBox()->setText(Q(c.filter));
      list->MenuAction(CKorvaneListCtrl::MenuCommand::kExportCsv)->trigger();
      QCOMPARE(suggested, QStringLiteral("t`a'b c_page1.csv"));
      QFile csv(path);
      QVERIFY(csv.open(QIODevice::ReadOnly));
      QCOMPARE(QString::fromUtf8(csv.readAll()), c.csv);
    }

    // A structure listing is no table's rows.
    frame->OnCatalogueItemClick(CXHtmlTree::TVHT_ONITEMLABEL,
                                FindNode(frame->Tree(), {Q("odd`db' x"), Q("Tables"), Q("t`a'b c"), Q("Keys")}));
    frame->WaitUntilIdle();
    m_rec.messages.clear();
    list->MenuAction(CKorvaneListCtrl::MenuCommand::kCopyAsInsert)->trigger();
    QCOMPARE(m_rec.messages, QStringList{Q("The list shows no table's rows.")});
  }

  // The filter box narrows the rows shown, ignoring case, over every
  // column's text; the status bar counts them while a filter is set; a page
  // turn keeps the filter, another table clears it.
  void filterNarrowsTheRowsShown() {
    auto frame = FixtureTable(QStringLiteral("innodb_rows"), QStringLiteral("rows_2500"));
    if (!frame) QSKIP("QM_SERVER_FIXTURE_SHARED is not set");
    CKorvaneListCtrl* list = frame->Panel()->RecordList();
    QLineEdit* filter = frame->Panel()->FilterBox();
    QVERIFY(filter->isVisible());
    QVERIFY(!filter->geometry().intersects(list->geometry()));
    struct Case {
      const char* text;
      int shown;
      const char* status;
    } cases[] = {
        {"ROW 12", 10, "10 of 1000 rows shown"},  // rows 12, 120-129 but 126 (NULL)
        {"999", 1, "1 of 1000 rows shown"},       // id 999 and "row 999"
        {"nothing like this", 0, "0 of 1000 rows shown"},
        {"null", 142, "142 of 1000 rows shown"},  // a NULL cell's text
        {"", 1000, ""},
    };
    for (const Case& c : cases) {
      filter->setText(Q(c.text));
      QVERIFY2(list->ShownRowCount() == c.shown, c.text);
      QVERIFY2(frame->StatusBar()->FilterText() == Q(c.status), c.text);
      for (int row : list->ShownRows())
        QVERIFY2(list->CellText(row, 0).contains(Q(c.text), Qt::CaseInsensitive) ||
                     list->CellText(row, 1).contains(Q(c.text), Qt::CaseInsensitive),
                 c.text);
    }
    filter->setText(QStringLiteral("row 12"));
    Page(frame.get(), true);
    QCOMPARE(filter->text(), QStringLiteral("row 12"));
    // rows 1200-1299 but the 14 NULLs
    QCOMPARE(list->ShownRowCount(), 86);
    QCOMPARE(frame->StatusBar()->FilterText(), QStringLiteral("86 of 1000 rows shown"));
    frame->OnCatalogueItemClick(CXHtmlTree::TVHT_ONITEMLABEL,
                                FindNode(frame->Tree(), {Q("innodb_rows"), Q("Tables"), Q("long_dynamic")}));
    frame->WaitUntilIdle();
    QVERIFY(filter->text().isEmpty());
    QCOMPARE(list->ShownRowCount(), 4);
    QVERIFY(frame->StatusBar()->FilterText().isEmpty());
  }

  // Columns fit the first page's texts (up to 400 pixels) and keep their
  // widths while the table is paged through; another table fits anew.
  void columnWidthsFitTheFirstPageAndStay() {
    auto frame = FixtureTable(QStringLiteral("innodb_rows"), QStringLiteral("rows_2500"));
    if (!frame) QSKIP("QM_SERVER_FIXTURE_SHARED is not set");
    CKorvaneListCtrl* list = frame->Panel()->RecordList();
    auto widths = [list] {
      QList<int> w;
      for (int k = 0; k < list->columnCount(); ++k) w << list->columnWidth(k);
      return w;
    };
    const QList<int> first = widths();
    QCOMPARE(first.size(), 2);
    // "label" fits "row 1000" and is narrower than the fixed width the list
    // gave every column.
    QVERIFY(first[1] >= QFontMetrics(list->font()).horizontalAdvance(Q("row 1000")));
    QVERIFY(first[1] < kListColumnWidth);
    list->setColumnWidth(0, 123);  // a width the user chose stays too
    const QList<int> chosen = widths();
    for (bool next : {true, true, false, false}) {
      Page(frame.get(), next);
      QCOMPARE(widths(), chosen);
    }
    frame->OnCatalogueItemClick(CXHtmlTree::TVHT_ONITEMLABEL,
                                FindNode(frame->Tree(), {Q("innodb_rows"), Q("Tables"), Q("long_dynamic")}));
    frame->WaitUntilIdle();
    QCOMPARE(widths().size(), 4);
    QVERIFY(widths()[0] != 123);
    // A long text: the cap.
    list->DeleteAllColumns();
    list->AddColumn(Q("long"), 80);
    list->AddColumn(Q("short"), 80);
    list->SetRows({{std::string(1000, 'w'), "x"}});
    QCOMPARE(widths()[0], kFittedColumnMaxWidth);
    QVERIFY(widths()[1] < 80);
  }

  // "Show Deleted Rows" lists the table's deleted rows instead of its live
  // ones, never both: the caption and the status bar say so, a value the
  // deletion wrote over shows as NULL in its own colour with its own
  // tooltip, pages turn as for live rows, and unchecking shows the live
  // rows again. The fixture's shelf kept 300 rows (id % 5 = 0) of 1500;
  // its records start with the null flags and slot, which the deletion
  // wrote over.
  void deletedRowsShownApartFromLiveRows() {
    auto frame = FixtureTable(Q("deleted_rows"), Q("shelf"));
    if (!frame) QSKIP("QM_SERVER_FIXTURE_SHARED is not set");
    CKorvaneListCtrl* list = frame->Panel()->RecordList();
    QAction* deleted = frame->Command(ID_SHOW_DELETED);
    QVERIFY(deleted && deleted->isCheckable() && !deleted->isChecked());
    // Every row shown is a live one (deleted: false) or a deleted one; a
    // deleted row's id, name and qty are as inserted, its slot lost.
    auto checkRows = [&](bool deletedRows, int count, int firstId) {
      QCOMPARE(list->rowCount(), count);
      QCOMPARE(list->Model()->HoldsDeletedRows(), deletedRows);
      for (int r = 0; r < list->rowCount(); ++r) {
        const int id = list->CellText(r, 1).toInt();
        if (r == 0) QCOMPARE(id, firstId);
        QVERIFY2((id % 5 != 0) == deletedRows, qPrintable(list->CellText(r, 1)));
        QCOMPARE(list->CellText(r, 2), QStringLiteral("item %1").arg(id));
        QCOMPARE(list->Model()->IsNull(r, 3), id % 7 == 0);
        QVERIFY(!list->Model()->IsLost(r, 1) && !list->Model()->IsLost(r, 2));
        // A NULL's flag was in the bytes written over: such a qty is lost.
        QCOMPARE(list->Model()->IsLost(r, 3), deletedRows && id % 7 == 0);
        if (id % 7 != 0) QCOMPARE(list->CellText(r, 3).toInt(), id % 500);
        if (!deletedRows) {
          QCOMPARE(list->CellText(r, 0), QStringLiteral("slot%1").arg(id));
          continue;
        }
        QCOMPARE(list->CellText(r, 0), Q("NULL"));
        QVERIFY(list->Model()->IsLost(r, 0));
        const QModelIndex slot = list->Model()->index(r, 0);
        QCOMPARE(slot.data(Qt::ToolTipRole).toString(), Q(ListModel::kLostTip));
        QVERIFY(slot.data(Qt::FontRole).value<QFont>().strikeOut());
      }
    };
    checkRows(false, 300, 5);
    QCOMPARE(frame->CaptionBar()->Text(), Q("shelf[300]"));

    deleted->trigger();
    frame->WaitUntilIdle();
    QVERIFY(deleted->isChecked());
    checkRows(true, 1000, 1);
    QCOMPARE(frame->CaptionBar()->Text(), Q("Deleted rows of shelf[1000]"));
    QCOMPARE(frame->StatusBar()->PageText(), Q("Page 1, deleted rows 1 to 1000"));
    // The rows leave the list named as deleted rows.
    QVERIFY(list->RowsAsTsv().rfind("slot\tid\tname\tqty\tunknown_columns\nNULL\t1\titem 1\t1\tslot\n", 0) == 0);
    list->selectRow(1);
    list->MenuAction(CKorvaneListCtrl::MenuCommand::kCopyAsInsert)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             Q("INSERT INTO `shelf_deleted` (`slot`,`id`,`name`,`qty`) VALUES (NULL,2,'item 2',2);\n"));
    struct Turn {
      bool next;
      int count;
      int firstId;
      const char* caption;
      const char* status;
    } turns[] = {
        {true, 200, 1251, "Deleted rows of shelf: 1000 rows to 1200", "Page 2, deleted rows 1001 to 1200 of 1200"},
        {false, 1000, 1, "Deleted rows of shelf: 0 rows to 1000", "Page 1, deleted rows 1 to 1000 of 1200"},
    };
    for (const Turn& t : turns) {
      Page(frame.get(), t.next);
      checkRows(true, t.count, t.firstId);
      QCOMPARE(frame->CaptionBar()->Text(), Q(t.caption));
      QCOMPARE(frame->StatusBar()->PageText(), Q(t.status));
    }

    // Live rows again; the choice holds for the next table too.
    deleted->trigger();
    frame->WaitUntilIdle();
    QVERIFY(!deleted->isChecked());
    checkRows(false, 300, 5);
    QCOMPARE(frame->CaptionBar()->Text(), Q("shelf[300]"));
    frame->ShowDeletedRows(true);
    frame->WaitUntilIdle();
    frame->OnCatalogueItemClick(CXHtmlTree::TVHT_ONITEMLABEL,
                                FindNode(frame->Tree(), {Q("deleted_rows"), Q("Tables"), Q("shelf")}));
    frame->WaitUntilIdle();
    checkRows(true, 1000, 1);

    // Save, with the dialog's "Also save deleted rows": shelf_deleted beside
    // shelf in the script.
    ClickAt(frame->Tree(), frame->Tree()->CheckBoxRect(FindNode(frame->Tree(), {Q("deleted_rows")})));
    QTemporaryDir out;
    m_rec.runDialog = [&](QWidget* dialog) {
      auto* save = qobject_cast<savedlgoption*>(dialog);
      if (!save) return int(QDialog::Rejected);
      save->ScriptRadio()->click();
      save->FolderEdit()->setText(out.path());
      save->DeletedRowsBox()->setChecked(true);
      save->OnOK();
      return save->result();
    };
    frame->Command(ID_SAVE)->trigger();
    frame->WaitUntilIdle();
    QFile script(out.path() + QStringLiteral("/deleted_rows.sql"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QByteArray text = script.readAll();
    QVERIFY(text.contains("INSERT INTO `shelf` (`slot`,`id`,`name`,`qty`) VALUES ('slot5',5,'item 5',5),"));
    QVERIFY(text.contains("CREATE TABLE IF NOT EXISTS `shelf_deleted` (`slot` CHAR(10)"));
    QVERIFY(text.contains("INSERT INTO `shelf_deleted` (`slot`,`id`,`name`,`qty`) VALUES (NULL,1,'item 1',1),"));

    // A new window starts with live rows: the choice is not kept.
    frame.reset();
    auto again = NewFrame();
    QVERIFY(!again->Command(ID_SHOW_DELETED)->isChecked());
    QCOMPARE(again->Session().rowSelection(), RowSelection::kLive);
  }

  // The status bar names the page and, where the files tell it, the row
  // count: MyISAM's from the start (its index file's state), InnoDB's once
  // the last page was read.
  void statusBarShowsPageAndRowCount() {
    if (qEnvironmentVariable("QM_SERVER_FIXTURE_SHARED").isEmpty()) QSKIP("QM_SERVER_FIXTURE_SHARED is not set");
    struct Case {
      const char* db;
      const char* table;
      std::vector<bool> moves;  // true: Next Records
      QStringList status;       // on the first page, then after each move
    } cases[] = {
        {"innodb_rows", "rows_2500", {true, true, false, false},
         {Q("Page 1, rows 1 to 1000"), Q("Page 2, rows 1001 to 2000"), Q("Page 3, rows 2001 to 2500 of 2500"),
          Q("Page 2, rows 1001 to 2000 of 2500"), Q("Page 1, rows 1 to 1000 of 2500")}},
        {"myisam_rows", "rows_2500_dynamic", {true, true},
         {Q("Page 1, rows 1 to 1000 of 2500"), Q("Page 2, rows 1001 to 2000 of 2500"),
          Q("Page 3, rows 2001 to 2500 of 2500")}},
        {"innodb_rows", "long_dynamic", {}, {Q("Page 1, rows 1 to 4 of 4")}},
    };
    for (const Case& c : cases) {
      auto frame = FixtureTable(Q(c.db), Q(c.table));
      QVERIFY2(frame, c.table);
      QStringList seen{frame->StatusBar()->PageText()};
      for (bool next : c.moves) {
        Page(frame.get(), next);
        seen << frame->StatusBar()->PageText();
      }
      QVERIFY2(seen == c.status, qPrintable(seen.join(QLatin1Char('|'))));
      // A structure listing is no page.
      frame->OnCatalogueItemClick(CXHtmlTree::TVHT_ONITEMLABEL,
                                  FindNode(frame->Tree(), {Q(c.db), Q("Tables"), Q(c.table), Q("Keys")}));
      frame->WaitUntilIdle();
      QVERIFY(frame->StatusBar()->PageText().isEmpty());
    }
  }

  void commandsWhileIdle() {
    auto frame = NewFrame();
    CMainFrame* f = frame.get();
    f->UpdateCommandUI();
    QVERIFY(!f->Command(ID_STOP)->isEnabled());

    f->Command(ID_SAVE)->trigger();
    QCOMPARE(m_rec.messages, QStringList{QStringLiteral("Please select folder to save the database")});

    f->Command(ID_HELP)->trigger();
    QCOMPARE(m_rec.pages.size(), 1);
    QVERIFY(m_rec.pages[0].endsWith(QStringLiteral("help/index.html")));

    m_rec.runDialog = [](QWidget* dialog) {
      if (QString::fromUtf8(dialog->metaObject()->className()) == QStringLiteral("qm::CKorvaneAboutDlg"))
        return dialog->windowTitle() == Q(kProductCaption) ? int(QDialog::Accepted) : -1;
      return int(QDialog::Rejected);  // the settings dialog: Cancel
    };
    f->Command(ID_ABOUT)->trigger();
    f->Command(ID_FILE_OPEN_DB)->trigger();
    QCOMPARE(m_rec.dialogs,
             (QStringList{QStringLiteral("qm::CKorvaneAboutDlg"), QStringLiteral("qm::CKorvaneFileSettingDlg")}));
    QVERIFY(!f->IsRunning());
    QCOMPARE(f->CaptionBar()->Text(), Q(kStartCaption));
    QCOMPARE(m_rec.messages.size(), 1);
  }

  // A label click reads the table on a worker: the click returns at once
  // with the window still taking events, the rows arrive afterwards.
  void tableReadKeepsWindowResponsive() {
    auto frame = ScannedSamples();
    QVERIFY(frame);
    CXHtmlTree* tree = frame->Tree();
    TreeItem students = FindNode(tree, {QStringLiteral("school"), QStringLiteral("Tables"), QStringLiteral("students")});
    QVERIFY(students != kNoTreeItem);
    tree->scrollToItem(tree->ItemOf(students));
    QPalette before = tree->palette();

    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    ClickAt(tree, tree->LabelRect(students));
    QVERIFY(frame->IsRunning());
    QCOMPARE(frame->Panel()->RecordList()->rowCount(), 0);
    QVERIFY(frame->Command(ID_STOP)->isEnabled());
    QTRY_VERIFY(!frame->IsRunning());
    QVERIFY(ticks > 0);

    CKorvaneListCtrl* list = frame->Panel()->RecordList();
    QCOMPARE(list->rowCount(), 5);
    QCOMPARE(list->HeadingText(1), QStringLiteral("first_name"));
    QCOMPARE(list->CellText(0, 2), QStringLiteral("Hansen"));
    QCOMPARE(frame->CaptionBar()->Text(), QStringLiteral("students[5]"));
    QVERIFY(tree->isEnabled());
    QCOMPARE(tree->palette().color(QPalette::Base), before.color(QPalette::Base));
    QVERIFY(list->isVisible());
    QVERIFY(!frame->Panel()->SqlPane()->isVisible());

    // Fewer rows than a batch: Next disables itself without a message.
    QVERIFY(frame->Panel()->NextButton()->isEnabled());
    QTest::mouseClick(frame->Panel()->NextButton(), Qt::LeftButton);
    QTRY_VERIFY(!frame->IsRunning());
    QVERIFY(!frame->Panel()->NextButton()->isEnabled());
    QCOMPARE(m_rec.messages, QStringList{Q(kScanCompleted)});
    QCOMPARE(list->rowCount(), 5);

    // A view shows its statement with both paging buttons disabled.
    TreeItem view = FindNode(tree, {QStringLiteral("school"), QStringLiteral("Views"), QStringLiteral("course_sizes")});
    tree->scrollToItem(tree->ItemOf(view));
    ClickAt(tree, tree->LabelRect(view));
    QTRY_VERIFY(!frame->IsRunning());
    QVERIFY(frame->Panel()->SqlPane()->toPlainText().contains(QStringLiteral("course_sizes")));
    QVERIFY(!frame->Panel()->NextButton()->isEnabled());
    QVERIFY(!frame->Panel()->PreviousButton()->isEnabled());
  }

  // Only a left click on the label announces the node; the icon, the check
  // box, the expander and a right click only select (or toggle).
  void labelClickVersusOtherParts() {
    CXHtmlTree tree;
    tree.resize(300, 200);
    TreeItem top = tree.InsertItem(QStringLiteral("MYSQL database"), kIconFolder, kNoTreeItem);
    TreeItem table = tree.InsertItem(QStringLiteral("customers"), kIconFolder, top);
    TreeItem keys = tree.InsertItem(QStringLiteral("Keys"), kIconKeys, table);
    tree.ExpandItem(top);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QList<TreeItem> announced;
    connect(&tree, &CXHtmlTree::catalogueItemClick, [&](int, TreeItem item) { announced << item; });

    struct Case {
      const char* part;
      QRect rect;
      Qt::MouseButton button;
      int flag;
      bool announces;
    };
    QRect row = tree.visualItemRect(tree.ItemOf(table));
    const Case cases[] = {
        {"icon", tree.IconRect(table), Qt::LeftButton, CXHtmlTree::TVHT_ONITEMICON, false},
        {"check box", tree.CheckBoxRect(table), Qt::LeftButton, CXHtmlTree::TVHT_ONITEMSTATEICON, false},
        {"expander", QRect(row.left() - tree.indentation() / 2, row.center().y(), 1, 1), Qt::LeftButton,
         CXHtmlTree::TVHT_ONITEMBUTTON, false},
        {"right of the label", QRect(row.right() - 3, row.center().y(), 1, 1), Qt::LeftButton,
         CXHtmlTree::TVHT_ONITEMRIGHT, false},
        {"label, right button", tree.LabelRect(table), Qt::RightButton, CXHtmlTree::TVHT_ONITEMLABEL, false},
        {"label", tree.LabelRect(table), Qt::LeftButton, CXHtmlTree::TVHT_ONITEMLABEL, true},
    };
    for (const Case& c : cases) {
      tree.SelectItem(top);
      announced.clear();
      int flags = 0;
      QCOMPARE(tree.HitTest(c.rect.center(), &flags), table);
      QVERIFY2(flags == c.flag, c.part);
      ClickAt(&tree, c.rect, c.button);
      QVERIFY2(announced == (c.announces ? QList<TreeItem>{table} : QList<TreeItem>{}), c.part);
      QVERIFY2(tree.GetSelectedItem() == table, c.part);
    }
    // The check-box click toggled the node and its child; the expander opened it.
    QCOMPARE(tree.ItemOf(keys)->checkState(0), Qt::Checked);
    QVERIFY(tree.ItemOf(table)->isExpanded());
  }

  void checkBoxesPropagate() {
    CXHtmlTree tree;
    tree.resize(300, 300);
    TreeItem root = tree.InsertItem(QStringLiteral("MYSQL database"), kIconFolder, kNoTreeItem);
    TreeItem tables = tree.InsertItem(QStringLiteral("Tables"), kIconFolder, root);
    TreeItem a = tree.InsertItem(QStringLiteral("a"), kIconFolder, tables);
    TreeItem aKeys = tree.InsertItem(QStringLiteral("Keys"), kIconKeys, a);
    TreeItem b = tree.InsertItem(QStringLiteral("b"), kIconFolder, tables);
    for (TreeItem item : {root, tables, a, b}) tree.ExpandItem(item);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    auto state = [&](TreeItem item) { return tree.ItemOf(item)->checkState(0); };

    // Checking a node checks every descendant.
    ClickAt(&tree, tree.CheckBoxRect(tables));
    for (TreeItem item : {root, tables, a, aKeys, b}) QCOMPARE(state(item), Qt::Checked);
    QCOMPARE(tree.GetCheckedCount(), 5);

    // Unchecking one leaf leaves its ancestors partly checked.
    ClickAt(&tree, tree.CheckBoxRect(aKeys));
    QCOMPARE(state(aKeys), Qt::Unchecked);
    QCOMPARE(state(a), Qt::Unchecked);  // its only child is unchecked
    QCOMPARE(state(tables), Qt::PartiallyChecked);
    QCOMPARE(state(root), Qt::PartiallyChecked);
    QCOMPARE(state(b), Qt::Checked);

    // The space bar toggles the selected node.
    tree.setFocus();
    tree.SelectItem(a);
    QTest::keyClick(&tree, Qt::Key_Space);
    QCOMPARE(state(aKeys), Qt::Checked);
    QCOMPARE(state(root), Qt::Checked);

    // Unchecking the top node clears everything.
    ClickAt(&tree, tree.CheckBoxRect(root));
    for (TreeItem item : {root, tables, a, aKeys, b}) QCOMPARE(state(item), Qt::Unchecked);
    QCOMPARE(tree.GetCheckedCount(), 0);
  }

  void secondInstanceRefused() {
    QTemporaryDir locks;
    CKorvaneTessalyProjApp::Options options;
    options.lockFolder = locks.path();
    options.showMainWindow = false;
    options.frame.splash = false;

    {
      CKorvaneTessalyProjApp first;
      QVERIFY(first.InitInstance(options));
      CKorvaneTessalyProjApp second;
      QVERIFY(!second.InitInstance(options));
      QVERIFY(!second.MainFrame());
      QCOMPARE(m_rec.messages, QStringList{Q(kAnotherInstance)});
      QVERIFY(first.MainFrame());
    }

    // A copy that died holding the guard does not block the next start.
    pid_t child = fork();
    if (child == 0) {
      QLockFile lock(InstanceLockPath(locks.path()));
      _exit(lock.tryLock(0) ? 0 : 1);  // ends without releasing the lock
    }
    int status = -1;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(QFile::exists(InstanceLockPath(locks.path())));
    CKorvaneTessalyProjApp after;
    QVERIFY(after.InitInstance(options));
    QCOMPARE(m_rec.messages.size(), 1);
  }

  void lookKeptAcrossRestart() {
    QSettings().remove(Q(kApplicationLookKey));
    {
      auto frame = NewFrame();
      QCOMPARE(frame->ApplicationLook(), kDefaultApplicationLook);
      QVERIFY(frame->Command(ID_VIEW_APPLOOK_OFF_2007_BLUE)->isChecked());
      QVERIFY(qGray(QApplication::palette().color(QPalette::Window).rgb()) > 128);
      frame->Command(ID_VIEW_APPLOOK_OFF_2007_BLACK)->trigger();
      QVERIFY(!frame->Command(ID_VIEW_APPLOOK_OFF_2007_BLUE)->isChecked());
    }
    auto frame = NewFrame();
    QCOMPARE(frame->ApplicationLook(), ID_VIEW_APPLOOK_OFF_2007_BLACK);
    QVERIFY(frame->Command(ID_VIEW_APPLOOK_OFF_2007_BLACK)->isChecked());
    QVERIFY(qGray(QApplication::palette().color(QPalette::Window).rgb()) < 128);
    frame->OnApplicationLook(kDefaultApplicationLook);
    QCOMPARE(QSettings().value(Q(kApplicationLookKey)).toInt(), kDefaultApplicationLook);
  }

  // The window's size, the panes' widths and the Open dialog's three
  // folders come back at the next start.
  void windowAndFoldersKeptAcrossRestart() {
    QTemporaryDir data, temp, log;
    int treeWidth = 0;
    {
      auto frame = NewFrame();
      frame->resize(900, 600);
      frame->resizeDocks({frame->FileView()}, {333}, Qt::Horizontal);
      QCoreApplication::processEvents();
      treeWidth = frame->FileView()->width();
      CKorvaneFileSettingDlg dialog;
      dialog.DatabaseEdit()->setText(data.path());
      dialog.TempEdit()->setText(temp.path());
      dialog.LogEdit()->setText(log.path());
      dialog.OnOK();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      m_rec.answer = [](const QString&) { return true; };
      QVERIFY(frame->close());
    }
    CMainFrame::Options options;
    options.splash = false;
    CMainFrame frame(options);
    frame.show();
    QCoreApplication::processEvents();
    QCOMPARE(frame.size(), QSize(900, 600));
    QCOMPARE(frame.FileView()->width(), treeWidth);
    CKorvaneFileSettingDlg dialog;
    QCOMPARE(dialog.DatabaseEdit()->text(), data.path());
    QCOMPARE(dialog.TempEdit()->text(), temp.path());
    QCOMPARE(dialog.LogEdit()->text(), log.path());
  }

  void settingsDialogChecksInOrder() {
    QTemporaryDir dir;
    QString folder = dir.path();
    QString file = dir.filePath(QStringLiteral("file"));
    QFile(file).open(QIODevice::WriteOnly);
    QString missing = dir.filePath(QStringLiteral("missing"));

    struct Case {
      QString database, temp, log;
      const char* message;  // nullptr: accepted
    };
    const Case cases[] = {
        {missing, missing, missing, kInvalidDatabasePath},
        {file, folder, folder, kInvalidDatabasePath},
        {folder, missing, missing, kInvalidTempPath},
        {folder, file, missing, kInvalidLogPath},
        {folder, file, file, nullptr},
    };
    for (const Case& c : cases) {
      m_rec.messages.clear();
      CKorvaneFileSettingDlg dialog;
      dialog.DatabaseEdit()->setText(c.database);
      dialog.TempEdit()->setText(c.temp);
      dialog.LogEdit()->setText(c.log);
      dialog.OnOK();
      if (c.message) {
        QCOMPARE(m_rec.messages, QStringList{Q(c.message)});
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(dialog.DatabaseEdit()->text(), c.database);
      } else {
        QVERIFY(m_rec.messages.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(dialog.Settings().m_strDatabasePath), folder + QLatin1Char('/'));
        QCOMPARE(QString::fromStdString(dialog.Settings().m_strLogFolder), file + QLatin1Char('/'));
      }
    }
  }

  void settingsDialogDefaultsBrowseAndKeys() {
    CKorvaneFileSettingDlg dialog;
    QVERIFY(dialog.DatabaseEdit()->text().isEmpty());
    QVERIFY(!dialog.TempEdit()->text().isEmpty());
    QVERIFY(QFileInfo(dialog.LogEdit()->text()).isDir());

    QTemporaryDir dir;
    QStringList titles;
    QString chosen = dir.path();
    Hooks().browseFolder = [&](QWidget*, const QString& title) {
      titles << title;
      return chosen;
    };
    dialog.OnBrowseDatabase();
    dialog.OnBrowseTemp();
    dialog.OnBrowseLog();
    QCOMPARE(titles, (QStringList{QStringLiteral("Select location to choose database file."),
                                  QStringLiteral("Select location for temporary path."),
                                  QStringLiteral("Select location to save Log file.")}));
    QCOMPARE(dialog.DatabaseEdit()->text(), chosen + QLatin1Char('/'));
    QCOMPARE(dialog.TempEdit()->text(), chosen + QLatin1Char('/'));
    QCOMPARE(dialog.LogEdit()->text(), chosen);
    // A log folder that does not exist, or a cancelled browser, changes nothing.
    chosen = dir.filePath(QStringLiteral("missing"));
    dialog.OnBrowseLog();
    chosen.clear();
    dialog.OnBrowseDatabase();
    QCOMPARE(dialog.LogEdit()->text(), dir.path());
    QCOMPARE(dialog.DatabaseEdit()->text(), dir.path() + QLatin1Char('/'));

    // Enter and Escape neither check nor close the dialog.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QTest::keyClick(dialog.DatabaseEdit(), key);
      QTest::keyClick(&dialog, key);
    }
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QVERIFY(m_rec.messages.isEmpty());
  }

  void saveDialogDefaultsAndModes() {
    AppValues app;
    savedlgoption dialog(app);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Save Database"));
    QCOMPARE(dialog.ServerEdit()->text(), QSysInfo::machineHostName());
    QCOMPARE(dialog.PortEdit()->text(), QStringLiteral("3306"));
    QCOMPARE(dialog.UserEdit()->text(), QStringLiteral("root"));
    QVERIFY(dialog.PasswordEdit()->text().isEmpty());
    QCOMPARE(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    QVERIFY(!dialog.ConnectionTested());
    QVERIFY(!dialog.DeletedRowsBox()->isChecked());
    // Each mode enables its own controls and disables the other's.
    auto connectionEnabled = [&](bool on) {
      for (QWidget* w : {static_cast<QWidget*>(dialog.ServerEdit()), static_cast<QWidget*>(dialog.PortEdit()),
                         static_cast<QWidget*>(dialog.UserEdit()), static_cast<QWidget*>(dialog.PasswordEdit()),
                         static_cast<QWidget*>(dialog.TestButton())})
        QCOMPARE(w->isEnabled(), on);
      QCOMPARE(dialog.FolderEdit()->isEnabled(), !on);
      QCOMPARE(dialog.BrowseButton()->isEnabled(), !on);
      QCOMPARE(dialog.DatabaseRadio()->isChecked(), on);
      QCOMPARE(dialog.ScriptRadio()->isChecked(), !on);
    };
    connectionEnabled(true);
    dialog.ScriptRadio()->click();
    connectionEnabled(false);
    dialog.DatabaseRadio()->click();
    connectionEnabled(true);
    // A cancelled folder browser empties the folder text.
    dialog.FolderEdit()->setText(QStringLiteral("/somewhere"));
    Hooks().browseFolder = [](QWidget*, const QString& title) {
      return title == QStringLiteral("Please choose a folder.") ? QString() : QStringLiteral("wrong title");
    };
    dialog.OnBrowseFolder();
    QVERIFY(dialog.FolderEdit()->text().isEmpty());
  }

  void saveDialogTestAndOk() {
    struct Case {
      const char* name;
      const char* server;
      const char* user;
      const char* port;
      bool script;
      const char* folder;
      // The connection test's answers, in order ("" = not expected to run).
      QStringList answers;
      int oks;  // OK pressed this often
      QStringList messages;
      bool accepted;
      bool stored;  // the server settings reached the application values
    } cases[] = {
        {"no server", "", "root", "3306", false, "", {}, 1, {Q("Please enter Server name."),
         Q("Test connection is unsuccessful.Saving in database cannot be done.")}, false, false},
        {"no user", "db1", "", "3306", false, "", {}, 1, {Q("Please enter user name."),
         Q("Test connection is unsuccessful.Saving in database cannot be done.")}, false, false},
        {"no port", "db1", "root", "", false, "", {}, 1, {Q("Please enter port number."),
         Q("Test connection is unsuccessful.Saving in database cannot be done.")}, false, false},
        {"test fails with an error", "db1", "root", "3307", false, "", {Q("Access denied\n")}, 1,
         {Q("Access denied\n"), Q("Test connection is unsuccessful.Saving in database cannot be done.")}, false,
         false},
        {"test succeeds: stored, the next OK closes", "db1", "root", "3307", false, "",
         {Q("Connection is successful")}, 2, {Q("Connection is successful")}, true, true},
        {"script without a folder", "db1", "root", "3306", true, "", {}, 1,
         {Q("Please select valid destination folder path.")}, false, false},
        {"script with a folder", "db1", "root", "3306", true, "/tmp/out", {}, 1, {}, true, false},
    };
    for (const Case& c : cases) {
      m_rec.messages.clear();
      AppValues app;
      savedlgoption dialog(app);
      QStringList answers = c.answers;
      int tests = 0;
      Hooks().testConnection = [&](const ServerSettings& s, bool* ok) {
        ++tests;
        // The typed texts, as typed.
        if (s.host != c.server || s.port != c.port || s.user != c.user || s.password != "secret") {
          *ok = false;
          return std::string("wrong settings\n");
        }
        std::string answer = answers.isEmpty() ? std::string("unexpected\n") : answers.takeFirst().toStdString();
        *ok = answer == "Connection is successful";
        return answer;
      };
      dialog.ServerEdit()->setText(Q(c.server));
      dialog.UserEdit()->setText(Q(c.user));
      dialog.PortEdit()->setText(Q(c.port));
      dialog.PasswordEdit()->setText(QStringLiteral("secret"));
      if (c.script) {
        dialog.ScriptRadio()->click();
        dialog.FolderEdit()->setText(Q(c.folder));
      }
      for (int i = 0; i < c.oks; ++i) dialog.OnOK();
      QVERIFY2(m_rec.messages == c.messages, c.name);
      QVERIFY2(answers.isEmpty(), c.name);
      QVERIFY2(tests == c.answers.size(), c.name);
      QVERIFY2((dialog.result() == QDialog::Accepted) == c.accepted, c.name);
      QVERIFY2(app.m_bSaveInDatabase == c.stored, c.name);
      QVERIFY2(app.m_bSaveAsScript == c.script, c.name);
      if (c.stored) {
        QCOMPARE(app.m_strDbServer, std::string(c.server));
        QCOMPARE(app.m_strDbPort, std::string(c.port));
        QCOMPARE(app.m_strDbUser, std::string(c.user));
        QCOMPARE(app.m_strDbPassword, std::string("secret"));
      }
      if (c.script && c.accepted) QCOMPARE(app.m_strSaveFolder, std::string(c.folder));
    }
  }

  void saveDialogTestedOnceKeepsEditsAndFailuresReset() {
    AppValues app;
    savedlgoption dialog(app);
    int tests = 0;
    std::string answer = "Connection is successful";
    Hooks().testConnection = [&](const ServerSettings&, bool* ok) {
      ++tests;
      *ok = answer == "Connection is successful";
      return answer;
    };
    dialog.OnTestConnection();
    QVERIFY(dialog.ConnectionTested());
    // An error text keeps the earlier success; "Connection is Failed" clears it.
    answer = "Can't connect to server on 'db1' (115)\n";
    dialog.OnTestConnection();
    QVERIFY(dialog.ConnectionTested());
    // Edits after a successful test are saved without another test.
    dialog.ServerEdit()->setText(QStringLiteral("db2"));
    dialog.OnOK();
    QCOMPARE(tests, 2);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(app.m_strDbServer, std::string("db2"));
    answer = "Connection is Failed";
    dialog.OnTestConnection();
    QVERIFY(!dialog.ConnectionTested());
  }

  // Save with a checked database: the dialog, then the export of everything
  // in it on the frame's worker, its lines in the output pane.
  void saveExportsTheCheckedDatabaseAsScript() {
    auto frame = ScannedSamples();
    QVERIFY(frame);
    CXHtmlTree* tree = frame->Tree();
    TreeItem school = FindNode(tree, {QStringLiteral("school")});
    QVERIFY(school != kNoTreeItem);
    ClickAt(tree, tree->CheckBoxRect(school));
    QTemporaryDir out;
    m_rec.runDialog = [&](QWidget* dialog) {
      auto* save = qobject_cast<savedlgoption*>(dialog);
      if (!save) return int(QDialog::Rejected);
      save->ScriptRadio()->click();
      save->FolderEdit()->setText(out.path());
      save->OnOK();
      return save->result();
    };
    frame->Command(ID_SAVE)->trigger();
    QCOMPARE(m_rec.dialogs, QStringList{QStringLiteral("qm::savedlgoption")});
    frame->WaitUntilIdle();
    QFile script(out.path() + QStringLiteral("/school.sql"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    QByteArray text = script.readAll();
    QVERIFY(text.contains("CREATE TABLE IF NOT EXISTS `students`"));
    QVERIFY(text.contains("INSERT INTO `students`"));
    QVERIFY(text.contains("CREATE"));  // the view comes after the tables
    QVERIFY(!QFile::exists(out.path() + QStringLiteral("/shop.sql")));  // shop was not checked
    QStringList lines;
    for (int i = 0; i < frame->OutputWnd()->List()->rowCount(); ++i)
      lines << frame->OutputWnd()->List()->CellText(i, 0);
    QVERIFY2(lines.join(QLatin1Char('\n')).contains(QStringLiteral("students")), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY(!frame->IsRunning());
  }

  void closeRequest() {
    auto frame = ScannedSamples();
    QVERIFY(frame);
    m_rec.messages.clear();
    m_rec.answer = [](const QString&) { return false; };
    QVERIFY(!frame->close());
    QCOMPARE(m_rec.questions.last(), Q(kAskClose));
    QVERIFY(frame->isVisible());

    m_rec.answer = [](const QString&) { return true; };
    std::string log = frame->Session().m_log.FileName();
    QVERIFY(frame->close());
    QVERIFY(!frame->isVisible());
    QCOMPARE(m_rec.messages, QStringList{Q(kLogPathPrefix) + QString::fromStdString(log)});

    // No run, no log: no log-path message.
    m_rec.messages.clear();
    auto fresh = NewFrame();
    QVERIFY(fresh->close());
    QVERIFY(m_rec.messages.isEmpty());
  }
};

}  // namespace qm

QTEST_MAIN(qm::ShellTest)
#include "shell_test.moc"
