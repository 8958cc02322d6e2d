#include "run/recovery_session.h"

#include <cstdio>
#include <vector>

#include "definitions/file_name.h"
#include "definitions/sql_type_name.h"
#include "definitions/trigger_script.h"
#include "definitions/view_script.h"
#include "engine/file.h"
#include "engine/folder.h"
#include "run/messages.h"

namespace qm {

namespace {

constexpr char kRootLabel[] = "MYSQL database";
constexpr char kTablesLabel[] = "Tables";
constexpr char kKeysLabel[] = "Keys";
constexpr char kViewsLabel[] = "Views";
constexpr char kTriggersLabel[] = "Trigger";

// The scan reads this many bytes of each .frm file to tell a table
// definition (FE 01) from a view (TYPE=VIEW).
constexpr size_t kFrmProbeLength = 10;

const char* const kStructureHeadings[] = {"Column Name", "Data Type", "size", "Allow Nulls", "Key Name"};

std::string Lowered(std::string_view text) { return ToLowerAscii(text); }

// The extension of a file name: the text after its last dot, lower-cased.
std::string ExtensionOf(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : Lowered(name.substr(dot + 1));
}

// name without its last four characters (".frm", ".TRG").
std::string WithoutExtension4(const std::string& name) {
  return name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
}

bool InBounds(int64_t i, size_t size) { return i >= 0 && static_cast<uint64_t>(i) < size; }

}  // namespace

RecoverySession::RecoverySession(IDisplay& display)
    : m_display(display), m_reader(m_app), m_pager(m_reader, m_display, m_nRunning, m_app) {
  m_strCollationFile = m_app.m_collations.LoadFromKnownPlaces();
}

RecoverySession::~RecoverySession() { WaitForScan(); }

void RecoverySession::AddOutputLine(const std::string& text) {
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
  WaitForScan();  // the previous worker has returned or is returning
  m_nRunning = 1;
  m_bStopRequested = false;
  m_settings = settings;

  m_display.TreeDeleteAll();
  m_display.SqlSetText(std::string());
  m_display.EnablePrevious(false);
  m_display.EnableNext(false);
  m_display.SetCaption(m_settings.m_strDatabasePath);
  m_display.ShowBusy(true);

  if (!m_log.OpenForRun(m_settings.m_strLogFolder, now)) {
    std::string name = m_log.FileName();
    m_log.Close();
    m_display.ShowBusy(false);
    m_display.ShowMessage(kLogCannotBeCreated + name);
    m_nRunning = 0;
    return false;
  }
  std::string selected = m_settings.m_strDatabasePath + kSelectedForRecovery;
  m_log.Append(selected + "\r\n");
  AddOutputLine(selected);

  m_worker = std::thread([this] { ScanThreadProc(); });
  return true;
}

void RecoverySession::WaitForScan() {
  if (m_worker.joinable()) m_worker.join();
}

void RecoverySession::ResetCatalogue() {
  m_display.OutputDeleteAll();
  m_nOutputLine = 0;
  m_catalogue.Clear();
  m_display.TreeDeleteAll();
  m_reader.ClearTableLists();
  m_display.ListDeleteAllRows();
  m_display.ListDeleteAllColumns();
  m_display.SqlSetText(std::string());
  m_reader.CloseAllFiles();
  m_lastClicked = kNoTreeItem;
}

int RecoverySession::ScanThreadProc() {
  ResetCatalogue();
  Catalogue& cat = m_catalogue;
  cat.m_strDataFolder = m_settings.m_strDatabasePath;
  if (!cat.m_strDataFolder.empty()) m_log.Append(kDataFolderLogPrefix + cat.m_strDataFolder + "\r\n");

  TreeItem root = m_display.TreeInsert(kRootLabel, kIconFolder, kNoTreeItem);
  m_display.TreeSetData(root, ITEM_GROUP);
  TreeItem dataNode = m_display.TreeInsert(cat.m_strDataFolder, kIconFolder, root);
  m_display.TreeSetData(dataNode, ITEM_GROUP);

  AddOutputLine(kFindingDatabases);
  FindDatabaseFolders(cat.m_strDataFolder + "*.*");

  auto addDatabase = [&](const std::string& folder, size_t index) {
    size_t cut = folder.rfind(kPathSeparator);
    if (cut == std::string::npos) return;
    std::string label = DecodeFileName(folder.substr(cut + 1));
    TreeItem databaseNode = m_display.TreeInsert(label, kIconFolder, dataNode);
    m_display.TreeSetData(databaseNode, ITEM_GROUP);
    TreeItem tablesNode = m_display.TreeInsert(kTablesLabel, kIconFolder, databaseNode);
    m_display.TreeSetData(tablesNode, ITEM_GROUP);
    ScanDatabaseFolder(folder, tablesNode, databaseNode, index);
  };

  if (!cat.m_databaseFolders.empty()) {
    // The list does not change while it is walked: ScanDatabaseFolder only
    // appends to the table, view and trigger lists.
    for (size_t i = 0; i < cat.m_databaseFolders.size() && !StopRequested(); ++i)
      addDatabase(cat.m_databaseFolders[i], i);
  } else {
    // No sub-folders: the data folder itself is the only database.
    std::string trimmed = WithoutTrailingSeparators(cat.m_strDataFolder);
    cat.m_databaseFolders.push_back(trimmed);
    addDatabase(trimmed, 0);
  }

  m_display.TreeExpand(root);
  m_display.TreeExpand(dataNode);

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
  if (!m_reader.LoadSystemDictionary(cat.m_strDataFolder + "ibdata1", &m_bStopRequested)) {
    m_log.Append(std::string(kIbdataNotOpened) + "\r\n");
    if (!StopRequested() && m_display.AskYesNo(kAskBrowseIbdata)) {
      std::string chosen = m_display.BrowseForFile();
      if (!chosen.empty() && !m_reader.LoadSystemDictionary(chosen, &m_bStopRequested))
        m_log.Append(std::string(kBrowsedIbdataNotOpened) + "\r\n");
    }
  }

  m_display.TreeRepaint();
  AddOutputLine(kScanCompletedLine);
  m_display.ShowMessage(kScanCompleted);
  m_display.ShowBusy(false);
  std::string done = std::string(kScanCompleted) + ".\r\n";
  m_display.SetCaption(done);
  m_log.Append(done);
  // The running state ends only now that the worker no longer touches the
  // catalogue, the engine or the log.
  m_nRunning = 0;
  return 1;
}

void RecoverySession::FindDatabaseFolders(const std::string& pattern) {
  size_t cut = pattern.rfind(kPathSeparator);
  std::string folder = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
  for (const FolderEntry& e : ListPattern(pattern)) {
    if (!e.is_directory || e.name == "." || e.name == "..") continue;
    m_catalogue.m_databaseFolders.push_back(JoinPath(folder, e.name));
  }
}

void RecoverySession::ScanDatabaseFolder(const std::string& folder, TreeItem tablesNode,
                                         TreeItem databaseNode, size_t databaseIndex) {
  if (folder.empty()) return;
  std::string pattern = CollapseSeparators(WithTrailingSeparator(folder)) + "*.*";
  TreeItem viewsNode = kNoTreeItem;
  TreeItem triggersNode = kNoTreeItem;
  Catalogue& cat = m_catalogue;

  for (const FolderEntry& e : ListPattern(pattern)) {
    if (StopRequested()) return;
    if (e.is_directory) continue;
    std::string ext = ExtensionOf(e.name);
    if (ext == "frm") {
      std::string path = JoinPath(folder, e.name);
      std::vector<uint8_t> head;
      if (!ReadFilePrefix(path, kFrmProbeLength, &head)) continue;
      ByteView probe(head);
      if (probe.has(0, 2) && probe.u8(0) == 0xFE && probe.u8(1) == 0x01) {
        std::string name = WithoutExtension4(e.name);
        cat.m_tables.push_back(TableEntry{static_cast<int32_t>(databaseIndex), name});
        TreeItem tableNode = m_display.TreeInsert(DecodeFileName(name), kIconFolder, tablesNode);
        m_display.TreeSetData(tableNode, static_cast<int64_t>(cat.m_tables.size()));
        TreeItem keysNode = m_display.TreeInsert(kKeysLabel, kIconKeys, tableNode);
        m_display.TreeSetData(keysNode, ITEM_KEYS);
      } else if (probe.starts_with("TYPE=VIEW")) {
        if (viewsNode == kNoTreeItem) {
          viewsNode = m_display.TreeInsert(kViewsLabel, kIconViews, databaseNode);
          m_display.TreeSetData(viewsNode, ITEM_VIEWS);
        }
        cat.m_viewFiles.push_back(path);
        TreeItem viewNode =
            m_display.TreeInsert(DecodeFileName(WithoutExtension4(e.name)), kIconFolder, viewsNode);
        m_display.TreeSetData(viewNode, static_cast<int64_t>(cat.m_viewFiles.size()));
      }
    } else if (ext == "trg") {
      if (triggersNode == kNoTreeItem) {
        triggersNode = m_display.TreeInsert(kTriggersLabel, kIconTriggers, databaseNode);
        m_display.TreeSetData(triggersNode, ITEM_TRIGGERS);
      }
      cat.m_triggers.push_back(TriggerEntry{e.name, folder});
      TreeItem triggerNode =
          m_display.TreeInsert(DecodeFileName(WithoutExtension4(e.name)), kIconFolder, triggersNode);
      m_display.TreeSetData(triggerNode, static_cast<int64_t>(cat.m_triggers.size()));
    }
  }
}

std::string RecoverySession::TableBasePath(size_t i) const {
  const TableEntry& t = m_catalogue.m_tables[i];
  if (!InBounds(t.databaseIndex, m_catalogue.m_databaseFolders.size())) return std::string();
  return JoinPath(m_catalogue.m_databaseFolders[static_cast<size_t>(t.databaseIndex)], t.name);
}

std::string RecoverySession::TableDictionaryName(size_t i) const {
  const TableEntry& t = m_catalogue.m_tables[i];
  if (!InBounds(t.databaseIndex, m_catalogue.m_databaseFolders.size())) return std::string();
  const std::string& folder = m_catalogue.m_databaseFolders[static_cast<size_t>(t.databaseIndex)];
  if (folder.find(kPathSeparator) == std::string::npos) return std::string();
  return std::string(LastComponent(folder)) + "/" + t.name;
}

int RecoverySession::OnCatalogueItemClick(TreeItem item) {
  if (IsRunning()) {
    m_display.TreeSelect(m_lastClicked);
    m_display.ShowMessage(kWaitForRunning);
    return 0;
  }
  m_nRunning = 1;
  m_lastClicked = item;
  m_display.SqlSetText(std::string());

  std::string label = m_display.TreeGetText(item);
  m_display.SetCaption(label);
  Report(kSelectionStartPrefix + label + kSelectionStartSuffix);

  m_display.ShowBusy(true);
  m_display.ListShow(true);
  m_display.SqlShow(false);
  m_app.m_bSaveAsScript = false;
  m_app.m_bSaveInDatabase = false;
  m_display.TreeSetBusy(true);

  m_reader.CloseTableFiles();
  m_reader.ResetPaging();
  m_display.PagingShow(true);
  m_display.EnableNext(true);
  m_display.EnablePrevious(false);

  int64_t v = m_display.TreeGetData(item);
  std::vector<COLUMNDEF>& columns = m_reader.m_definition.m_columns;
  if (!columns.empty()) {
    m_display.ListDeleteAllRows();
    m_display.ListDeleteColumns(columns.size());
  }

  // Only a table's rows can be paged; a structure listing, a view or a
  // trigger leaves both paging buttons disabled.
  bool pageable = false;
  if (v == ITEM_KEYS) {
    ShowStructureListing(item);
  } else {
    m_reader.ClearTableLists();
    TreeItem parent = m_display.TreeGetParent(item);
    if (parent != kNoTreeItem) {
      int64_t i = v > 0 ? v - 1 : v;
      int64_t group = m_display.TreeGetData(parent);
      if (group == ITEM_TRIGGERS) {
        if (InBounds(i, m_catalogue.m_triggers.size())) {
          const TriggerEntry& t = m_catalogue.m_triggers[static_cast<size_t>(i)];
          std::string text = BuildTriggerScript(JoinPath(t.folder, t.fileName));
          m_display.ListShow(false);
          m_display.SqlShow(true);
          m_display.SqlSetText(text);
        }
      } else if (group == ITEM_VIEWS) {
        if (InBounds(i, m_catalogue.m_viewFiles.size())) {
          std::string text = BuildViewScript(m_catalogue.m_viewFiles[static_cast<size_t>(i)]);
          m_display.ListShow(false);
          m_display.SqlShow(true);
          m_display.SqlSetText(text);
        }
      } else if (InBounds(i, m_catalogue.m_tables.size())) {
        ReadTable(static_cast<size_t>(i), label);
        pageable = true;
      }
    }
  }

  if (!pageable || m_display.ListRowCount() == 0) {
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

void RecoverySession::ShowStructureListing(TreeItem item) {
  std::vector<COLUMNDEF>& columns = m_reader.m_definition.m_columns;
  m_reader.ClearTableLists();
  int64_t t = m_display.TreeGetData(m_display.TreeGetParent(item));
  if (t > 0) --t;
  if (InBounds(t, m_catalogue.m_tables.size()))
    m_reader.ReadFrmFile(TableBasePath(static_cast<size_t>(t)) + ".frm");

  m_display.ListDeleteAllRows();
  for (const char* heading : kStructureHeadings) m_display.ListAddColumn(heading, kListColumnWidth);
  for (const COLUMNDEF& c : columns) {
    std::string key = c.primary ? "Primary Key" : c.unique ? "Unique Key" : "";
    m_display.ListAddRow({c.name,
                          GetSqlTypeName(c, m_reader.m_definition.m_tableCharset, m_app.m_collations),
                          std::to_string(c.length), c.nullable ? "True" : "False", key});
  }

  // The list now shows the five structure columns; the next selection
  // removes exactly these.
  m_reader.ClearTableLists();
  for (const char* heading : kStructureHeadings) {
    COLUMNDEF c;
    c.name = heading;
    c.index = static_cast<uint32_t>(columns.size());
    columns.push_back(c);
  }

  size_t rows = m_display.ListRowCount();
  if (rows > 1) {
    m_display.SetCaption(m_display.TreeGetText(item) + "[" + std::to_string(rows) + "]");
  } else {
    m_display.SetCaption(std::string());
  }
}

void RecoverySession::ReadTable(size_t tableIndex, const std::string& label) {
  std::string base = TableBasePath(tableIndex);
  std::string dictionaryName = TableDictionaryName(tableIndex);
  m_reader.ReadFrmFile(base + ".frm");

  if (m_reader.m_definition.m_engineCode == kEngineInnoDB) ReadInnoDbRows(base, dictionaryName);
  // MyISAM (engine code 9) rows come from the .MYI and .MYD files (MySQL on
  // Linux writes t.MYI / t.MYD); any other engine has no rows to read.
  if (m_reader.m_definition.m_engineCode == kEngineMyISAM) {
    m_reader.ReadMyiFile(FindFileIgnoringCase(base + ".myi"));
    m_reader.ReadMydRows(FindFileIgnoringCase(base + ".myd"));
  }

  ListRenderedRows(label);
}

void RecoverySession::ReadInnoDbRows(const std::string& base, const std::string& dictionaryName) {
  // The table's own tablespace when it has one; the dictionary of ibdata1
  // when it was loaded and knows the table, else the .frm alone describes
  // the clustered index.
  m_reader.OpenTableTablespace(FindFileIgnoringCase(base + ".ibd"));
  m_reader.StartInnoDbTable(dictionaryName);
}

void RecoverySession::ListRenderedRows(const std::string& label) {
  m_display.ListDeleteAllRows();
  for (const COLUMNDEF& c : m_reader.m_definition.m_columns) m_display.ListAddColumn(c.name, kListColumnWidth);
  FillRecordList(m_display, m_reader, m_app.m_bSaveAsScript || m_app.m_bSaveInDatabase);
  m_reader.m_nRowsListed += static_cast<int64_t>(m_reader.m_rows.size());
  m_reader.m_nPageFirstRow = 0;
  m_reader.m_nPageLastRow = m_reader.m_nRowsListed;
  char caption[64];
  std::snprintf(caption, sizeof caption, "[%lld]", static_cast<long long>(m_reader.m_nPageLastRow));
  m_display.SetCaption(label + caption);
}

void RecoverySession::OnStop() {
  if (!IsRunning()) return;
  if (m_display.AskYesNo(kAskStop)) m_bStopRequested = true;
}

bool RecoverySession::OnCloseRequest() {
  if (IsRunning()) {
    m_display.ShowMessage(kStopToClose);
    return false;
  }
  if (!m_display.AskYesNo(kAskClose)) return false;
  WaitForScan();
  m_reader.CloseAllFiles();
  std::string name = m_log.FileName();
  if (!name.empty() && PathExists(name)) m_display.ShowMessage(kLogPathPrefix + name);
  m_log.Close();
  return true;
}

}  // namespace qm
