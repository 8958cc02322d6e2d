// Serialized dictionary information (SDI): the table definitions that a
// tablespace written by MySQL 8 carries itself, one compressed JSON document
// per dictionary object, kept in an index of their own (the SDI index,
// whose root page the tablespace header names).
//
// Also what the clustered index of such a table looks like: its root page
// and index id, and its fields in record order, as the table object lists
// them.
#ifndef QUARRIMEND_INNODB_SDI_H_
#define QUARRIMEND_INNODB_SDI_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/byte_view.h"
#include "engine/damage.h"
#include "engine/collations.h"
#include "engine/table_definition.h"
#include "innodb/page.h"
#include "innodb/system_tablespace.h"

namespace qm {

// Dictionary object types of SDI records.
constexpr uint32_t kSdiTypeTable = 1;
constexpr uint32_t kSdiTypeTablespace = 2;

// True when the tablespace header on page 0 (firstPage: its first bytes)
// says the tablespace holds SDI.
bool TablespaceHasSdi(ByteView firstPage);

// The root page of the SDI index as the tablespace header names it; 0 when
// the header names none or names no SDI page.
uint32_t SdiRootPage(const Tablespace& space);

struct SdiRecord {
  uint32_t type = 0;  // kSdiType*
  uint64_t id = 0;
  std::string json;   // the document, uncompressed
};

// The records of the SDI index, uncompressed. What cannot be read (a record
// that does not split, a value whose pages end early, a document that does
// not inflate to its stated length) is reported to sink as damage of fileName
// and passed over.
std::vector<SdiRecord> ReadSdiRecords(const Tablespace& space, DamageSink* sink, const std::string& fileName);

// The document of the table object named tableName among records (the
// file-per-table tablespace of a table holds one; a shared one many). The
// name is compared without regard to ASCII case; when no table object has
// it and there is exactly one table object, that one. Empty when none.
std::string FindSdiTableDocument(const std::vector<SdiRecord>& records, const std::string& tableName);

// One field of the clustered index in record order, as the table object
// describes it.
struct SdiIndexField {
  std::string column;       // the column's name
  bool hiddenBySe = false;  // a column InnoDB adds (DB_ROW_ID, DB_TRX_ID, FTS_DOC_ID ...)
  uint32_t ddType = 0;      // the column's type in the dictionary's numbering
  uint32_t byteLength = 0;  // the column's length in bytes
  // The index holds a prefix of that many bytes of the column only (0: the
  // whole column).
  uint32_t prefixBytes = 0;
  // What stepping over the bytes of a column the definition does not show
  // (FTS_DOC_ID, a column dropped instantly) needs.
  bool nullable = false;
  uint32_t collation = 0;
  uint32_t numericPrecision = 0;
  uint32_t numericScale = 0;
  uint32_t datetimePrecision = 0;
  uint32_t elementCount = 0;  // ENUM and SET labels
  // Columns added or dropped instantly. From MySQL 8.0.29 each carries the
  // row version it was added in (0: there from the start) or dropped in
  // (0: not dropped), and every column its place in the record
  // (physicalPos, -1: not given). A column added by MySQL 8.0.12 to 8.0.28
  // has no version (addedByV1).
  uint32_t versionAdded = 0;
  uint32_t versionDropped = 0;
  int64_t physicalPos = -1;
  bool addedByV1 = false;
  // The value of the records written before the column was added: NULL, or
  // bytes as the record would hold them.
  bool hasInstantDefault = false;
  bool instantDefaultNull = true;
  std::string instantDefault;
};

struct SdiClusteredIndex {
  uint32_t root = 0;     // 0 when the document does not name it
  uint64_t indexId = 0;  // 0 when not named
  std::vector<SdiIndexField> fields;
  // Columns were added or dropped instantly (MySQL 8.0.12 and later): the
  // records then differ in their fields by when they were written.
  bool alteredInstantly = false;
  // The fields are not in record order: a key holds a prefix of a column
  // whose place in the record the document does not say.
  bool orderUnknown = false;
};

// The clustered index (the first index) of a table object's document. False
// when the document is no table object or names no index.
bool ReadSdiClusteredIndex(const std::string& document, SdiClusteredIndex* index);

// The fields of the clustered index of def in record order as index lists
// them, each described from def's column of the same name; a field of a
// column def does not have (one the engine adds, as FTS_DOC_ID) is kept
// for its bytes only. False when index names no DB_TRX_ID.
bool DescribeColumnsFromSdi(const TableDefinition& def, const SdiClusteredIndex& index,
                            const CollationTable& collations, ClusteredFields* fields);

// The root page of the clustered index of a tablespace no dictionary and no
// SDI describe: page 3 when it is the root of an index, else the root (the
// index page of the highest level with no neighbours) of the index with the
// lowest id among the index pages of the file. 0 when no index page is
// found.
uint32_t FindClusteredRootByScan(const Tablespace& space);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_SDI_H_
