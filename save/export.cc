#include "save/export.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "definitions/db_options.h"
#include "definitions/file_name.h"
#include "definitions/sql_type_name.h"
#include "definitions/trigger_script.h"
#include "definitions/view_script.h"
#include "engine/damage.h"
#include "engine/folder.h"
#include "engine/text.h"
#include "preview/ordered_rows.h"
#include "preview/table_reader.h"
#include "save/context_statements.h"
#include "save/create_table.h"
#include "save/sql_text.h"

namespace qm {

namespace {

// Failed statements reported one by one per table; the rest are counted.
constexpr size_t kErrorsShownPerTable = 3;
// The lines of a trigger created on a server, or not.
constexpr char kTriggerCreated[] = "Trigger Created Successfully.";
constexpr char kTriggerFailed[] = "Error executing Trigger.";
// The server's own databases: left out of an export of everything.
const char* const kSystemDatabases[] = {"mysql", "performance_schema", "sys", "information_schema"};

bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(); }


std::string SameFolder(const std::string& path) { return CollapseSeparators(WithoutTrailingSeparators(path)); }

// The folder a path lies in, without a trailing separator.
std::string ParentFolder(const std::string& path) {
  std::string p = SameFolder(path);
  size_t cut = p.rfind(kPathSeparator);
  return cut == std::string::npos ? std::string() : p.substr(0, cut);
}

// The position of folder in the catalogue's database folders; npos when it
// is none of them.
size_t DatabaseOfFolder(const Catalogue& catalogue, const std::string& folder) {
  std::string wanted = SameFolder(folder);
  for (size_t i = 0; i < catalogue.m_databaseFolders.size(); ++i)
    if (SameFolder(catalogue.m_databaseFolders[i]) == wanted) return i;
  return std::string::npos;
}

size_t DatabaseOfTable(const Catalogue& catalogue, size_t table) {
  int32_t d = catalogue.m_tables[table].databaseIndex;
  return d >= 0 && static_cast<size_t>(d) < catalogue.m_databaseFolders.size() ? static_cast<size_t>(d)
                                                                               : std::string::npos;
}

size_t DatabaseOfView(const Catalogue& catalogue, size_t view) {
  return DatabaseOfFolder(catalogue, ParentFolder(catalogue.m_viewFiles[view]));
}

size_t DatabaseOfTrigger(const Catalogue& catalogue, size_t trigger) {
  return DatabaseOfFolder(catalogue, catalogue.m_triggers[trigger].folder);
}

std::string StoredDatabaseName(const Catalogue& catalogue, size_t database) {
  return std::string(LastComponent(SameFolder(catalogue.m_databaseFolders[database])));
}

std::string DatabaseName(const Catalogue& catalogue, size_t database) {
  return DecodeFileName(StoredDatabaseName(catalogue, database));
}

// A file name without its 4-character extension (".frm", ".TRG").
std::string Stem(const std::string& fileName) {
  return fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
}

// A name given as the tree shows it or as it is stored.
bool NameMatches(const std::string& stored, const std::string& given) {
  std::string label = DecodeFileName(stored);
  return label == given || label == DecodeFileName(given);
}

void SortUnique(std::vector<size_t>* list) {
  std::sort(list->begin(), list->end());
  list->erase(std::unique(list->begin(), list->end()), list->end());
}

void SortRequest(ExportRequest* request) {
  SortUnique(&request->tables);
  SortUnique(&request->views);
  SortUnique(&request->triggers);
}

// Adds everything of database d to the request.
void AddDatabase(const Catalogue& catalogue, size_t d, ExportRequest* request) {
  for (size_t i = 0; i < catalogue.m_tables.size(); ++i)
    if (DatabaseOfTable(catalogue, i) == d) request->tables.push_back(i);
  for (size_t i = 0; i < catalogue.m_viewFiles.size(); ++i)
    if (DatabaseOfView(catalogue, i) == d) request->views.push_back(i);
  for (size_t i = 0; i < catalogue.m_triggers.size(); ++i)
    if (DatabaseOfTrigger(catalogue, i) == d) request->triggers.push_back(i);
}

// Adds the object named object of database d: a table with its trigger
// file, or a view. False when it names none.
bool AddObject(const Catalogue& catalogue, size_t d, const std::string& object, ExportRequest* request) {
  bool found = false;
  for (size_t i = 0; i < catalogue.m_tables.size(); ++i) {
    if (DatabaseOfTable(catalogue, i) != d || !NameMatches(catalogue.m_tables[i].name, object)) continue;
    request->tables.push_back(i);
    found = true;
    for (size_t k = 0; k < catalogue.m_triggers.size(); ++k)
      if (DatabaseOfTrigger(catalogue, k) == d && Stem(catalogue.m_triggers[k].fileName) == catalogue.m_tables[i].name)
        request->triggers.push_back(k);
  }
  for (size_t i = 0; i < catalogue.m_viewFiles.size(); ++i) {
    if (DatabaseOfView(catalogue, i) != d) continue;
    if (!NameMatches(Stem(std::string(LastComponent(catalogue.m_viewFiles[i]))), object)) continue;
    request->views.push_back(i);
    found = true;
  }
  return found;
}

// ---- The rows of a table ----


// A column of a minimal CREATE TABLE: its name, its type and, for text,
// its character set and collation.
std::string MinimalColumn(const COLUMNDEF& c, const TableDefinition& def, const CollationTable& collations) {
  std::string out = QuoteIdentifier(c.name) + " " + GetSqlTypeName(c, def.m_tableCharset, collations);
  const CHARSETDEF& collation = collations.Lookup(c.charset);
  bool character = c.charset != 0 && c.charset != kBinaryCollation && !collation.charsetName.empty() &&
                   (c.type == kTypeVarchar || c.type == kTypeString || c.type == kTypeVarString ||
                    c.type == kTypeEnum || c.type == kTypeSet || (c.type >= kTypeTinyBlob && c.type <= kTypeBlob));
  if (character) out += " CHARACTER SET " + collation.charsetName + " COLLATE " + collation.collationName;
  return out;
}

// " ENGINE=..." for the engines whose files are read; empty otherwise.
std::string MinimalEngine(const TableDefinition& def) {
  if (def.m_engineCode == kEngineMyISAM) return " ENGINE=MyISAM";
  if (def.m_engineCode == kEngineInnoDB) return " ENGINE=InnoDB";
  if (def.m_engineCode == kEngineAria) return " ENGINE=Aria";
  return std::string();
}

// A minimal CREATE TABLE from the columns' types, for a definition the
// full statement cannot be built from.
std::string MinimalCreateTable(const TableDefinition& def, const std::string& table,
                               const CollationTable& collations) {
  std::string out = "CREATE TABLE IF NOT EXISTS " + QuoteIdentifier(table) + " (";
  bool first = true;
  for (const COLUMNDEF& c : def.m_columns) {
    if (c.isVirtual) continue;
    if (!first) out += ", ";
    first = false;
    out += MinimalColumn(c, def, collations) + (c.nullable ? " NULL" : " NOT NULL");
  }
  return out + ")" + MinimalEngine(def);
}

// The table the deleted rows of table go into: the columns whose values are
// written, each nullable, with no key, default, AUTO_INCREMENT or CHECK
// that could turn a deleted row away.
std::string DeletedRowsCreateTable(const TableDefinition& def, const std::string& table,
                                   const std::string& deletedTable, const std::vector<size_t>& columns,
                                   const CollationTable& collations) {
  std::string out = "CREATE TABLE IF NOT EXISTS " + QuoteIdentifier(deletedTable) + " (";
  for (size_t k = 0; k < columns.size(); ++k)
    out += (k ? ", " : "") + MinimalColumn(def.m_columns[columns[k]], def, collations) + " NULL";
  out += ")" + MinimalEngine(def);
  return out + " COMMENT=" + QuoteString("rows deleted from " + table + ", read back from its files");
}

// <table>_deleted, or _deleted2, _deleted3, ... when a table of the
// database already has the name (case aside); empty when even those are
// taken.
std::string DeletedTableName(const Catalogue& catalogue, size_t database, const std::string& table) {
  auto taken = [&](const std::string& name) {
    for (const TableEntry& entry : catalogue.m_tables) {
      if (entry.databaseIndex < 0 || static_cast<size_t>(entry.databaseIndex) != database) continue;
      if (ToLowerAscii(DecodeFileName(entry.name)) == ToLowerAscii(name)) return true;
    }
    return false;
  };
  const std::string base = table + "_deleted";
  // A handful of numbers: beyond that the names are not worth guessing.
  for (int n = 1; n < 100; ++n) {
    std::string name = n == 1 ? base : base + std::to_string(n);
    if (!taken(name)) return name;
  }
  return std::string();
}

struct TableJob {
  const Catalogue& catalogue;
  const SystemTablespace* system;
  const CollationTable& collations;
  std::string blobSaveFolder;  // ExportExternalBlob's folder; empty: no copies
  StatementSink& sink;
  ExportProgress& progress;
  const std::atomic<bool>* stop;
  ExportTotals& totals;
  size_t insertLimit;
  bool deletedRows;  // also the deleted rows, into <table>_deleted
};

// Hands a statement to the sink; a failure is counted and the first few of
// a table are reported.
bool Run(TableJob& job, const std::string& what, const std::string& statement, size_t* failures) {
  std::string error;
  if (job.sink.Execute(statement, &error)) return true;
  ++job.totals.errors;
  if ((*failures)++ < kErrorsShownPerTable) job.progress.Line(what + ": statement failed: " + error);
  return false;
}

}  // namespace

