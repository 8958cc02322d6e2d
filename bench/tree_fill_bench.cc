// The scan-to-tree time of the desktop program: opens a data folder in a
// main frame (offscreen), waits until the scan has ended and the tree holds
// every node, and prints the time, the catalogue's size and the longest
// time the window's thread went without taking events (how responsive the
// window stayed while the tree filled).
//
//   QT_QPA_PLATFORM=offscreen build/bench/tree_fill_bench DATADIR
//
// bench/make_many_tables.sh makes folders of 1,000 ... 100,000 tables.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "run/run_settings.h"
#include "shell/main_frame.h"
#include "shell/shell_hooks.h"
#include "shell/xhtml_tree.h"

namespace {

// Every node below item, item included.
int CountNodes(QTreeWidgetItem* item) {
  int n = 1;
  for (int i = 0; i < item->childCount(); ++i) n += CountNodes(item->child(i));
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tree_fill_bench DATADIR\n");
    return 2;
  }
  QCoreApplication::setOrganizationName(QStringLiteral("QuarrimendBench"));
  qm::Hooks().message = [](QWidget*, const QString&, qm::MessageIcon) {};
  qm::Hooks().askYesNo = [](QWidget*, const QString&) { return false; };

  qm::CMainFrame::Options options;
  options.splash = false;
  qm::CMainFrame frame(options);
  frame.resize(1200, 700);
  frame.show();
  QCoreApplication::processEvents();

  qm::RunSettings settings;
  std::string temp = QDir::tempPath().toStdString();
  std::string why = qm::CheckRunSettings(argv[1], temp, temp, &settings);
  if (!why.empty()) {
    std::fprintf(stderr, "tree_fill_bench: %s\n", why.c_str());
    return 1;
  }

  // The longest stretch between two turns of the event loop.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, sinceTick.elapsed());
    sinceTick.restart();
  });

  QElapsedTimer clock;
  clock.start();
  sinceTick.start();
  ticker.start(0);
  if (!frame.StartRun(settings)) return 1;
  frame.WaitUntilIdle();
  qint64 done = clock.elapsed();
  ticker.stop();
  // Painting the expanded tree once is part of showing it.
  frame.Tree()->viewport()->repaint();
  qint64 painted = clock.elapsed();

  int nodes = frame.Tree()->topLevelItemCount() ? CountNodes(frame.Tree()->topLevelItem(0)) : 0;
  std::printf("%s: %zu tables, %d tree nodes; scan and tree %lld ms, painted %lld ms; longest event-loop gap %lld ms\n",
              argv[1], frame.Session().m_catalogue.m_tables.size(), nodes, static_cast<long long>(done),
              static_cast<long long>(painted), static_cast<long long>(longestGap));
  return 0;
}
