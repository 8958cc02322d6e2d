/*
 * Drives one recovery window through an IDisplay. StartRun opens the log and starts a worker
 * thread that runs ScanThreadProc: it rebuilds the catalogue of databases, tables, views and
 * triggers, shows its nodes in batches, and then loads the system tablespace to list
 * dictionary-only tables. A click on a tree node runs synchronously on the calling thread: it
 * shows a structure listing, a script, or a table's rows, which are paged through RecordPager. The
 * atomic m_nRunning flag guards every entry point, and each piece of work sets it at its start and
 * clears it at its end. m_bStopRequested is polled by the scan and cleared by BeginWork, and
 * damage events gather in m_damage and are reported only once each.
 */
#include "run/recovery_session.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "definitions/file_name.h"
#include "definitions/sql_type_name.h"
#include "definitions/trigger_script.h"
#include "definitions/view_script.h"
#include "engine/folder.h"
#include "run/messages.h"
#include "values/value_text.h"

namespace qm {

namespace {

// Label of the tree's top node; the data-folder node hangs under it.
constexpr char kRootLabel[] = "MYSQL database";
// Nodes handed to the display in one call while the tree fills: small
// enough that the window takes events between two batches.
constexpr NodeId kTreeBatchNodes = 2000;

}  // namespace

// Order matches the cells StructureListing builds per column.
const char* const kStructureHeadings[5] = {"Column Name", "Data Type", "size", "Allow Nulls", "Key Name"};

// One row per column in definition order: name, SQL type text, length in decimal, "True"/"False"
// for nullable, then the key name.
std::vector<std::vector<std::string>> StructureListing(const TableDefinition& def,
                                                       const CollationTable& collations) {
  std::vector<std::vector<std::string>> rows;
  for (const COLUMNDEF& c : def.m_columns) {
    // A column that is both primary and unique shows "Primary Key"; a column with neither key gets
    // an empty cell.
    std::string key = c.primary ? "Primary Key" : c.unique ? "Unique Key" : "";
    rows.push_back({c.name, GetSqlTypeName(c, def.m_tableCharset, collations), std::to_string(c.length),
                    c.nullable ? "True" : "False", key});
  }
  return rows;
}

// m_reader is given m_app's collation table, so m_app must be declared before m_reader, which the
// header's member order ensures.
RecoverySession::RecoverySession(IDisplay& display) : m_display(display), m_reader(m_app.m_collations) {
  m_strCollationFile = m_app.m_collations.LoadFromKnownPlaces();
}

// A std::thread destroyed while still joinable calls std::terminate, and the worker uses this
// object's members, so the destructor joins it first.
RecoverySession::~RecoverySession() { WaitForScan(); }

void RecoverySession::AddOutputLine(const std::string& text) {
  // Lines go in at increasing positions; ResetCatalogue clears the pane and sets the counter back
  // to 0.
  m_display.OutputInsertLine(m_nOutputLine, text);
  ++m_nOutputLine;
}

void RecoverySession::Report(const std::string& text) {
  AddOutputLine(text);
  m_log.Append(text + "\r\n");
}

bool RecoverySession::StartRun(const RunSettings& settings, const LocalTime& now) {
  if (IsRunning()) {
    m_display.ShowMessage(kWaitForRunning);
    return false;
  }
  // The earlier worker clears m_nRunning just before it returns, so it may still be running here;
  // assigning a new thread to a joinable m_worker would terminate.
  WaitForScan();  // the previous worker has returned or is returning
  // Set on the calling thread before the worker exists, so clicks and paging made in the meantime
  // are refused.
  m_nRunning = 1;
  m_bStopRequested = false;
  m_settings = settings;

  m_display.TreeDeleteAll();
  m_display.SqlSetText(std::string());
  m_display.EnablePrevious(false);
  m_display.EnableNext(false);
  m_display.SetCaption(m_settings.m_strDatabasePath);
  m_display.ShowBusy(true);

  if (!m_settings.m_bWriteLog) {
    m_log.Close();
  } else if (!m_log.OpenForRun(m_settings.m_strLogFolder, now)) {
    // The name is read before Close so that the error message can still name the file.
    std::string name = m_log.FileName();
    m_log.Close();
    m_display.ShowBusy(false);
    m_display.ShowMessage(kLogCannotBeCreated + name);
    // A failed log leaves no worker behind, so the flag is cleared here.
    m_nRunning = 0;
    return false;
  }
  std::string selected = m_settings.m_strDatabasePath + kSelectedForRecovery;
  m_log.Append(selected + "\r\n");
  AddOutputLine(selected);

  // The lambda captures this; WaitForScan, CloseRun and the destructor join the thread.
  m_worker = std::thread([this] { ScanThreadProc(); });
  return true;
}

void RecoverySession::WaitForScan() {
  // Once joined, the thread is no longer joinable, so later calls do nothing.
  if (m_worker.joinable()) m_worker.join();
}

// Runs on the worker at the start of each scan; it drops every node mapping, the open table and
// dictionary, and the damage of the previous run.
void RecoverySession::ResetCatalogue() {
  m_display.OutputDeleteAll();
  m_nOutputLine = 0;
  m_catalogue.Clear();
  m_itemNodes.clear();
  m_nodeItems.clear();
  m_display.TreeDeleteAll();
  m_display.ListDeleteAllRows();
  m_display.ListDeleteAllColumns();
  m_listColumns = 0;
  m_display.SqlSetText(std::string());
  // A new run starts from nothing: no table, no dictionary of an earlier
  // scan.
  m_pager.Reset();
  m_reader.Close();
  m_system.Close();
  m_damage.Clear();
  m_damageReported = 0;
  m_lastClicked = kNoTreeItem;
  ForgetShownRows();
}

// NodeIds are 1-based (node id is m_nodes[id - 1]). With first 1 and 4500 nodes, the batches are
// 1–2000, 2001–4000 and 4001–4500. If first is past the last node, the loop does not run.
void RecoverySession::ShowNodes(NodeId first) {
  const NodeId last = m_catalogue.m_nodes.size();
  std::vector<NewTreeNode> batch;
  for (NodeId start = first; start <= last; start += kTreeBatchNodes) {
    const NodeId end = std::min(last, start + kTreeBatchNodes - 1);
    batch.clear();
    batch.reserve(end - start + 1);
    for (NodeId id = start; id <= end; ++id) {
      const CatalogueNode& n = m_catalogue.m_nodes[id - 1];
      NewTreeNode node;
      node.label = n.label;
      node.icon = n.icon;
      node.data = n.itemData;
      // Every node comes after its parent: the parent is in this batch or
      // was shown before it.
      if (n.parent >= start) {
        // Index inside this batch: with start 2001, a parent with id 2005 becomes 4.
        node.batchParent = static_cast<int64_t>(n.parent - start);
      } else if (n.parent != kNoNode) {
        // Needs m_nodeItems to hold one entry for every earlier node, in id order.
        node.parent = m_nodeItems[n.parent - 1];
      }
      batch.push_back(std::move(node));
    }
    std::vector<TreeItem> items = m_display.TreeInsertNodes(batch);
    for (NodeId id = start; id <= end; ++id) {
      // If the display returns fewer items than it was given nodes, the rest get kNoTreeItem. They
      // are still pushed so that m_nodeItems stays indexed by NodeId - 1.
      TreeItem item = id - start < items.size() ? items[id - start] : kNoTreeItem;
      if (item != kNoTreeItem) m_itemNodes[item] = id;
      m_nodeItems.push_back(item);
    }
  }
}

NodeId RecoverySession::NodeOfItem(TreeItem item) const {
  auto found = m_itemNodes.find(item);
  return found == m_itemNodes.end() ? kNoNode : found->second;
}

TreeItem RecoverySession::ItemOfNode(NodeId node) const {
  // An id past the nodes shown so far has no item yet.
  return node == kNoNode || node > m_nodeItems.size() ? kNoTreeItem : m_nodeItems[node - 1];
}

// Runs on the worker thread. It finds the database folders, scans each one unless a stop is
// requested, then loads ibdata1, and clears m_nRunning on each of its three exits.
int RecoverySession::ScanThreadProc() {
  ResetCatalogue();
  Catalogue& cat = m_catalogue;
  cat.m_strDataFolder = m_settings.m_strDatabasePath;
  if (!cat.m_strDataFolder.empty()) m_log.Append(kDataFolderLogPrefix + cat.m_strDataFolder + "\r\n");

  NodeId root = cat.AddNode(NodeKind::kGroup, kRootLabel, kIconFolder, ITEM_GROUP, kNoNode);
  NodeId dataNode = cat.AddNode(NodeKind::kGroup, cat.m_strDataFolder, kIconFolder, ITEM_GROUP, root);
  // Shows both nodes, since ShowNodes runs to the last node.
  ShowNodes(root);

  AddOutputLine(kFindingDatabases);
  // The data folder is used as a prefix ("*.*" and "ibdata1" are appended directly), so it is
  // expected to end with a separator.
  FindDatabaseFolders(cat.m_strDataFolder + "*.*", &cat);

  // Shows the database's own nodes before scanning its folder, then shows only the nodes the scan
  // appended, starting from the next free id.
  auto addDatabase = [&](size_t index) {
    NodeId first = cat.m_nodes.size() + 1;
    NodeId tablesNode = kNoNode;
    NodeId databaseNode = AddDatabaseNodes(&cat, index, dataNode, &tablesNode);
    // No database node means nothing was added, so there is nothing to show or scan.
    if (databaseNode == kNoNode) return;
    ShowNodes(first);
    first = cat.m_nodes.size() + 1;
    ScanDatabaseFolder(&cat, cat.m_databaseFolders[index], tablesNode, databaseNode, index, &m_bStopRequested);
    ShowNodes(first);
  };

  if (cat.m_databaseFolders.empty() && !PathExists(cat.m_strDataFolder + "ibdata1") &&
      !HoldsCatalogueFiles(cat.m_strDataFolder)) {
    // Nothing here is a database: no database folders, no system
    // tablespace, no table, view or trigger files.
    m_display.TreeExpand(ItemOfNode(root));
    m_display.TreeRepaint();
    std::string none = kNoDatabasesFound + cat.m_strDataFolder;
    Report(none);
    m_display.ShowBusy(false);
    m_display.SetCaption(none);
    m_nRunning = 0;
    return 1;
  }

  if (!cat.m_databaseFolders.empty()) {
    // The list does not change while it is walked: ScanDatabaseFolder only
    // appends to the table, view and trigger lists.
    for (size_t i = 0; i < cat.m_databaseFolders.size() && !StopRequested(); ++i) addDatabase(i);
  } else {
    // No sub-folders: the data folder itself is the only database.
    cat.m_databaseFolders.push_back(WithoutTrailingSeparators(cat.m_strDataFolder));
    addDatabase(0);
  }

  m_display.TreeExpand(ItemOfNode(root));
  m_display.TreeExpand(ItemOfNode(dataNode));

  // A stop during the database scan skips the ibdata1 step entirely.
  if (StopRequested()) {
    m_display.TreeRepaint();
    Report(kScanStopped);
    m_display.ShowBusy(false);
    m_display.SetCaption(kScanStopped);
    m_nRunning = 0;
    return 1;
  }

  AddOutputLine(kProcessingIbdata);
  m_log.Append(std::string(kProcessingIbdata) + "\r\n");
  // A failed load is logged. The user is offered a browse only if no stop came in, and an empty
  // choice counts as cancel.
  if (!m_system.Load(cat.m_strDataFolder + "ibdata1", m_app.m_collations, &m_bStopRequested)) {
    m_log.Append(std::string(kIbdataNotOpened) + "\r\n");
    if (!StopRequested() && m_display.AskYesNo(kAskBrowseIbdata)) {
      std::string chosen = m_display.BrowseForFile();
      if (!chosen.empty() && !m_system.Load(chosen, m_app.m_collations, &m_bStopRequested))
        m_log.Append(std::string(kBrowsedIbdataNotOpened) + "\r\n");
    }
  }

  if (m_system.IsOpen() && !StopRequested()) {
    // Tables inside the system tablespace whose .frm files are lost.
    std::vector<std::string> names;
    for (const SysTableEntry& t : m_system.dictionary().tables) names.push_back(t.name);
    // Returns the first added node, or kNoNode when nothing was added.
    NodeId first = AddDictionaryTables(&cat, dataNode, names);
    if (first != kNoNode) ShowNodes(first);
  }

  m_display.TreeRepaint();
  AddOutputLine(kScanCompletedLine);
  m_display.ShowMessage(kScanCompleted);
  m_display.ShowBusy(false);
  // The same text, with a period and CR LF, serves as both the caption and the log line.
  std::string done = std::string(kScanCompleted) + ".\r\n";
  m_display.SetCaption(done);
  m_log.Append(done);
  // The running state ends only now that the worker no longer touches the
  // catalogue, the engine or the log.
  m_nRunning = 0;
  return 1;
}

// Handled synchronously on the calling thread. While a process runs it reselects the previously
// clicked item and refuses.
int RecoverySession::OnCatalogueItemClick(TreeItem item) {
  if (IsRunning()) {
    m_display.TreeSelect(m_lastClicked);
    m_display.ShowMessage(kWaitForRunning);
    return 0;
  }
  // Held for the whole selection so that a second click or a paging command made meanwhile is
  // refused.
  m_nRunning = 1;
  m_lastClicked = item;
  m_display.SqlSetText(std::string());

  // An item unknown to the catalogue gives a null node: the label is empty and only the window's
  // state is reset.
  const CatalogueNode* node = m_catalogue.Node(NodeOfItem(item));
  std::string label = node ? node->label : std::string();
  m_shownLabel = label;
  m_display.SetCaption(label);
  Report(kSelectionStartPrefix + label + kSelectionStartSuffix);

  m_display.ShowBusy(true);
  m_display.ListShow(true);
  m_display.SqlShow(false);
  // Clearing both save flags makes ShowBatch format its previews in non-save mode.
  m_app.m_bSaveAsScript = false;
  m_app.m_bSaveInDatabase = false;
  m_display.TreeSetBusy(true);

  m_pager.Reset();
  m_reader.Close();
  m_damage.Clear();
  m_damageReported = 0;
  ForgetShownRows();
  m_display.PagingShow(true);
  m_display.EnableNext(true);
  m_display.EnablePrevious(false);

  if (m_listColumns != 0) {
    m_display.ListDeleteAllRows();
    // Removes exactly the columns the previous selection added, which m_listColumns counted.
    m_display.ListDeleteColumns(m_listColumns);
    m_listColumns = 0;
  }

  // Only a table's rows can be paged; a structure listing, a view or a
  // trigger leaves both paging buttons disabled.
  bool pageable = false;
  auto showText = [this](const std::string& text) {
    m_display.ListShow(false);
    m_display.SqlShow(true);
    m_display.SqlSetText(text);
  };
  if (node) {
    switch (node->kind) {
      case NodeKind::kKeys:
        ShowStructureListing(*node);
        break;
      case NodeKind::kTrigger: {
        const TriggerEntry& t = m_catalogue.m_triggers[node->entry];
        showText(BuildTriggerScript(JoinPath(t.folder, t.fileName)));
        break;
      }
      case NodeKind::kView:
        showText(BuildViewScript(m_catalogue.m_viewFiles[node->entry]));
        break;
      case NodeKind::kTable:
        ReadTable(node->entry, label);
        pageable = true;
        break;
      case NodeKind::kGroup:
        break;
    }
  }

  // Disables paging for anything but a table, and also for a table whose first batch is empty.
  if (!pageable || m_pager.batch().rows.empty()) {
    m_display.EnablePrevious(false);
    m_display.EnableNext(false);
  }
  m_display.ListRepaint();
  m_display.ShowBusy(false);
  m_nRunning = 0;
  m_display.TreeSetBusy(false);
  Report(kSelectionDone);
  return 1;
}

void RecoverySession::ShowStructureListing(const CatalogueNode& keys) {
  // A supplied CREATE TABLE statement takes precedence over the table's files.
  if (const StatementTable* supplied = SuppliedDefinition(keys.entry)) {
    m_reader.UseDefinition(supplied->definition, "CREATE TABLE " + supplied->name);
  } else {
    m_reader.ReadTableDefinition(
        TableFiles{m_catalogue.TableBasePath(keys.entry), m_catalogue.TableDictionaryName(keys.entry)}, &m_system);
  }
  std::vector<std::vector<std::string>> rows = StructureListing(m_reader.definition(), m_app.m_collations);
  // Only the definition is needed here, so the reader is closed right away.
  m_reader.Close();
  size_t count = rows.size();

  m_display.ListDeleteAllRows();
  for (const char* heading : kStructureHeadings) m_display.ListAddColumn(heading, kListColumnWidth);
  m_listColumns = std::size(kStructureHeadings);
  m_display.ListSetRows(std::move(rows));
  // The column count goes into the caption only when the table has more than one column; for
  // example, 3 columns give the keys node's label followed by "[3]".
  if (count > 1) {
    m_display.SetCaption(keys.label + "[" + std::to_string(count) + "]");
  } else {
    m_display.SetCaption(std::string());
  }
}

void RecoverySession::ReadTable(size_t tableIndex, const std::string& label) {
  TableFiles files{m_catalogue.TableBasePath(tableIndex), m_catalogue.TableDictionaryName(tableIndex)};
  // Kept so that ReadAllRows and ShownRowsInFull can open the same files again.
  m_shownFiles = files;
  if (const StatementTable* supplied = SuppliedDefinition(tableIndex)) {
    m_reader.UseDefinition(supplied->definition, "CREATE TABLE " + supplied->name);
  } else {
    m_reader.ReadTableDefinition(files, &m_system);
  }
  // Uses the current external-values mode; anything the reader passes over goes into m_damage.
  m_reader.OpenRows(files, &m_system, m_externalValues, &m_damage);
  m_pager.Start(m_reader.rows());
  m_showsTableRows = true;
  m_shownTableName = DecodeFileName(m_catalogue.m_tables[tableIndex].name);
  // If the whole table fits in the first batch, its row count is known at once.
  NoteRowsCounted();

  m_display.ListDeleteAllRows();
  for (const COLUMNDEF& c : m_reader.definition().m_columns) m_display.ListAddColumn(c.name, kListColumnWidth);
  m_listColumns = m_reader.definition().m_columns.size();
  ShowBatch();
  char caption[64];
  // For example, a first batch that ends at row 1000 gives "[1000]".
  std::snprintf(caption, sizeof caption, "[%lld]", static_cast<long long>(m_pager.lastRow()));
  m_display.SetCaption(ShownRowsCaption() + label + caption);
  ReportDamage(label);
}

const StatementTable* RecoverySession::SuppliedDefinition(size_t tableIndex) const {
  // No supplied statements, or an index past the table list, gives null.
  if (m_supplied.empty() || tableIndex >= m_catalogue.m_tables.size()) return nullptr;
  const TableEntry& t = m_catalogue.m_tables[tableIndex];
  // A table entry without a valid database folder has no database name to match against.
  if (t.databaseIndex < 0 || static_cast<size_t>(t.databaseIndex) >= m_catalogue.m_databaseFolders.size())
    return nullptr;
  const std::string database =
      DecodeFileName(LastComponent(m_catalogue.m_databaseFolders[static_cast<size_t>(t.databaseIndex)]));
  // Both the database and table names are matched in decoded form, the database name being the
  // folder's last component.
  return FindStatementTable(m_supplied, database, DecodeFileName(t.name));
}

NodeId RecoverySession::AddSuppliedTable(NodeId databaseNode, const std::string& storedName) {
  const CatalogueNode* database = m_catalogue.Node(databaseNode);
  if (!database) return kNoNode;
  // Fails when the database node has no "Tables" child.
  NodeId tablesNode = m_catalogue.FindChild(databaseNode, "Tables");
  if (tablesNode == kNoNode) return kNoNode;
  for (size_t i = 0; i < m_catalogue.m_databaseFolders.size(); ++i) {
    // The first folder whose decoded name equals the node's label wins.
    if (DecodeFileName(LastComponent(m_catalogue.m_databaseFolders[i])) != database->label) continue;
    const NodeId first = m_catalogue.m_nodes.size() + 1;
    NodeId table =
        AddTableNodes(&m_catalogue, TableEntry{static_cast<int32_t>(i), storedName, true}, tablesNode);
    ShowNodes(first);
    return table;
  }
  return kNoNode;
}

bool RecoverySession::ReadAllRows(const RowTextFn& rowText,
                                  const std::function<bool(const RowBatch&, const RowTexts&)>& consume) {
  // Without open rows there is nothing to read; true means consume never stopped the read.
  if (!m_reader.rows()) return true;
  // Each reading thread opens its own source on the shown table's files, with the current
  // external-values mode.
  auto openAnother = [this](DamageSink* sink) {
    return m_reader.OpenAnotherSource(m_shownFiles, &m_system, m_externalValues, sink);
  };
  OrderedReadOptions options;
  options.rowText = rowText;
  return ReadRowsInOrder(*m_reader.rows(), openAnother, options, &m_damage, consume);
}

// Builds the display page from the pager's batch. It skips empty rows, so m_shownRows maps list
// rows to batch indices: a batch [r0, empty, r2] gives list rows 0 and 1 mapped to 0 and 2.
void RecoverySession::ShowBatch() {
  if (!m_display.ShowsRecords()) return;
  const bool saveMode = m_app.m_bSaveAsScript || m_app.m_bSaveInDatabase;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::vector<bool>> nulls;
  // Deleted rows: which values the deletion wrote over.
  std::vector<std::vector<bool>> lost;
  // The lost-value flags are filled only for deleted rows, one vector per shown row; otherwise
  // they stay empty.
  const bool deleted = m_reader.rowSelection() == RowSelection::kDeleted;
  rows.reserve(m_pager.batch().rows.size());
  nulls.reserve(m_pager.batch().rows.size());
  m_shownRows.clear();
  for (size_t b = 0; b < m_pager.batch().rows.size(); ++b) {
    const ValueRow& row = m_pager.batch().rows[b];
    if (row.empty()) continue;
    m_shownRows.push_back(b);
    std::vector<std::string> cells;
    std::vector<bool> nullCells;
    cells.reserve(row.size());
    nullCells.reserve(row.size());
    for (const Value& v : row) {
      cells.push_back(PreviewText(v, saveMode));
      nullCells.push_back(v.IsNull());
    }
    rows.push_back(std::move(cells));
    nulls.push_back(std::move(nullCells));
    if (deleted) {
      std::vector<bool>& lostCells = lost.emplace_back();
      lostCells.reserve(row.size());
      for (const Value& v : row) lostCells.push_back(v.IsUnknown());
    }
  }
  m_display.ListSetPage(std::move(rows), std::move(nulls), std::move(lost));
}

// m_damageReported counts the events already reported; Details() is read index by index alongside
// the events. With 3 reported and 5 now present, only details 3 and 4 are logged.
void RecoverySession::ReportDamage(const std::string& label) {
  const std::vector<DamageEvent>& events = m_damage.events();
  if (events.size() == m_damageReported) return;
  Report(label + ": " + m_damage.Summary() + ", see log");
  std::vector<std::string> details = m_damage.Details();
  for (size_t i = m_damageReported; i < details.size(); ++i) m_log.Append("  " + details[i] + "\r\n");
  m_damageReported = events.size();
}

// Applies the pager's result: the Previous button, the new batch, the row count, an optional
// message, the Next button, and the caption.
void RecoverySession::ApplyPageMove(const PageMove& move) {
  if (move.previous != PageMove::Button::kKeep) m_display.EnablePrevious(move.previous == PageMove::Button::kEnable);
  if (move.batchRead) ShowBatch();
  NoteRowsCounted();
  if (move.noMoreRecords) m_display.ShowMessage(kNoMoreRecords);
  if (move.next != PageMove::Button::kKeep) m_display.EnableNext(move.next == PageMove::Button::kEnable);
  if (move.batchRead) {
    const std::string deletedOf = ShownRowsCaption();
    // For deleted rows the caption becomes "Deleted rows of <label>: <pager caption>".
    m_display.SetCaption(deletedOf.empty() ? move.caption : deletedOf + m_shownLabel + ": " + move.caption);
  }
}

std::string RecoverySession::ShownRowsCaption() const {
  return m_reader.rowSelection() == RowSelection::kDeleted ? kDeletedRowsOf : std::string();
}

int RecoverySession::OnNextRecords() {
  // BeginWork also clears any earlier stop request.
  if (!BeginWork()) return 0;
  PageMove move = m_pager.Next();
  ApplyPageMove(move);
  ReportDamage(m_shownLabel);
  EndWork();
  return move.result;
}

int RecoverySession::OnPreviousRecords() {
  if (!BeginWork()) return 0;
  PageMove move = m_pager.Previous();
  ApplyPageMove(move);
  ReportDamage(m_shownLabel);
  EndWork();
  return move.result;
}

bool RecoverySession::BeginWork() {
  if (IsRunning()) {
    m_display.ShowMessage(kWaitForRunning);
    return false;
  }
  m_nRunning = 1;
  m_bStopRequested = false;
  m_display.ShowBusy(true);
  return true;
}

void RecoverySession::EndWork() {
  m_display.ShowBusy(false);
  m_nRunning = 0;
}

void RecoverySession::OnStop() {
  // Only sets the flag after confirmation; the scan and readers poll it.
  if (!IsRunning()) return;
  if (m_display.AskYesNo(kAskStop)) m_bStopRequested = true;
}

bool RecoverySession::OnCloseRequest() {
  if (IsRunning()) {
    m_display.ShowMessage(kStopToClose);
    return false;
  }
  if (!m_display.AskYesNo(kAskClose)) return false;
  std::string name = m_log.FileName();
  // Shows the log's path only if a log file was actually written.
  if (!name.empty() && PathExists(name)) m_display.ShowMessage(kLogPathPrefix + name);
  CloseRun();
  return true;
}

void RecoverySession::CloseRun() {
  // Joins the worker before closing the files and log it may still be using.
  WaitForScan();
  m_pager.Reset();
  m_reader.Close();
  m_system.Close();
  m_log.Close();
}

void RecoverySession::ForgetShownRows() {
  m_showsTableRows = false;
  m_shownTableName.clear();
  m_shownRows.clear();
  // -1 means the count is not known yet.
  m_rowsCounted = -1;
}

void RecoverySession::NoteRowsCounted() {
  // max keeps the largest end seen, so paging back from the last page keeps the count.
  if (m_showsTableRows && !m_pager.NextBatchExists()) m_rowsCounted = std::max(m_rowsCounted, m_pager.lastRow());
}

const ValueRow* RecoverySession::ShownRow(size_t listRow) const {
  if (!m_showsTableRows || listRow >= m_shownRows.size()) return nullptr;
  const std::vector<ValueRow>& rows = m_pager.batch().rows;
  size_t b = m_shownRows[listRow];
  // Guards against a batch index beyond the current batch.
  return b < rows.size() ? &rows[b] : nullptr;
}

// Returns copies of the shown rows. Only when one of them holds a kExternal value is the current
// batch read again from batchStart with values read in full.
std::vector<ValueRow> RecoverySession::ShownRowsInFull(const std::vector<size_t>& listRows, std::string* problem) {
  problem->clear();
  std::vector<ValueRow> out;
  out.reserve(listRows.size());
  bool external = false;
  for (size_t r : listRows) {
    const ValueRow* row = ShownRow(r);
    out.push_back(row ? *row : ValueRow());
    for (const Value& v : out.back()) external = external || v.kind == ValueKind::kExternal;
  }
  if (!external || !m_reader.rows()) return out;

  DamageReport damage;
  std::unique_ptr<RowSource> source =
      m_reader.OpenAnotherSource(m_shownFiles, &m_system, ExternalValues::kReadInFull, &damage);
  RowBatch batch;
  if (source) source->ReadBatch(m_pager.batchStart(), &batch);
  // The row count must match, or m_shownRows would index the wrong rows of the new batch.
  if (!source || batch.rows.size() != m_pager.batch().rows.size()) {
    // The files are opened read-only and did not change: this happens only
    // when a file cannot be opened again.
    damage.Report(DamageEvent{m_shownFiles.base, 0, DamageUnit::kTable,
                              "the page could not be read again for its values on BLOB pages"});
  } else {
    for (size_t k = 0; k < listRows.size(); ++k) {
      size_t r = listRows[k];
      // A list row past the shown rows keeps its empty row.
      if (r < m_shownRows.size()) out[k] = std::move(batch.rows[m_shownRows[r]]);
    }
  }
  // Damage is gathered locally, then merged into m_damage and reported once with the page's own
  // damage.
  if (!damage.empty()) {
    *problem = damage.Summary();
    for (const DamageEvent& event : damage.events()) m_damage.Report(event);
    ReportDamage(m_shownLabel);
  }
  return out;
}

std::string RecoverySession::PageStatus() const {
  if (!m_showsTableRows) return std::string();
  const int64_t first = m_pager.firstRow();
  const int64_t last = m_pager.lastRow();
  // The page number is first / maxRowsPerBatch + 1: with batches of 500, first 500 and last 730
  // give "Page 2, rows 501 to 730".
  std::string text = "Page " + std::to_string(first / static_cast<int64_t>(maxRowsPerBatch) + 1);
  const bool deleted = m_reader.rowSelection() == RowSelection::kDeleted;
  const char* rows = deleted ? "deleted rows" : "rows";
  text += last > first ? std::string(", ") + rows + " " + std::to_string(first + 1) + " to " + std::to_string(last)
                       : std::string(", no ") + rows;
  std::optional<uint64_t> known = m_reader.rows() ? m_reader.rows()->KnownRowCount() : std::nullopt;
  // A count reached by reading to the table's end takes precedence over the count the files keep.
  if (m_rowsCounted >= 0) {
    text += " of " + std::to_string(m_rowsCounted);
  } else if (known) {
    text += " of " + std::to_string(*known);
  }
  return text;
}

}  // namespace qm
