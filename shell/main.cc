// quarrimend: the desktop program.
//
// Options for automation (the screenshot script uses them; a user starts the
// program without options). They run in the order given, each after the
// work of the one before has ended, so a script can drive a whole session:
//   --open DATADIR        an Open of DATADIR, the dialog answered with it and
//                         the defaults (temporary and log folders: the
//                         system's temporary folder); may be given more than
//                         once
//   --select DB/TABLE     a click on that table's label
//   --next, --previous    "Next Records", "Previous Records"
//   --deleted, --live     "Show Deleted Rows" checked (the deleted rows of
//                         the table on show and of the next --select) or
//                         unchecked (live rows again)
//   --save-page FILE      writes the rows on show as tab-separated text with
//                         a heading line (as `quarrimend-cli rows` prints
//                         the page)
//   --filter TEXT         types TEXT into the record list's filter box
//   --view-value ROW/COLUMN  opens the value viewer on a cell of the list
//                         (ROW counts from 1 in the order read, COLUMN is
//                         its heading)
//   --look ID             use application look ID (210-218)
//   --screenshot FILE     saves the window (the screen, when the value
//                         viewer is open) as a PNG image and quits
//   --quit                closes the program without asking
// With any of them, message boxes and questions are written to standard
// output (questions answered No) instead of shown.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "run/messages.h"
#include "run/run_settings.h"
#include "shell/korvane_app.h"
#include "shell/korvane_list_ctrl.h"
#include "shell/korvane_static.h"
#include "shell/shell_hooks.h"
#include "shell/value_viewer.h"
#include "shell/xhtml_tree.h"

namespace {

struct Step {
  enum Kind { kOpen, kSelect, kNext, kPrevious, kDeleted, kLive, kSavePage, kFilter, kViewValue, kLook, kScreenshot, kQuit } kind;
  QString value;
};

bool ParseArguments(const QStringList& args, std::vector<Step>* steps) {
  static const struct {
    const char* name;
    Step::Kind kind;
    bool takesValue;
  } kOptions[] = {
      {"--open", Step::kOpen, true},           {"--select", Step::kSelect, true},
      {"--next", Step::kNext, false},          {"--previous", Step::kPrevious, false},
      {"--deleted", Step::kDeleted, false},    {"--live", Step::kLive, false},
      {"--save-page", Step::kSavePage, true},  {"--filter", Step::kFilter, true},
      {"--view-value", Step::kViewValue, true}, {"--look", Step::kLook, true},
      {"--screenshot", Step::kScreenshot, true}, {"--quit", Step::kQuit, false},
  };
  for (int i = 1; i < args.size(); ++i) {
    const auto* option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                      [&](const auto& o) { return args[i] == QLatin1String(o.name); });
    if (option == std::end(kOptions)) return false;
    Step step{option->kind, QString()};
    if (option->takesValue) {
      if (i + 1 >= args.size()) return false;
      step.value = args[++i];
    }
    steps->push_back(step);
  }
  return true;
}

// The node under parent labelled label, or none.
qm::TreeItem FindChild(qm::CXHtmlTree* tree, qm::TreeItem parent, const QString& label) {
  QTreeWidgetItem* p = tree->ItemOf(parent);
  if (!p) return qm::kNoTreeItem;
  for (int i = 0; i < p->childCount(); ++i) {
    if (p->child(i)->text(0) == label) return tree->HandleOf(p->child(i));
  }
  return qm::kNoTreeItem;
}

// MYSQL database / data folder / DB / Tables / TABLE.
qm::TreeItem FindTable(qm::CXHtmlTree* tree, const QString& path) {
  QStringList parts = path.split(QLatin1Char('/'));
  if (parts.size() != 2 || tree->topLevelItemCount() == 0) return qm::kNoTreeItem;
  QTreeWidgetItem* root = tree->topLevelItem(0);
  if (root->childCount() == 0) return qm::kNoTreeItem;
  qm::TreeItem data = tree->HandleOf(root->child(0));
  qm::TreeItem database = FindChild(tree, data, parts[0]);
  qm::TreeItem tables = FindChild(tree, database, QStringLiteral("Tables"));
  return FindChild(tree, tables, parts[1]);
}

void Fail(const QString& why) {
  std::fprintf(stderr, "quarrimend: %s\n", why.toUtf8().constData());
  QApplication::exit(1);
}

