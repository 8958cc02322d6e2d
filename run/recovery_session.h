// RecoverySession: what one window of the program holds and does, without
// the window: the run settings, the log, the running flag, the catalogue and
// the engine object; the Open command, the scan on its worker thread, the
// selection driver, Stop and the close request. The desktop program and the
// command-line tool both drive it through an IDisplay.
#ifndef QUARRIMEND_RUN_RECOVERY_SESSION_H_
#define QUARRIMEND_RUN_RECOVERY_SESSION_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "engine/app_values.h"
#include "engine/table_reader.h"
#include "engine/text.h"
#include "preview/record_paging.h"
#include "run/catalogue.h"
#include "run/display.h"
#include "run/run_log.h"
#include "run/run_settings.h"

namespace qm {

class RecoverySession {
 public:
  explicit RecoverySession(IDisplay& display);
  ~RecoverySession();
  RecoverySession(const RecoverySession&) = delete;
  RecoverySession& operator=(const RecoverySession&) = delete;

  // The Open command once the settings dialog closed with OK: sets the
  // running flag, clears the window, opens the run's log and starts the scan
  // worker. Refuses (false) while a run is in progress, and when the log file
  // cannot be created (the running flag is then cleared again).
  bool StartRun(const RunSettings& settings, const LocalTime& now = CurrentLocalTime());
  // Waits until the scan worker has returned.
  void WaitForScan();

  // The worker's procedure; returns 1.
  int ScanThreadProc();
  void FindDatabaseFolders(const std::string& pattern);
  void ScanDatabaseFolder(const std::string& folder, TreeItem tablesNode, TreeItem databaseNode,
                          size_t databaseIndex);
  void ResetCatalogue();

  // The selection driver: a click on a node's label. Returns 1 when handled,
  // 0 when refused because a process runs.
  int OnCatalogueItemClick(TreeItem item);

  // "Next Records" and "Previous Records": 1 when the move ran to its end, 0
  // when it stopped at a message.
  int OnNextRecords() { return m_pager.OnNextRecords(); }
  int OnPreviousRecords() { return m_pager.OnPreviousRecords(); }

  // The Stop command: while a run is in progress, asks for confirmation and
  // then asks the worker to stop. The running state ends when the worker has
  // returned.
  void OnStop();
  // The close request: false when the window must stay open; true after the
  // user confirmed, the data files and the log are closed.
  bool OnCloseRequest();

  // Adds a line to the output pane at m_nOutputLine (then incremented).
  void AddOutputLine(const std::string& text);
  // Adds a line to the output pane and appends it plus CR LF to the log.
  void Report(const std::string& text);

  bool IsRunning() const { return m_nRunning.load() != 0; }
  // The table-file base path (no extension) and dictionary name of table entry i.
  std::string TableBasePath(size_t i) const;
  std::string TableDictionaryName(size_t i) const;

  IDisplay& m_display;
  AppValues m_app;
  // Where the collation table was loaded from; empty when it was not found.
  std::string m_strCollationFile;
  RunSettings m_settings;
  RunLog m_log;
  std::atomic<int> m_nRunning{0};
  std::atomic<bool> m_bStopRequested{false};
  int m_nOutputLine = 0;
  Catalogue m_catalogue;
  CTableReader m_reader;
  RecordPager m_pager;
  TreeItem m_lastClicked = kNoTreeItem;

 private:
  void ShowStructureListing(TreeItem item);
  void ReadTable(size_t tableIndex, const std::string& label);
  void ReadInnoDbRows(const std::string& base, const std::string& dictionaryName);
  void ListRenderedRows(const std::string& label);
  bool StopRequested() const { return m_bStopRequested.load(); }

  std::thread m_worker;
};

}  // namespace qm

#endif  // QUARRIMEND_RUN_RECOVERY_SESSION_H_
