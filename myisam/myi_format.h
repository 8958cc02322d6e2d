// The parts of a MyISAM index file (.MYI) that the row readers need: the
// record format of the data file, the base information and the field
// definitions that say how a variable-length record is packed.
//
// Every integer of the .MYI header is stored high byte first.
//
//   header (24 bytes): create options at 4 (0x0004 compressed records,
//     0x0001 variable-length records), base information position at 12,
//     unique constraint count at 19
//   state (follows the header; the header counts as its first 24 bytes):
//     open count 2, changed 1, sort key 1, then eight 8-byte numbers (rows,
//     deleted rows, split, deleted link, index and data file lengths, free
//     bytes of each), so the AUTO_INCREMENT counter, the last value the
//     table handed out, is the 8 bytes at 92
//   base information (100 bytes): see MyiBaseInfo
//   key definitions: per key 12 bytes (segment count at 0) + 18 per segment
//   unique definitions: per unique 4 bytes (segment count at 0, 2 bytes) +
//     18 per segment
//   field definitions: 7 bytes each (type 2, length 2, null bit 1, null
//     position 2); the first describes the null-flag bytes when the record
//     has any
#ifndef QUARRIMEND_MYISAM_MYI_FORMAT_H_
#define QUARRIMEND_MYISAM_MYI_FORMAT_H_

#include <cstdint>
#include <vector>

#include "engine/byte_view.h"

namespace qm {

enum class RecordFormat : uint32_t {
  Fixed = 0,       // every record has the same length
  Dynamic = 1,     // records of varying length in linked blocks
  Compressed = 2,  // packed by the compression tool (see packed_records.h)
};

constexpr uint16_t kMyiOptionPackRecord = 0x0001;
constexpr uint16_t kMyiOptionCompressRecord = 0x0004;
constexpr size_t kMyiHeaderSize = 24;
constexpr size_t kMyiOpenCountPos = 24;
constexpr size_t kMyiStateRecordsPos = 28;
constexpr size_t kMyiStateDeletedPos = 36;
constexpr size_t kMyiStateDelLinkPos = 52;
constexpr size_t kMyiStateDataLengthPos = 68;
constexpr size_t kMyiAutoIncrementPos = 92;
constexpr size_t kMyiBaseInfoSize = 100;
constexpr size_t kMyiKeyDefSize = 12;
constexpr size_t kMyiUniqueDefSize = 4;
constexpr size_t kMyiKeySegmentSize = 18;
constexpr size_t kMyiFieldDefSize = 7;

struct MyiBaseInfo {
  uint64_t keyStart = 0;
  uint64_t maxDataFileLength = 0;
  uint64_t maxKeyFileLength = 0;
  uint64_t records = 0;
  uint64_t relocRecords = 0;
  uint32_t meanRowLength = 0;
  uint32_t recordLength = 0;
  uint32_t packedRecordLength = 0;  // slot length of a fixed-length data file
  uint32_t minPackLength = 0;       // shortest packed variable-length record
  uint32_t maxPackLength = 0;
  uint32_t minBlockLength = 0;
  uint32_t fields = 0;
  uint32_t packFields = 0;
  uint8_t recordRefLength = 0;
  uint8_t keyRefLength = 0;
  uint8_t keys = 0;
  uint8_t autoKey = 0;
  uint16_t packBits = 0;  // flag bytes at the start of a packed record
  uint16_t blobs = 0;
  uint16_t maxKeyBlockLength = 0;
  uint16_t maxKeyLength = 0;
  uint16_t extraAllocBytes = 0;
  uint32_t rawWord1 = 0;  // extra allocation percentage and reserved bytes, as stored
  uint32_t rawWord2 = 0;  // reserved, as stored
};

// Storage types of a field definition.
enum MyiFieldType : int16_t {
  kMyiPlain = 0,
  kMyiEndSpace = 1,  // trailing spaces may be left out
  kMyiPreSpace = 2,  // leading spaces may be left out
  kMyiZero = 3,      // left out when every byte is zero
  kMyiBlob = 4,      // length prefix + data; length = prefix size + 8
  kMyiVarchar = 8,   // length prefix + characters
  kMyiCheck = 9,     // stored in full
};

struct MyiFieldDef {
  int16_t type = 0;
  uint16_t length = 0;  // bytes in the unpacked record
  uint8_t nullBit = 0;  // 0: the field cannot be NULL
  uint16_t nullPosition = 0;
};

// Key segment types (the column types a key segment compares by).
enum MyiKeyType : uint8_t {
  kMyiKeyText = 1,
  kMyiKeyBinary = 2,  // also unsigned TINYINT, the temporal types, ...
  kMyiKeyShort = 3,
  kMyiKeyLong = 4,
  kMyiKeyFloat = 5,
  kMyiKeyDouble = 6,
  kMyiKeyUShort = 8,
  kMyiKeyULong = 9,
  kMyiKeyLongLong = 10,
  kMyiKeyULongLong = 11,
  kMyiKeyInt24 = 12,
  kMyiKeyUInt24 = 13,
  kMyiKeyInt8 = 14,
  kMyiKeyVarText1 = 15,
  kMyiKeyVarBinary1 = 16,
  kMyiKeyVarText2 = 17,
  kMyiKeyVarBinary2 = 18,
};

// A key segment (18 bytes: type 1, collation low byte 1, null bit 1, bit
// start 1, collation high byte 1, bit length 1, flag 2, length 2, start
// in the record 4, null-flag or bit position 4).
struct MyiKeySegment {
  uint8_t type = 0;  // MyiKeyType
  uint16_t collation = 0;
  uint16_t flag = 0;
  uint16_t length = 0;
  uint32_t start = 0;  // the column's offset in the record
};

struct MyiImage {
  RecordFormat format = RecordFormat::Fixed;
  bool formatSet = false;  // the header was read
  bool baseSet = false;    // the base information lay inside the file
  // The last AUTO_INCREMENT value used (the next is one more); 0 when the
  // table has handed out none, or the image stops before the counter.
  uint64_t autoIncrement = 0;
  // The state's count of rows (deleted ones not counted), and whether the
  // table was closed since it last changed (open count 0): only then does
  // the count hold for the data file as it is.
  uint64_t stateRecords = 0;
  bool stateClosed = false;
  bool stateRecordsSet = false;
  // The state's count of deleted records and the file offset of the first
  // of their chain (all ones: none), MyISAM's; not set for Aria.
  uint64_t stateDeleted = 0;
  uint64_t stateDelLink = ~uint64_t{0};
  bool stateDeletedSet = false;
  // The state's length of the data file: where its records end (a packed
  // data file has zero bytes after them). 0 when the image stops before it.
  uint64_t stateDataLength = 0;
  MyiBaseInfo base;
  std::vector<MyiFieldDef> fields;
  // The segments of every key, key after key.
  std::vector<MyiKeySegment> keySegments;
};

// Reads the header, base information and field definitions of a .MYI image.
// False when the image holds no more than the 24 header bytes. Sections that
// run past the end of the image stop there; the field definitions read up to
// then are kept. The state's AUTO_INCREMENT counter needs only the first
// 100 bytes.
bool ParseMyi(ByteView file, MyiImage* out);

RecordFormat RecordFormatFromOptions(uint16_t createOptions);

}  // namespace qm

#endif  // QUARRIMEND_MYISAM_MYI_FORMAT_H_
