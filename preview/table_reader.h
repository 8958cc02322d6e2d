// CTableReader: the table a selection shows. It reads the table's
// definition from its .frm file and opens its rows through the row source
// of its storage engine; OpenRowSource is the one place that knows both
// engines.
#ifndef QUARRIMEND_PREVIEW_TABLE_READER_H_
#define QUARRIMEND_PREVIEW_TABLE_READER_H_

#include <memory>
#include <string>
#include <utility>

#include "engine/collations.h"
#include "engine/damage.h"
#include "engine/table_definition.h"
#include "innodb/innodb_rows.h"
#include "innodb/system_tablespace.h"
#include "values/row_source.h"

namespace qm {

// Where a table's files are: base is the data folder's database folder
// joined with the table's stored name (no extension); dictionaryName is
// "database/table" as the InnoDB dictionary lists it.
struct TableFiles {
  std::string base;
  std::string dictionaryName;
};

// The row source of the table of def, by its storage engine: MyISAM from
// base.MYI/.MYD, InnoDB from base.ibd or the system tablespace. Null when
// no rows can be read; the reason goes to sink. blobExportFolder: see
// CTableReader::SetBlobExportFolder.
std::unique_ptr<RowSource> OpenRowSource(const TableDefinition& def, const CollationTable& collations,
                                         const TableFiles& files, const SystemTablespace* system,
                                         ExternalValues externals, DamageSink* sink,
                                         const std::string& blobExportFolder = std::string(),
                                         RowSelection selection = RowSelection::kLive, bool pageScan = false);

// The next AUTO_INCREMENT value of the table of def as its row source's
// files keep it (the .MYI state, the InnoDB clustered index root): one past
// the last value handed out. 0 when the table has no AUTO_INCREMENT column
// or no counter is kept. rows may be null.
uint64_t StoredNextAutoIncrement(const TableDefinition& def, const RowSource* rows);

// Where a table's definition was read from.
enum class DefinitionSource : uint8_t {
  kNone,
  kFrm,         // its .frm file
  kSdi,         // the table definition its .ibd file carries (MySQL 8)
  kDictionary,  // the InnoDB dictionary of the system tablespace
  kMyi,         // the field definitions of its .MYI file
  kStatement,   // a CREATE TABLE statement the user supplied
};

class CTableReader {
 public:
  explicit CTableReader(const CollationTable& collations) : collations_(collations) {}
  CTableReader(const CTableReader&) = delete;
  CTableReader& operator=(const CTableReader&) = delete;

  // Reads the definition of the .frm file at path, replacing the one held
  // (and closing its rows). False when it could not be read: frmError()
  // says why, definition() holds what was read before the failure.
  bool ReadFrmFile(const std::string& path);
  // Reads the definition of the table whose files are base.*: its .frm
  // file when there is one, else the table definition (SDI) that its .ibd
  // file carries (MySQL 8 writes no .frm). As ReadFrmFile otherwise.
  bool ReadTableDefinition(const std::string& base);
  // The same, and for a table without either: its columns and keys as the
  // InnoDB dictionary of system lists files.dictionaryName, else the field
  // definitions of its .MYI file (see innodb/dictionary_definition.h and
  // myisam/myi_definition.h for what each cannot tell). system may be null.
  bool ReadTableDefinition(const TableFiles& files, const SystemTablespace* system);
  // Holds def, given from elsewhere (a CREATE TABLE statement the user
  // supplied), as if read from source.
  void UseDefinition(TableDefinition def, const std::string& source);
  // Where the held definition came from.
  DefinitionSource definitionSource() const { return source_; }
  // Opens the rows of the table whose definition is held. False when no
  // rows can be read (the reason went to sink). A table with an
  // AUTO_INCREMENT column also gets its next value, which the storage keeps
  // and the .frm does not, into definition().m_autoIncrement (0 when the
  // storage holds no counter).
  // Another source of the held table's rows, opened as OpenRows opened
  // the held one (for readers on other threads); null when none opens (the
  // reason goes to sink).
  std::unique_ptr<RowSource> OpenAnotherSource(const TableFiles& files, const SystemTablespace* system,
                                               ExternalValues externals, DamageSink* sink) const;
  bool OpenRows(const TableFiles& files, const SystemTablespace* system, ExternalValues externals,
                DamageSink* sink);
  // Closes the rows and forgets the definition.
  void Close();
  // Save mode: the rows opened next copy every InnoDB value they read in
  // full from BLOB pages into <saveFolder>/blobdata/ (ExportExternalBlob).
  // Empty (the default): nothing is copied.
  void SetBlobExportFolder(std::string saveFolder) { blobExportFolder_ = std::move(saveFolder); }
  // The rows opened next: the live ones (the default) or the deleted ones
  // whose records are still in the table's files.
  void SetRowSelection(RowSelection selection) { selection_ = selection; }
  RowSelection rowSelection() const { return selection_; }
  // InnoDB: the rows opened next are read by a page scan (every leaf page
  // of the clustered index in the file; InnoDbRowSource::SetPageScan).
  // MyISAM files are read whole either way.
  void SetPageScan(bool scan) { pageScan_ = scan; }

  const TableDefinition& definition() const { return definition_; }
  const std::string& frmError() const { return frmError_; }
  // The open row source, or null.
  RowSource* rows() const { return rows_.get(); }

 private:
  const CollationTable& collations_;
  TableDefinition definition_;
  std::string frmError_;
  // The file the held definition was read from (for reports).
  std::string definitionFile_;
  DefinitionSource source_ = DefinitionSource::kNone;
  std::string blobExportFolder_;
  RowSelection selection_ = RowSelection::kLive;
  bool pageScan_ = false;
  std::unique_ptr<RowSource> rows_;
};

}  // namespace qm

#endif  // QUARRIMEND_PREVIEW_TABLE_READER_H_
