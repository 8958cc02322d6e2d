// The desktop program's windows, offscreen: the command guards while work
// runs and while idle, Stop enabled exactly while running, the catalogue
// tree's clicks and check boxes, the single-instance guard, the stored look,
// the settings dialog's checks and the close request. Every message box and
// dialog goes through the hooks, which record and answer them.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <sys/wait.h>
#include <unistd.h>

#include "run/messages.h"
#include "shell/application_look.h"
#include "shell/command_ids.h"
#include "shell/dialogs.h"
#include "shell/korvane_app.h"
#include "shell/korvane_list_ctrl.h"
#include "shell/korvane_static.h"
#include "shell/main_frame.h"
#include "shell/panes.h"
#include "shell/shell_hooks.h"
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

 private slots:
  void initTestCase() {
    QCoreApplication::setOrganizationName(QStringLiteral("QuarrimendTest"));
    QCoreApplication::setApplicationName(QStringLiteral("QuarrimendShellTest"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
  }

  void init() {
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
    QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("first_name"));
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