std::vector<size_t> InsertedColumns(const TableDefinition& def, bool generatedByServer) {
  std::vector<size_t> columns;
  for (size_t c = 0; c < def.m_columns.size(); ++c) {
    const COLUMNDEF& column = def.m_columns[c];
    // Columns the server made itself (a long UNIQUE's hash, system
    // versioning's row times) get their values from it too.
    if (column.isVirtual || (generatedByServer && column.isGenerated) || column.visibility == kInvisibleSystem ||
        column.visibility == kInvisibleFull)
      continue;
    columns.push_back(c);
  }
  return columns;
}

std::string InsertPrefix(const TableDefinition& def, const std::string& table, const std::vector<size_t>& columns) {
  std::string prefix = "INSERT INTO " + QuoteIdentifier(table) + " (";
  for (size_t k = 0; k < columns.size(); ++k)
    prefix += (k ? "," : "") + QuoteIdentifier(def.m_columns[columns[k]].name);
  return prefix + ") VALUES ";
}

namespace {

// A table as far as it is read before anything of it goes to the sink: its
// definition and statement, its rows opened, and, for a small table read
// ahead, every INSERT statement of its rows.
struct PreparedTable {
  size_t index = 0;  // in the catalogue's tables
  std::string table;
  std::string label;
  TableFiles files;
  std::unique_ptr<CTableReader> reader;
  bool definitionRead = false;
  bool opened = false;
  DamageReport damage;
  std::string create;
  bool generatedByServer = false;
  std::vector<size_t> columns;  // the columns whose values are written
  std::string prefix;
  bool readAhead = false;
  // Read ahead: the statements, each with its number of rows.
  std::vector<std::pair<std::string, uint64_t>> inserts;
  bool stopped = false;
};

// Reads the rows of t into INSERT statements of at most the job's size
// limit and hands each to emit (false from emit ends the reading). Large
// tables are read in ranges by `readers` threads (0: one per processor);
// values copied out to blobdata/ are numbered in the table's order, so a
// table that may have some is read by one thread. False when a stop or
// emit cut the reading short.
bool ReadInserts(const TableJob& job, PreparedTable* t, size_t readers,
                 const std::function<bool(std::string&&, uint64_t)>& emit) {
  CTableReader& reader = *t->reader;
  const RowSource& source = *reader.rows();
  const std::vector<size_t>& columns = t->columns;
  const std::string& prefix = t->prefix;
  std::string insert = prefix;
  uint64_t inInsert = 0;
  bool emitting = true;
  // A value stored outside its record was not read (set by the reading
  // threads).
  std::atomic<bool> unread{false};
  auto flush = [&]() {
    if (inInsert) {
      // The statement is handed over as it is; the next one starts in a
      // buffer of its own, of the size the last one needed (at most 4 times
      // the limit).
      const size_t capacity = std::min(insert.capacity(), 4 * job.insertLimit);
      std::string full = std::move(insert);
      insert = std::string();
      insert.reserve(capacity);
      emitting = emit(std::move(full), inInsert) && emitting;
    }
    insert.assign(prefix);
    inInsert = 0;
  };
  const TableFiles files = t->files;
  auto openAnother = [&reader, files, &job](DamageSink* sink) {
    return reader.OpenAnotherSource(files, job.system, ExternalValues::kReadInFull, sink);
  };
  OrderedReadOptions reading;
  reading.readers = job.blobSaveFolder.empty() || !source.MayHaveExternalValues() ? readers : 1;
  // The rows' tuples are made on the reading threads.
  reading.rowText = [&columns, &unread](const ValueRow& row, std::string* out) {
    if (!AppendSqlTuple(row, columns, out)) unread = true;
  };
  bool stopped = !ReadRowsInOrder(source, openAnother, reading, &t->damage, [&](const RowBatch& batch, const RowTexts& tuples) {
    if (Stopped(job.stop) || !emitting) return false;
    for (size_t i = 0; i < batch.rows.size(); ++i) {
      // A tuple that would make the statement too long starts the next.
      const std::string_view tuple = tuples.Row(i);
      if (inInsert && insert.size() + 1 + tuple.size() > job.insertLimit) flush();
      if (inInsert) insert.push_back(',');
      insert.append(tuple);
      ++inInsert;
    }
    return true;
  });
  if (!stopped) flush();
  if (unread)
    t->damage.Report(DamageEvent{files.base, 0, DamageUnit::kChain,
                                 "a value stored on BLOB pages could not be read (written as NULL)"});
  return !stopped && emitting;
}


// Tables whose own data file is at most this long are read ahead on the
// table workers, their statements kept until the sink takes them.
constexpr uint64_t kReadAheadBytes = uint64_t{1} << 20;

// Reads the definition of the table at index and opens its rows; with
// readAhead, the rows of a small table are read into INSERT statements too.
// Touches no sink: runs on the table workers.
void PrepareTable(const TableJob& job, size_t index, const std::string& database, bool readAhead,
                  PreparedTable* t) {
  const Catalogue& catalogue = job.catalogue;
  t->index = index;
  t->table = DecodeFileName(catalogue.m_tables[index].name);
  t->label = database + "." + t->table;
  t->files = TableFiles{catalogue.TableBasePath(index), catalogue.TableDictionaryName(index)};
  t->reader = std::make_unique<CTableReader>(job.collations);
  CTableReader& reader = *t->reader;
  t->definitionRead = reader.ReadTableDefinition(t->files, job.system) && !reader.definition().m_columns.empty();
  if (!t->definitionRead) return;
  // The rows are opened first: that also reads the table's next
  // AUTO_INCREMENT value (kept by its storage, not its .frm) into the
  // definition the statement is built from.
  reader.SetBlobExportFolder(job.blobSaveFolder);
  t->opened = reader.OpenRows(t->files, job.system, ExternalValues::kReadInFull, &t->damage);
  const TableDefinition& def = reader.definition();
  t->create = BuildCreateTable(def, t->table, job.collations);
  // The full statement recreates the generated columns, whose values the
  // server then computes; the minimal one keeps STORED ones as plain columns.
  t->generatedByServer = !t->create.empty();
  if (t->create.empty()) t->create = MinimalCreateTable(def, t->table, job.collations);
  t->columns = InsertedColumns(def, t->generatedByServer);
  t->prefix = InsertPrefix(def, t->table, t->columns);
  if (!readAhead || !t->opened) return;
  // Values copied out to blobdata/ are numbered in the export's order: a
  // table that may have some is read when its turn comes.
  const RowSource& source = *reader.rows();
  const std::optional<uint64_t> stored = source.StoredBytes();
  if (!stored || *stored > kReadAheadBytes || (!job.blobSaveFolder.empty() && source.MayHaveExternalValues()))
    return;
  t->readAhead = true;
  t->stopped = !ReadInserts(job, t, 1, [t](std::string&& insert, uint64_t rows) {
    t->inserts.emplace_back(std::move(insert), rows);
    return true;
  });
}

// Writes the deleted rows of a table written before into <table>_deleted,
// made when the first of them has been read (a table with none gets no
// such table). False when a stop cut it short.
bool WriteDeletedRows(TableJob& job, const std::string& database, const PreparedTable& live) {
  const std::string what = live.label + ", deleted rows";
  PreparedTable t;
  t.index = live.index;
  t.files = live.files;
  t.reader = std::make_unique<CTableReader>(job.collations);
  CTableReader& reader = *t.reader;
  if (!reader.ReadTableDefinition(t.files.base) || reader.definition().m_columns.empty()) return true;
  t.table = DeletedTableName(job.catalogue, DatabaseOfTable(job.catalogue, t.index), live.table);
  if (t.table.empty()) {
    ++job.totals.errors;
    job.progress.Line(what + ": not saved: every name tried for their table is taken");
    return true;
  }
  t.label = database + "." + t.table;
  if (job.sink.TableExists(database, t.table)) {
    ++job.totals.tablesSkipped;
    job.progress.Line(t.label + ": exists on the server, skipped");
    return true;
  }
  reader.SetBlobExportFolder(job.blobSaveFolder);
  reader.SetRowSelection(RowSelection::kDeleted);
  t.opened = reader.OpenRows(t.files, job.system, ExternalValues::kReadInFull, &t.damage);
  // Every stored column gets the value the record holds: generated ones
  // become plain columns.
  t.columns = InsertedColumns(reader.definition(), false);
  t.prefix = InsertPrefix(reader.definition(), t.table, t.columns);
  const std::string create =
      DeletedRowsCreateTable(reader.definition(), live.table, t.table, t.columns, job.collations);
  size_t failures = 0;
  bool created = false;
  bool createFailed = false;
  uint64_t rows = 0;
  bool stopped = false;
  if (t.opened) {
    ReadInserts(job, &t, 0, [&](std::string&& insert, uint64_t inInsert) {
      if (!created && !(created = Run(job, what, create, &failures))) {
        createFailed = true;
        return false;
      }
      if (Run(job, t.label, insert, &failures)) rows += inInsert;
      return true;
    });
    stopped = Stopped(job.stop);
  }
  std::string line = what + ": ";
  if (createFailed) {
    line += "not saved: " + t.table + " cannot be made";
  } else if (created) {
    ++job.totals.deletedTables;
    job.totals.deletedRows += rows;
    line += std::to_string(rows) + (rows == 1 ? " row" : " rows") + " into " + t.table;
  } else {
    line += "none found";
  }
  if (failures > kErrorsShownPerTable)
    line += "; " + std::to_string(failures) + " statements failed";
  if (!t.damage.empty()) {
    // Counted once per table, with the damage of its live rows.
    if (live.damage.empty()) ++job.totals.damagedTables;
    // Rows read: some parts were passed over; none: nothing could be read.
    const std::string passed =
        (created || createFailed ? "damaged parts skipped: " : "not read: ") + t.damage.Summary();
    job.sink.Comment(live.table + ", deleted rows: " + passed);
    line += "; " + passed;
  }
  job.progress.Line(line);
  return !stopped;
}

// Writes a prepared table to the sink: its CREATE TABLE and its rows (read
// now unless they were read ahead). False when a stop cut it short.
bool WriteTable(TableJob& job, const std::string& database, PreparedTable& t) {
  const std::string& label = t.label;
  if (job.sink.TableExists(database, t.table)) {
    ++job.totals.tablesSkipped;
    job.progress.Line(label + ": exists on the server, skipped");
    return true;
  }
  CTableReader& reader = *t.reader;
  if (!t.definitionRead) {
    ++job.totals.damagedTables;
    std::string why = "skipped: its definition (.frm) cannot be read (" + reader.frmError() + ")";
    job.sink.Comment(t.table + ": " + why);
    job.progress.Line(label + ": " + why);
    return true;
  }
  size_t failures = 0;
  if (!Run(job, label, t.create, &failures)) {
    job.progress.Line(label + ": its rows are not written");
    return true;
  }

  // Rows count as written once their statement went through.
  uint64_t rows = 0;
  auto execute = [&](const std::string& insert, uint64_t inInsert) {
    if (Run(job, label, insert, &failures)) rows += inInsert;
  };
  bool stopped = t.stopped;
  if (t.opened && t.readAhead) {
    for (const auto& [insert, inInsert] : t.inserts) {
      if (Stopped(job.stop)) {
        stopped = true;
        break;
      }
      execute(insert, inInsert);
    }
    std::vector<std::pair<std::string, uint64_t>>().swap(t.inserts);
  } else if (t.opened) {
    stopped = !ReadInserts(job, &t, 0, [&](std::string&& insert, uint64_t inInsert) {
      execute(insert, inInsert);
      return true;
    });
  }
  if (stopped) return false;

  if (failures > kErrorsShownPerTable)
    job.progress.Line(label + ": " + std::to_string(failures) + " statements failed");
  std::string line = label + ": " + std::to_string(rows) + (rows == 1 ? " row" : " rows");
  if (reader.rows()) ++job.totals.tables;
  job.totals.rows += rows;
  if (!t.damage.empty()) {
    ++job.totals.damagedTables;
    job.sink.Comment(t.table + ": damaged parts skipped: " + t.damage.Summary());
    line += "; damaged parts skipped: " + t.damage.Summary();
  }
  job.progress.Line(line);
  if (job.deletedRows && t.opened) return WriteDeletedRows(job, database, t);
  return true;
}

// Prepares the tables of a list on worker threads, at most `ahead` of them
// before the one the caller takes, and hands them over in the list's order.
class TablePrefetch {
 public:
  using PrepareFn = std::function<void(size_t position, PreparedTable* table)>;

