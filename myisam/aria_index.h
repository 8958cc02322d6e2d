// The parts of an Aria index file (.MAI) that the row readers need: the
// data file type, the state, the base information and the column
// definitions.
//
// Every integer of the .MAI header is stored high byte first, except the
// column order table at its end (low byte first).
//
//   header (24 bytes): magic FE FE 09 at 0, options at 4, header length
//     at 6, base information position at 12, keys at 18, uniques at 19,
//     data file type at 22 (0 fixed-length, 1 variable-length,
//     2 compressed, 3 pages)
//   state (follows the header): open count 2, changed 2, three log
//     positions of 7 bytes, then 8-byte numbers: rows at 49, deleted rows,
//     split, deleted link, first bitmap with space, index and data file
//     lengths (data at 97), empty bytes of each, AUTO_INCREMENT counter at
//     121, checksum, creating transaction
//   base information (at the header's position, 135 bytes): see AriaBase
//   key definitions: per key 12 bytes (segment count at 0) + 18 per segment
//   unique definitions: per unique 4 bytes (segment count at 0, 2 bytes) +
//     18 per segment
//   column definitions: 20 bytes each, in storage order (see AriaColumnDef)
//   column order: 2 bytes per column
#ifndef QUARRIMEND_MYISAM_ARIA_INDEX_H_
#define QUARRIMEND_MYISAM_ARIA_INDEX_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/byte_view.h"

namespace qm {

enum class AriaDataFormat : uint8_t {
  kFixed = 0,       // every record has the same length (as MyISAM's)
  kDynamic = 1,     // records of varying length in linked blocks (as MyISAM's)
  kCompressed = 2,  // packed by the compression tool
  kPage = 3,        // rows on pages with a row directory (ROW_FORMAT=PAGE)
};

// Storage types of a column definition (MyISAM's field types).
enum AriaColumnType : int16_t {
  kAriaNormal = 0,
  kAriaSkipEndSpace = 1,  // CHAR: trailing spaces left out
  kAriaSkipPreSpace = 2,
  kAriaSkipZero = 3,
  kAriaBlob = 4,
  kAriaVarchar = 8,
  kAriaCheck = 9,
};

constexpr uint16_t kAriaOptionChecksum = 0x0020;  // a checksum byte per row
constexpr size_t kAriaHeaderSize = 24;
constexpr size_t kAriaBaseInfoSize = 135;
constexpr size_t kAriaColumnDefSize = 20;

struct AriaBase {
  uint32_t recordLength = 0;      // the unpacked record
  uint32_t packedRecordLength = 0;
  uint32_t minPackLength = 0;
  uint32_t maxPackLength = 0;
  uint32_t minBlockLength = 0;
  uint16_t fields = 0;
  uint16_t fixedNotNullFields = 0;  // leading columns stored in full, always
  uint16_t maxFieldLengths = 0;     // bytes of the longest length array
  uint16_t nullBytes = 0;
  uint16_t originalNullBytes = 0;
  uint16_t fieldOffsets = 0;        // 2-byte offsets after the empty bits
  uint16_t blockSize = 0;           // of the data file's pages
  uint8_t recordRefLength = 0;
  bool transactional = false;
  uint16_t packBytes = 0;           // empty bits (pages) or pack flags (dynamic)
  uint16_t blobs = 0;
};

struct AriaColumnDef {
  uint16_t number = 0;     // place in the table (0 first)
  uint32_t offset = 0;     // first byte in the unpacked record
  int16_t type = 0;        // AriaColumnType
  uint16_t length = 0;     // bytes in the unpacked record
  uint16_t fillLength = 0;
  uint16_t nullPosition = 0;
  uint16_t emptyPosition = 0;  // byte of the empty bits
  uint8_t nullBit = 0;         // 0: the column cannot be NULL
  uint8_t emptyBit = 0;
};

struct AriaIndex {
  AriaDataFormat format = AriaDataFormat::kPage;
  uint16_t options = 0;
  // The state: the table was closed since it last changed (open count 0),
  // its rows, data file length and AUTO_INCREMENT counter (the last value
  // handed out).
  bool closed = false;
  uint64_t records = 0;
  uint64_t dataFileLength = 0;
  uint64_t autoIncrement = 0;
  AriaBase base;
  std::vector<AriaColumnDef> columns;  // in storage order
};

// Reads a .MAI image. False, with the reason in *problem, when it is not one
// or its base information or column definitions are not all inside it.
bool ParseAriaIndex(ByteView file, AriaIndex* out, std::string* problem);

// Reads the header part of the .MAI file at path (as long as its header
// length says). False when it cannot be read (*problem says why).
bool ReadAriaIndexFile(const std::string& path, AriaIndex* out, std::string* problem);

}  // namespace qm

#endif  // QUARRIMEND_MYISAM_ARIA_INDEX_H_
