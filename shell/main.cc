// quarrimend: the desktop program.
//
// Options for automation (the screenshot script uses them; a user starts the
// program without options):
//   --open DATADIR        start a run on DATADIR at once (temporary and log
//                         folders: the system's temporary folder); message
//                         boxes are written to standard output instead
//   --select DB/TABLE     after the scan, click that table's label
//   --screenshot FILE     then save the window as a PNG image and quit
//   --look ID             use application look ID (210-218)
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "run/messages.h"
#include "run/run_settings.h"
#include "shell/korvane_app.h"
#include "shell/shell_hooks.h"
#include "shell/xhtml_tree.h"

namespace {

struct Automation {
  QString open, select, screenshot;
  int look = 0;
};

bool ParseArguments(const QStringList& args, Automation* a) {
  for (int i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (i + 1 >= args.size()) return false;
    const QString& value = args[++i];
    if (arg == QLatin1String("--open")) {
      a->open = value;
    } else if (arg == QLatin1String("--select")) {
      a->select = value;
    } else if (arg == QLatin1String("--screenshot")) {
      a->screenshot = value;
    } else if (arg == QLatin1String("--look")) {
      a->look = value.toInt();
    } else {
      return false;
    }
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

void Automate(qm::CMainFrame* frame, const Automation& a) {
  qm::Hooks().message = [](QWidget*, const QString& text, qm::MessageIcon) {
    std::printf("message: %s\n", text.toUtf8().constData());
  };
  qm::Hooks().askYesNo = [](QWidget*, const QString& text) {
    std::printf("question (No): %s\n", text.toUtf8().constData());
    return false;
  };
  qm::RunSettings settings;
  std::string temp = QDir::tempPath().toStdString();
  std::string why = qm::CheckRunSettings(a.open.toStdString(), temp, temp, &settings);
  if (!why.empty() || !frame->StartRun(settings)) {
    std::fprintf(stderr, "quarrimend: cannot open %s %s\n", a.open.toUtf8().constData(), why.c_str());
    QApplication::exit(1);
    return;
  }
  frame->WaitUntilIdle();
  if (!a.select.isEmpty()) {
    qm::TreeItem table = FindTable(frame->Tree(), a.select);
    if (table == qm::kNoTreeItem) {
      std::fprintf(stderr, "quarrimend: no table %s\n", a.select.toUtf8().constData());
      QApplication::exit(1);
      return;
    }
    frame->Tree()->SelectItem(table);
    frame->OnCatalogueItemClick(qm::CXHtmlTree::TVHT_ONITEMLABEL, table);
    frame->WaitUntilIdle();
  }
  if (!a.screenshot.isEmpty()) {
    // Let the last layout and paint settle before the window is grabbed.
    QTimer::singleShot(500, frame, [frame, a] {
      bool saved = frame->grab().save(a.screenshot, "PNG");
      QApplication::exit(saved ? 0 : 1);
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qm::CKorvaneTessalyProjApp::SelectSettingsStore();
  Automation automation;
  if (!ParseArguments(QCoreApplication::arguments(), &automation)) {
    std::fprintf(stderr, "usage: quarrimend [--open DATADIR [--select DB/TABLE] [--screenshot FILE]] [--look ID]\n");
    return 2;
  }
  bool automated = !automation.open.isEmpty();

  qm::CKorvaneTessalyProjApp theApp;
  qm::CKorvaneTessalyProjApp::Options options;
  options.frame.splash = !automated;
  if (automated) {
    // An automated run may go beside a running copy: it keeps its own lock.
    options.lockFolder = QDir::temp().filePath(QStringLiteral("quarrimend-automation-%1").arg(app.applicationPid()));
  }
  if (!theApp.InitInstance(options)) return 1;
  qm::CMainFrame* frame = theApp.MainFrame();
  if (automation.look) frame->OnApplicationLook(automation.look);
  if (automated) {
    // Without a window manager (Xvfb) nothing maximises the window.
    if (QScreen* screen = QGuiApplication::primaryScreen()) frame->setGeometry(screen->availableGeometry());
  }
  if (automated) QTimer::singleShot(300, frame, [frame, automation] { Automate(frame, automation); });
  return app.exec();
}
