// Where each column of a MyISAM record lives: its offset and length in the
// unpacked record, its null flag, and for BIT columns the high bits kept in
// the null-flag bytes. Built from the .frm definition and checked against
// the .MYI field definitions.
#ifndef QUARRIMEND_MYISAM_RECORD_LAYOUT_H_
#define QUARRIMEND_MYISAM_RECORD_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/byte_view.h"
#include "engine/collations.h"
#include "engine/table_definition.h"
#include "myisam/myi_format.h"
#include "values/value.h"

namespace qm {

struct MyisamColumn {
  bool stored = true;         // false: a VIRTUAL column, no bytes of its own
  uint32_t offset = 0;        // first byte in the unpacked record
  uint32_t length = 0;        // bytes in the unpacked record
  uint32_t prefixBytes = 0;   // VARCHAR and BLOB: bytes of the length prefix
  uint16_t nullPosition = 0;  // null-flag byte
  uint8_t nullBit = 0;        // 0: the column cannot be NULL
  uint16_t bitPosition = 0;   // BIT: null-flag byte of the first high bit
  uint8_t bitShift = 0;       // BIT: its bit number in that byte
  uint8_t bitHighBits = 0;    // BIT: how many high bits live there (m % 8)
};

struct MyisamLayout {
  std::vector<MyisamColumn> columns;  // one per column of the definition
  // Columns whose length or null flag the .frm and the .MYI tell differently
  // (the .MYI null flag is used then).
  size_t mismatches = 0;
};

// Bytes a column takes in an unpacked MyISAM record.
uint32_t MyisamColumnLength(const COLUMNDEF& c, uint32_t* prefixBytes);

MyisamLayout BuildMyisamLayout(const TableDefinition& def, const std::vector<MyiFieldDef>& fields);

// The data of a BLOB-family column of one unpacked variable-length record.
struct BlobData {
  uint32_t offset = 0;  // the column's offset in the record
  ByteView data;
};

// Decodes every column of an unpacked record (null-flag bytes first) into
// row, one value per column of def.
void DecodeMyisamRecord(const ByteView& record, const std::vector<BlobData>& blobs, const MyisamLayout& layout,
                        const TableDefinition& def, const CollationTable& collations, ValueRow* row);

// Decodes an unpacked record of a deleted row some of whose bytes are lost
// (lost[i]: byte i of the record; what the deletion wrote over). A column
// whose bytes or BIT high bits were lost is unknown (ValueKind::kUnknown).
// A nullable column that lost only its null flag is decoded when its bytes
// tell it held a value: they are neither all zeros nor the column's bytes
// in the default record (what a NULL column keeps); otherwise it is unknown
// too. scratch: reused between calls.
void DecodeDeletedRecord(ByteView record, const std::vector<BlobData>& blobs, const std::vector<bool>& lost,
                         const MyisamLayout& layout, const TableDefinition& def, const CollationTable& collations,
                         std::vector<uint8_t>* scratch, ValueRow* row);

}  // namespace qm

#endif  // QUARRIMEND_MYISAM_RECORD_LAYOUT_H_