  TablePrefetch(size_t count, size_t workers, size_t ahead, PrepareFn prepare)
      : prepare_(std::move(prepare)), tables_(count), ready_(count, false), ahead_(std::max<size_t>(1, ahead)) {
    workers = std::min(std::max<size_t>(1, workers), count);
    for (size_t w = 0; w < workers; ++w) threads_.emplace_back([this] { Work(); });
  }
  ~TablePrefetch() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  TablePrefetch(const TablePrefetch&) = delete;
  TablePrefetch& operator=(const TablePrefetch&) = delete;

  // The table at position, once prepared; positions are taken in order,
  // each once.
  std::unique_ptr<PreparedTable> Take(size_t position) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return ready_[position]; });
    taken_ = position + 1;
    changed_.notify_all();
    return std::move(tables_[position]);
  }

 private:
  void Work() {
    for (;;) {
      size_t position;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // Each turn claims a position of the list: at most its length.
        changed_.wait(lock, [&] { return quit_ || next_ >= tables_.size() || next_ < taken_ + ahead_; });
        if (quit_ || next_ >= tables_.size()) return;
        position = next_++;
      }
      auto table = std::make_unique<PreparedTable>();
      prepare_(position, table.get());
      {
        std::lock_guard<std::mutex> lock(mutex_);
        tables_[position] = std::move(table);
        ready_[position] = true;
      }
      changed_.notify_all();
    }
  }

  PrepareFn prepare_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<PreparedTable>> tables_;
  std::vector<bool> ready_;
  const size_t ahead_;
  size_t next_ = 0;   // the next position a worker claims
  size_t taken_ = 0;  // the positions handed over
  bool quit_ = false;
  std::vector<std::thread> threads_;
};