// Runs one step; false when the session cannot go on (the program then
// ends with status 1).
bool RunStep(qm::CMainFrame* frame, const Step& step) {
  switch (step.kind) {
    case Step::kOpen: {
      qm::RunSettings settings;
      std::string temp = QDir::tempPath().toStdString();
      std::string why = qm::CheckRunSettings(step.value.toStdString(), temp, temp, &settings);
      if (!why.empty() || !frame->StartRun(settings)) {
        Fail(QStringLiteral("cannot open %1 %2").arg(step.value, QString::fromStdString(why)));
        return false;
      }
      break;
    }
    case Step::kSelect: {
      qm::TreeItem table = FindTable(frame->Tree(), step.value);
      if (table == qm::kNoTreeItem) {
        Fail(QStringLiteral("no table %1").arg(step.value));
        return false;
      }
      frame->Tree()->SelectItem(table);
      frame->OnCatalogueItemClick(qm::CXHtmlTree::TVHT_ONITEMLABEL, table);
      break;
    }
    case Step::kNext:
      frame->OnNextRecords();
      break;
    case Step::kPrevious:
      frame->OnPreviousRecords();
      break;
    case Step::kDeleted:
    case Step::kLive:
      frame->ShowDeletedRows(step.kind == Step::kDeleted);
      break;
    case Step::kSavePage: {
      QFile file(step.value);
      std::string text = frame->Panel()->RecordList()->RowsAsTsv();
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
          file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        Fail(QStringLiteral("cannot write %1").arg(step.value));
        return false;
      }
      break;
    }
    case Step::kFilter:
      frame->Panel()->FilterBox()->setText(step.value);
      break;
    case Step::kViewValue: {
      qm::CKorvaneListCtrl* list = frame->Panel()->RecordList();
      const qsizetype slash = step.value.indexOf(QLatin1Char('/'));
      const int row = step.value.left(slash).toInt() - 1;
      int column = -1;
      for (int k = 0; k < list->columnCount(); ++k)
        if (list->HeadingText(k) == step.value.mid(slash + 1)) column = k;
      if (slash < 0 || row < 0 || row >= list->rowCount() || column < 0) {
        Fail(QStringLiteral("no cell %1").arg(step.value));
        return false;
      }
      frame->OnViewValue(row, column);
      // Below the first rows, so that a screenshot shows both.
      qm::CValueViewer* viewer = frame->ValueViewer();
      const QRect area = list->geometry();
      const QPoint at = frame->Panel()->mapToGlobal(area.topLeft());
      viewer->setGeometry(at.x() + 40, at.y() + area.height() / 2 - 40, std::min(area.width() - 80, 640),
                          area.height() / 2);
      break;
    }
    case Step::kLook:
      frame->OnApplicationLook(step.value.toInt());
      break;
    case Step::kScreenshot: {
      // Let the last layout and paint settle before the window is grabbed.
      QEventLoop settle;
      QTimer::singleShot(500, &settle, &QEventLoop::quit);
      settle.exec();
      // Without a window manager the screen holds just the program's
      // windows: grabbing it shows the value viewer above the main window.
      qm::CValueViewer* viewer = frame->ValueViewer();
      QScreen* screen = QGuiApplication::primaryScreen();
      QPixmap image = viewer->isVisible() && screen ? screen->grabWindow(0) : frame->grab();
      bool saved = image.save(step.value, "PNG");
      QApplication::exit(saved ? 0 : 1);
      return false;
    }
    case Step::kQuit:
      frame->CloseWithoutAsking();
      QApplication::exit(0);
      return false;
  }
  frame->WaitUntilIdle();
  return true;
}

void Automate(qm::CMainFrame* frame, const std::vector<Step>& steps) {
  qm::Hooks().message = [](QWidget*, const QString& text, qm::MessageIcon) {
    std::printf("message: %s\n", text.toUtf8().constData());
    std::fflush(stdout);
  };
  qm::Hooks().askYesNo = [](QWidget*, const QString& text) {
    std::printf("question (No): %s\n", text.toUtf8().constData());
    std::fflush(stdout);
    return false;
  };
  for (const Step& step : steps)
    if (!RunStep(frame, step)) return;
  // The session goes on with the user: the real dialogs again.
  qm::ResetHooks();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qm::CKorvaneTessalyProjApp::SelectSettingsStore();
  std::vector<Step> steps;
  if (!ParseArguments(QCoreApplication::arguments(), &steps)) {
    std::fprintf(stderr,
                 "usage: quarrimend [--open DATADIR]... [--select DB/TABLE] [--next] [--previous]\n"
                 "                  [--deleted] [--live]\n"
                 "                  [--save-page FILE] [--filter TEXT] [--view-value ROW/COLUMN]\n"
                 "                  [--look ID] [--screenshot FILE] [--quit]\n"
                 "       (options run in the order given)\n");
    return 2;
  }
  bool automated = !steps.empty();

  qm::CKorvaneTessalyProjApp theApp;
  qm::CKorvaneTessalyProjApp::Options options;
  options.frame.splash = !automated;
  if (automated) {
    // An automated run may go beside a running copy: it keeps its own lock.
    options.lockFolder = QDir::temp().filePath(QStringLiteral("quarrimend-automation-%1").arg(app.applicationPid()));
  }
  if (!theApp.InitInstance(options)) return 1;
  qm::CMainFrame* frame = theApp.MainFrame();
  if (automated) {
    // Without a window manager (Xvfb) nothing maximises the window.
    if (QScreen* screen = QGuiApplication::primaryScreen()) frame->setGeometry(screen->availableGeometry());
    QTimer::singleShot(300, frame, [frame, steps] { Automate(frame, steps); });
  }
  return app.exec();
}
