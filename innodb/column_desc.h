// InnoColumnDesc: how one field of a clustered-index record is stored, and
// the order of the fields: the clustered key (PRIMARY, else the first UNIQUE
// key on NOT NULL columns, else the hidden DB_ROW_ID), DB_TRX_ID,
// DB_ROLL_PTR, then the other stored columns in definition order.
#ifndef QUARRIMEND_INNODB_COLUMN_DESC_H_
#define QUARRIMEND_INNODB_COLUMN_DESC_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/collations.h"
#include "engine/table_definition.h"
#include "innodb/record.h"

namespace qm {

// InnoDB main types.
enum InnoMainType : uint32_t {
  kMainVarchar = 1,
  kMainChar = 2,
  kMainFixBinary = 3,
  kMainBinary = 4,
  kMainBlob = 5,
  kMainInt = 6,
  kMainSysChild = 7,
  kMainSys = 8,
  kMainFloat = 9,
  kMainDouble = 10,
  kMainDecimal = 11,
  kMainVarMysql = 12,
  kMainMysql = 13,
  kMainGeometry = 14,
};

// Flags of the precise type.
constexpr uint32_t kPreciseNotNull = 0x100;
constexpr uint32_t kPreciseUnsigned = 0x200;
constexpr uint32_t kPreciseBinaryType = 0x400;

// Longest field InnoDB stores with a fixed length.
constexpr uint32_t kMaxFixedLength = 768;

enum class FieldRole : uint8_t {
  kColumn,        // a column of the definition (or a key prefix of one)
  kRowId,         // DB_ROW_ID
  kTrxId,         // DB_TRX_ID
  kRollPointer,   // DB_ROLL_PTR
  kDropped,       // a column dropped instantly: its bytes stay in old records
};

struct InnoColumnDesc {
  uint32_t mainType = 0;
  uint32_t preciseType = 0;
  uint32_t length = 0;
  uint32_t precision = 0;
  uint32_t position = 0;
  uint32_t fixedLength = 0;  // 0: variable length
  uint32_t multiByteLengths = 0;
  std::string name;
  COLUMNDEF definition;
  FieldRole role = FieldRole::kColumn;
  // Index of the column in the definition's column list; -1 for system and
  // dropped fields and for a key field that holds only a prefix.
  int32_t cell = -1;
  // Columns added or dropped instantly by MySQL 8: the row versions the
  // field exists in (added in, 0: from the start; dropped in, 0: never),
  // whether an instant ADD before row versions came added it, and the value
  // of records written before it was added.
  uint8_t versionAdded = 0;
  uint8_t versionDropped = 0;
  bool addedByV1 = false;
  bool hasInstantDefault = false;
  bool instantDefaultNull = true;
  std::string instantDefault;

  bool IsNullable() const { return (preciseType & kPreciseNotNull) == 0; }
  bool IsSystem() const { return role == FieldRole::kRowId || role == FieldRole::kTrxId || role == FieldRole::kRollPointer; }
  // A variable length of 128 or more takes two bytes.
  bool HasBigLength() const { return length > 255 || mainType == kMainBlob || mainType == kMainGeometry; }
};

// The fixed length InnoDB gives a field of this type in the compact format
// (0 for a variable-length field).
uint32_t FixedLengthOf(uint32_t mainType, uint32_t preciseType, uint32_t length, uint32_t minBytes,
                       uint32_t maxBytes);

// The storage InnoDB uses for a column of a .frm definition.
InnoColumnDesc DescribeColumn(const COLUMNDEF& column, const CollationTable& collations);

// One part of the clustered key: a column (index into the definition's
// columns) and whether the key holds only a prefix of it.
struct ClusteredKeyPart {
  size_t column = 0;
  bool prefix = false;
};

// The clustered key of a .frm definition: the PRIMARY key's parts in key
// order, else those of the first UNIQUE key whose columns are all NOT NULL;
// empty when the table is clustered on DB_ROW_ID.
std::vector<ClusteredKeyPart> ClusteredKeyFromDefinition(const TableDefinition& definition);

// The fields of the clustered index in record order. byDefinition holds the
// stored columns in definition order (cell set); key names their indices in
// byDefinition.
std::vector<InnoColumnDesc> ArrangePhysicalColumns(const std::vector<InnoColumnDesc>& byDefinition,
                                                   const std::vector<ClusteredKeyPart>& key);

// The system fields.
InnoColumnDesc SystemField(FieldRole role);

// Number of key fields at the front of an arrangement (DB_ROW_ID counts one).
size_t KeyFieldCount(const std::vector<InnoColumnDesc>& physical);

// The compact-format view of an arrangement (every field a core field).
CompactIndexLayout CompactLayoutOf(const std::vector<InnoColumnDesc>& physical);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_COLUMN_DESC_H_