// ---- Views and triggers ----

struct ViewJob {
  size_t index;
  std::string name;
  std::string statement;     // in UTF-8: where the names of other views are looked for
  StoredView stored;         // what the statements to run are made from
  bool readable = false;
  std::vector<size_t> uses;  // positions of the other views it names
  bool done = false;
};

// The views of a database in an order where a view comes after the views
// it names (by their quoted names in its query); views that name each other
// in a circle keep the catalogue's order.
std::vector<ViewJob> OrderViews(const Catalogue& catalogue, const std::vector<size_t>& views) {
  std::vector<ViewJob> jobs;
  for (size_t v : views) {
    ViewJob job;
    job.index = v;
    job.name = ViewNameFromPath(catalogue.m_viewFiles[v]);
    job.readable = ReadStoredView(catalogue.m_viewFiles[v], &job.stored);
    if (job.readable) job.statement = CreateViewStatement(job.stored, job.stored.name, Utf8OrCp1252(job.stored.query));
    jobs.push_back(std::move(job));
  }
  for (size_t i = 0; i < jobs.size(); ++i) {
    std::string self = QuoteIdentifier(jobs[i].name);
    size_t at = jobs[i].statement.find(self);
    size_t body = at == std::string::npos ? 0 : at + self.size();
    for (size_t k = 0; k < jobs.size(); ++k)
      if (k != i && jobs[i].statement.find(QuoteIdentifier(jobs[k].name), body) != std::string::npos)
        jobs[i].uses.push_back(k);
  }
  std::vector<ViewJob> ordered;
  // Each round moves one view: at most jobs.size() rounds of one pass each.
  for (size_t round = 0; round < jobs.size(); ++round) {
    size_t pick = jobs.size();
    for (size_t i = 0; i < jobs.size() && pick == jobs.size(); ++i) {
      if (jobs[i].done) continue;
      bool ready = std::all_of(jobs[i].uses.begin(), jobs[i].uses.end(), [&](size_t k) { return jobs[k].done; });
      if (ready) pick = i;
    }
    // A circle: the first view left goes next.
    for (size_t i = 0; i < jobs.size() && pick == jobs.size(); ++i)
      if (!jobs[i].done) pick = i;
    jobs[pick].done = true;
    ordered.push_back(jobs[pick]);
  }
  return ordered;
}

