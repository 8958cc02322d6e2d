// RecoverySession: what one window of the program holds and does, without
// the window: the run settings, the log, the running flag, the catalogue,
// the system tablespace of the run and the table on show; the Open command,
// the scan on its worker thread, the selection driver, paging, Stop and the
// close request. The desktop program drives it through an IDisplay.
#ifndef QUARRIMEND_RUN_RECOVERY_SESSION_H_
#define QUARRIMEND_RUN_RECOVERY_SESSION_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/app_values.h"
#include "engine/damage.h"
#include "engine/text.h"
#include "innodb/system_tablespace.h"
#include "definitions/create_statement.h"
#include "preview/ordered_rows.h"
#include "preview/record_paging.h"
#include "preview/table_reader.h"
#include "run/catalogue.h"
#include "run/display.h"
#include "run/run_log.h"
#include "run/run_settings.h"

namespace qm {

// The rows of the structure listing of a table ("Keys"): per column its
// name, SQL type text, size, "True"/"False" for nulls allowed, and key name.
std::vector<std::vector<std::string>> StructureListing(const TableDefinition& def,
                                                       const CollationTable& collations);
extern const char* const kStructureHeadings[5];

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

  // The selection driver: a click on a node's label. Returns 1 when handled,
  // 0 when refused because a process runs.
  int OnCatalogueItemClick(TreeItem item);

  // "Next Records" and "Previous Records": 1 when the move ran to its end, 0
  // when it stopped at a message.
  int OnNextRecords();
  int OnPreviousRecords();

  // The Stop command: while a run is in progress, asks for confirmation and
  // then asks the worker to stop. The running state ends when the worker has
  // returned.
  void OnStop();
  // The close request: false when the window must stay open; true after the
  // user confirmed, the data files and the log are closed.
  bool OnCloseRequest();
  // The end of the session without a question: waits for the scan worker,
  // closes the data files and the log.
  void CloseRun();

  // Adds a line to the output pane at m_nOutputLine (then incremented).
  void AddOutputLine(const std::string& text);
  // Adds a line to the output pane and appends it plus CR LF to the log.
  void Report(const std::string& text);

  // Work of the window's own (an export) under the running flag, so that
  // every guard holds and Stop applies: false, with the refusal shown, while
  // a process runs. The stop request is cleared at the start.
  bool BeginWork();
  void EndWork();
  const std::atomic<bool>* StopRequest() const { return &m_bStopRequested; }

  // How values kept on BLOB pages are read by the next selections.
  void SetExternalValues(ExternalValues externals) { m_externalValues = externals; }
  // Whether the next selections show a table's live rows (the default) or
  // the deleted rows still in its files.
  void SetRowSelection(RowSelection selection) { m_reader.SetRowSelection(selection); }
  RowSelection rowSelection() const { return m_reader.rowSelection(); }
  // Whether the next selections read InnoDB rows by a page scan.
  void SetPageScan(bool scan) { m_reader.SetPageScan(scan); }

  bool IsRunning() const { return m_nRunning.load() != 0; }
  // The catalogue node a tree item shows; kNoNode for an item of no scan.
  NodeId NodeOfItem(TreeItem item) const;
  // The tree item that shows a catalogue node; kNoTreeItem when none does.
  TreeItem ItemOfNode(NodeId node) const;

  // Table definitions from CREATE TABLE statements the user supplied: a
  // table they name is read through its statement's definition, whatever
  // its files hold.
  void SetSuppliedDefinitions(std::vector<StatementTable> tables) { m_supplied = std::move(tables); }
  // The statement of table entry i among the supplied ones, or null.
  const StatementTable* SuppliedDefinition(size_t tableIndex) const;
  // Adds table storedName (as file names store it) of the database shown by
  // databaseNode to the catalogue and the tree, marked as without .frm:
  // for a table the scan did not list whose definition is supplied. Returns
  // its node (kNoNode for a node of no database).
  NodeId AddSuppliedTable(NodeId databaseNode, const std::string& storedName);

