// The export of what was recovered: checked tables, views and triggers of a
// scanned data folder, as statements into a StatementSink (script files or
// a live server). Rows are read through the row sources a batch at a time.
#ifndef QUARRIMEND_SAVE_EXPORT_H_
#define QUARRIMEND_SAVE_EXPORT_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/collations.h"
#include "engine/table_definition.h"
#include "innodb/system_tablespace.h"
#include "run/catalogue.h"
#include "save/statement_sink.h"

namespace qm {

// What to export: positions in the catalogue's lists.
struct ExportRequest {
  std::vector<size_t> tables;    // m_tables
  std::vector<size_t> views;     // m_viewFiles
  std::vector<size_t> triggers;  // m_triggers
  bool empty() const { return tables.empty() && views.empty() && triggers.empty(); }
};

// The objects under the checked nodes (a database node: everything in it).
ExportRequest RequestFromNodes(const Catalogue& catalogue, const std::vector<NodeId>& checked);
// The objects named DATABASE or DATABASE.TABLE (as the tree shows them or as
// stored); every object of the data folder when names is empty. False, with
// the unknown name in *unknown, when a name matches nothing.
bool RequestFromNames(const Catalogue& catalogue, const std::vector<std::string>& names, ExportRequest* request,
                      std::string* unknown);

class ExportProgress {
 public:
  virtual ~ExportProgress() = default;
  // One line of progress for the output pane and the log.
  virtual void Line(const std::string& text) = 0;
};

struct ExportTotals {
  size_t tables = 0;         // tables whose rows were written
  size_t tablesSkipped = 0;  // tables and views the target already had
  size_t views = 0;
  size_t triggers = 0;
  uint64_t rows = 0;
  // With ExportOptions::deletedRows: the <table>_deleted tables made and
  // the deleted rows written into them.
  size_t deletedTables = 0;
  uint64_t deletedRows = 0;
  size_t errors = 0;         // statements that failed
  size_t damagedTables = 0;  // tables the damage report flagged
  bool stopped = false;
  double seconds = 0;
};

struct ExportOptions {
  // Script mode: where ExportExternalBlob writes its numbered files
  // (<saving folder>/blobdata/, created when missing); empty: none are
  // written.
  std::string blobFolder;
  // An INSERT statement grows to about this many bytes before the next one
  // starts (a single row longer than this gets a statement of its own).
  size_t insertLimit = size_t{1} << 20;
  // Threads that read tables ahead of the one being written (0: one per
  // processor). The statements reach the sink in the same order whatever
  // the number.
  size_t tableWorkers = 0;
  // Also the rows deleted from each table whose records are still in its
  // files: into a table of their own, <table>_deleted, made after the table
  // when it has any (none otherwise), never into the table itself. It has
  // the table's stored columns, each nullable (a value the deletion wrote
  // over is NULL), and no keys and no AUTO_INCREMENT, so that every deleted
  // row loads whatever key values it shares with live or other deleted
  // rows. A name the database already uses gets a number: _deleted2, ...
  bool deletedRows = false;
};

// The columns of def whose values an INSERT writes, in column order: not
// those the server computes itself (VIRTUAL columns, generated ones when
// generatedByServer - the table is created with their expressions -, a
// long UNIQUE's hash, system versioning's row times).
std::vector<size_t> InsertedColumns(const TableDefinition& def, bool generatedByServer);
// "INSERT INTO `table` (`a`,`b`) VALUES " for those columns.
std::string InsertPrefix(const TableDefinition& def, const std::string& table, const std::vector<size_t>& columns);

ExportTotals RunExport(const Catalogue& catalogue, const SystemTablespace* system, const CollationTable& collations,
                       const ExportRequest& request, const ExportOptions& options, StatementSink& sink,
                       ExportProgress& progress, const std::atomic<bool>* stop);

}  // namespace qm

#endif  // QUARRIMEND_SAVE_EXPORT_H_