// Runs the statements of a view or trigger: its creation context, its
// CREATE statement, and the export's session set back. False, with the
// reason, when the object was not created. The session is set back whenever
// its values were kept; a failure to do so is reported on its own line.
bool RunObject(StatementSink& sink, const ObjectStatements& object, bool trigger, const std::string& label,
               ExportProgress& progress, ExportTotals& totals, std::string* error) {
  if (!object.note.empty()) sink.Comment(object.note);
  if (!object.keep.empty() && !sink.Execute(object.keep, error)) return false;
  if (!object.charset.empty()) sink.SetClientCharset(object.charset);
  bool created = true;
  for (const std::string& statement : object.set)
    if (!(created = sink.Execute(statement, error))) break;
  if (created) created = trigger ? sink.ExecuteTrigger(object.create, error) : sink.Execute(object.create, error);
  if (!object.charset.empty()) sink.SetClientCharset(std::string());
  std::string restoreError;
  if (!object.restore.empty() && !sink.Execute(object.restore, &restoreError)) {
    ++totals.errors;
    progress.Line(label + ": the session's settings could not be set back: " + restoreError);
  }
  return created;
}

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", s);
  return buf;
}

std::string Plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

ExportRequest RequestFromNodes(const Catalogue& catalogue, const std::vector<NodeId>& checked) {
  ExportRequest request;
  std::vector<NodeId> pending(checked.begin(), checked.end());
  std::vector<bool> seen(catalogue.m_nodes.size() + 1, false);
  // Every node is taken at most once: bounded by the number of nodes.
  while (!pending.empty()) {
    NodeId id = pending.back();
    pending.pop_back();
    const CatalogueNode* node = catalogue.Node(id);
    if (!node || seen[id]) continue;
    seen[id] = true;
    switch (node->kind) {
      case NodeKind::kTable:
        if (node->entry < catalogue.m_tables.size()) request.tables.push_back(node->entry);
        break;
      case NodeKind::kView:
        if (node->entry < catalogue.m_viewFiles.size()) request.views.push_back(node->entry);
        break;
      case NodeKind::kTrigger:
        if (node->entry < catalogue.m_triggers.size()) request.triggers.push_back(node->entry);
        break;
      case NodeKind::kKeys:
        break;  // the structure alone: nothing to save
      case NodeKind::kGroup:
        for (NodeId child : node->children) pending.push_back(child);
        break;
    }
  }
  SortRequest(&request);
  return request;
}