  const RecordPager& pager() const { return m_pager; }
  // Every row of the table on show, from its first, handed to consume
  // batch by batch in order (on the calling thread); large tables are read
  // in ranges on several threads. What the readers pass over joins
  // damage(). False when consume stopped it.
  // rowText, when set, turns the rows into text on the reading threads.
  bool ReadAllRows(const RowTextFn& rowText, const std::function<bool(const RowBatch&, const RowTexts&)>& consume);
  const CTableReader& table() const { return m_reader; }
  const SystemTablespace& systemTablespace() const { return m_system; }
  // What the readers passed over in the table on show.
  const DamageReport& damage() const { return m_damage; }

  // The page on show, row by row as the record list shows it (rows the
  // readers left empty are not shown). Only between two pieces of work:
  // the page belongs to the worker while one runs.
  bool ShowsTableRows() const { return m_showsTableRows; }
  size_t ShownRowCount() const { return m_shownRows.size(); }
  // The values of shown row listRow as the page was read (a value kept on
  // BLOB pages as a kExternal value); null past the last row.
  const ValueRow* ShownRow(size_t listRow) const;
  // The shown rows listRows (in that order; an empty row for a number past
  // the last), each value in full: when one of them has a value kept on
  // BLOB pages, the page's batch is read again from where it starts, with
  // such values read from their page chains. What that read passes over
  // joins damage(), is reported like the page's own damage, and its
  // summary goes to *problem (empty when none).
  std::vector<ValueRow> ShownRowsInFull(const std::vector<size_t>& listRows, std::string* problem);
  // The name of the table on show as it was created (its file name
  // decoded); empty when no table's rows are on show.
  const std::string& ShownTableName() const { return m_shownTableName; }
  // "Page 2, rows 1001 to 2000 of 2500": the page on show and, where known,
  // the table's row count: the count its files keep where they keep one
  // (MyISAM), else the rows read once the last page was reached. Empty
  // when no table's rows are on show.
  std::string PageStatus() const;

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

 private:
  void ResetCatalogue();
  // Shows the catalogue nodes from first (a node id) to the last one.
  void ShowNodes(NodeId first);
  void ShowStructureListing(const CatalogueNode& keys);
  void ReadTable(size_t tableIndex, const std::string& label);
  void ShowBatch();
  // Reports the damage met since the last report: a line in the output
  // pane and the log, and the details in the log.
  void ReportDamage(const std::string& label);
  void ApplyPageMove(const PageMove& move);
  // "Deleted rows of " while the deleted rows are read, before the label
  // of the table in captions; empty for live rows.
  std::string ShownRowsCaption() const;
  bool StopRequested() const { return m_bStopRequested.load(); }

  SystemTablespace m_system;
  CTableReader m_reader;
  RecordPager m_pager;
  DamageReport m_damage;
  size_t m_damageReported = 0;
  std::string m_shownLabel;
  std::string m_shownTableName;
  bool m_showsTableRows = false;
  // Per row the record list shows, its place in the pager's batch.
  std::vector<size_t> m_shownRows;
  // The rows counted up to the table's end, once the last page was read;
  // -1 before.
  int64_t m_rowsCounted = -1;
  void ForgetShownRows();
  // Notes the row count when the page on show is the table's last.
  void NoteRowsCounted();
  TableFiles m_shownFiles;  // of the table whose rows are on show
  std::vector<StatementTable> m_supplied;
  ExternalValues m_externalValues = ExternalValues::kPlaceholder;
  // The tree items of the catalogue's nodes, both ways.
  std::unordered_map<TreeItem, NodeId> m_itemNodes;
  std::vector<TreeItem> m_nodeItems;
  // Columns the record list shows (removed by the next selection).
  size_t m_listColumns = 0;
  TreeItem m_lastClicked = kNoTreeItem;
  std::thread m_worker;
};

}  // namespace qm

#endif  // QUARRIMEND_RUN_RECOVERY_SESSION_H_