bool RequestFromNames(const Catalogue& catalogue, const std::vector<std::string>& names, ExportRequest* request,
                      std::string* unknown) {
  *request = ExportRequest();
  const size_t databases = catalogue.m_databaseFolders.size();
  if (names.empty()) {
    for (size_t d = 0; d < databases; ++d) {
      std::string name = DatabaseName(catalogue, d);
      bool system = std::any_of(std::begin(kSystemDatabases), std::end(kSystemDatabases),
                                [&](const char* s) { return name == s; });
      if (!system) AddDatabase(catalogue, d, request);
    }
    SortRequest(request);
    return true;
  }
  for (const std::string& given : names) {
    bool found = false;
    for (size_t d = 0; d < databases && !found; ++d) {
      if (NameMatches(StoredDatabaseName(catalogue, d), given)) {
        AddDatabase(catalogue, d, request);
        found = true;
      }
    }
    // DATABASE.OBJECT; either name may hold dots, so every dot is tried.
    for (size_t dot = given.find('.'); dot != std::string::npos && !found; dot = given.find('.', dot + 1)) {
      std::string database = given.substr(0, dot), object = given.substr(dot + 1);
      for (size_t d = 0; d < databases && !found; ++d)
        if (NameMatches(StoredDatabaseName(catalogue, d), database))
          found = AddObject(catalogue, d, object, request);
    }
    if (!found) {
      if (unknown) *unknown = given;
      return false;
    }
  }
  SortRequest(request);
  return true;
}

ExportTotals RunExport(const Catalogue& catalogue, const SystemTablespace* system, const CollationTable& collations,
                       const ExportRequest& request, const ExportOptions& options, StatementSink& sink,
                       ExportProgress& progress, const std::atomic<bool>* stop) {
  const auto started = std::chrono::steady_clock::now();
  ExportTotals totals;

  // The databases of the request, in the catalogue's order.
  std::vector<size_t> databases;
  for (size_t t : request.tables)
    if (t < catalogue.m_tables.size()) databases.push_back(DatabaseOfTable(catalogue, t));
  for (size_t v : request.views)
    if (v < catalogue.m_viewFiles.size()) databases.push_back(DatabaseOfView(catalogue, v));
  for (size_t g : request.triggers)
    if (g < catalogue.m_triggers.size()) databases.push_back(DatabaseOfTrigger(catalogue, g));
  SortUnique(&databases);
  if (!databases.empty() && databases.back() == std::string::npos) databases.pop_back();

  // Values stored on BLOB pages are copied into <blobFolder>, which
  // ExportExternalBlob knows as "<its parent>/blobdata".
  std::string blobSaveFolder;
  if (!options.blobFolder.empty()) {
    std::string folder = SameFolder(options.blobFolder);
    if (LastComponent(folder) != "blobdata") {
      progress.Line("values stored on BLOB pages are not copied: " + options.blobFolder +
                    " is not a folder named blobdata");
    } else if (!IsDirectory(folder) && !MakeDirectory(folder)) {
      progress.Line("values stored on BLOB pages are not copied: cannot create " + folder);
    } else {
      blobSaveFolder = ParentFolder(folder);
      if (blobSaveFolder.empty()) blobSaveFolder = ".";
    }
  }

  TableJob job{catalogue, system,   collations, blobSaveFolder,      sink,
               progress,  stop,     totals,     options.insertLimit, options.deletedRows};
  const size_t workers =
      options.tableWorkers ? options.tableWorkers : std::max<size_t>(1, std::thread::hardware_concurrency());
  for (size_t d : databases) {
    if (Stopped(stop)) {
      totals.stopped = true;
      break;
    }
    const std::string database = DatabaseName(catalogue, d);
    std::string error;
    sink.SetStoredDatabaseName(StoredDatabaseName(catalogue, d));
    sink.SetDatabaseOptions(ReadDatabaseOptions(catalogue.m_databaseFolders[d]));
    if (!sink.BeginDatabase(database, &error)) {
      ++totals.errors;
      progress.Line("database " + database + ": nothing of it is saved: " + error);
      continue;
    }
    std::vector<size_t> tables;
    for (size_t t : request.tables)
      if (t < catalogue.m_tables.size() && DatabaseOfTable(catalogue, t) == d) tables.push_back(t);
    {
      // The tables are read on workers, a few ahead of the one written;
      // small ones are read whole there, large ones in ranges when their
      // turn comes.
      TablePrefetch prefetch(tables.size(), workers, 2 * workers, [&](size_t position, PreparedTable* table) {
        if (!Stopped(stop)) PrepareTable(job, tables[position], database, true, table);
      });
      for (size_t position = 0; position < tables.size(); ++position) {
        std::unique_ptr<PreparedTable> table = prefetch.Take(position);
        if (Stopped(stop) || !table->reader || !WriteTable(job, database, *table)) {
          totals.stopped = true;
          break;
        }
      }
    }

    // The views after every table, a view after the views it uses.
    std::vector<size_t> views;
    for (size_t v : request.views)
      if (v < catalogue.m_viewFiles.size() && DatabaseOfView(catalogue, v) == d) views.push_back(v);
    std::vector<ViewJob> ordered = totals.stopped ? std::vector<ViewJob>() : OrderViews(catalogue, views);
    for (const ViewJob& v : ordered) {
      if (Stopped(stop)) {
        totals.stopped = true;
        break;
      }
      const std::string label = database + "." + v.name;
      if (sink.TableExists(database, v.name)) {
        ++totals.tablesSkipped;
        progress.Line(label + ": view exists on the server, skipped");
        continue;
      }
      if (!v.readable) {
        ++totals.errors;
        sink.Comment("view " + v.name + ": its file cannot be read");
        progress.Line(label + ": the view's file cannot be read");
        continue;
      }
      if (RunObject(sink, StatementsOfView(v.stored), false, label, progress, totals, &error)) {
        ++totals.views;
        progress.Line(label + ": view");
      } else {
        ++totals.errors;
        progress.Line(label + ": the view failed: " + error);
      }
    }

    // The triggers last: none of them fires on the rows written above.
    for (size_t g : request.triggers) {
      if (totals.stopped || g >= catalogue.m_triggers.size() || DatabaseOfTrigger(catalogue, g) != d) continue;
      if (Stopped(stop)) {
        totals.stopped = true;
        break;
      }
      const TriggerEntry& entry = catalogue.m_triggers[g];
      const std::string label = database + "." + DecodeFileName(Stem(entry.fileName));
      std::vector<StoredTrigger> triggers = StoredTriggers(JoinPath(entry.folder, entry.fileName));
      if (triggers.empty()) {
        ++totals.errors;
        sink.Comment("trigger file " + entry.fileName + ": no trigger can be read from it");
        progress.Line(label + ": no trigger can be read from its trigger file");
        continue;
      }
      size_t written = 0;
      for (const StoredTrigger& trigger : triggers) {
        bool created = RunObject(sink, StatementsOfTrigger(trigger), true, label, progress, totals, &error);
        if (sink.RunsStatements()) progress.Line(created ? kTriggerCreated : kTriggerFailed);
        if (created) {
          ++written;
        } else {
          ++totals.errors;
          progress.Line(label + ": a trigger failed: " + error);
        }
      }
      totals.triggers += written;
      progress.Line(label + ": " + Plural(written, "trigger", "triggers"));
    }

    if (totals.stopped) {
      sink.AbandonDatabase();
      progress.Line("database " + database + ": stopped; its script is not kept");
      break;
    }
    if (!sink.EndDatabase(&error)) {
      ++totals.errors;
      progress.Line("database " + database + ": " + error);
    }
  }

  totals.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::string summary = std::string(totals.stopped ? "Stopped" : "Done") + ": " +
                        Plural(totals.tables, "table", "tables") + ", " + Plural(totals.rows, "row", "rows") + ", " +
                        Plural(totals.views, "view", "views") + ", " +
                        Plural(totals.triggers, "trigger", "triggers") + " in " + Seconds(totals.seconds) + " s";
  if (options.deletedRows)
    summary += "; " + Plural(totals.deletedRows, "deleted row", "deleted rows") + " in " +
               Plural(totals.deletedTables, "_deleted table", "_deleted tables");
  if (totals.tablesSkipped) summary += "; " + Plural(totals.tablesSkipped, "table", "tables") + " already there";
  if (totals.damagedTables)
    summary += "; " + Plural(totals.damagedTables, "table", "tables") + " with damaged parts skipped";
  if (totals.errors) summary += "; " + Plural(totals.errors, "statement", "statements") + " failed";
  progress.Line(summary);
  return totals;
}

}  // namespace qm
