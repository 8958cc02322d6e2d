// Records of an index page in the two row formats, split into fields.
//
// A record is addressed by its origin: the byte offset in the page where its
// data begins. Its header lies just below the origin. Every offset and
// length read here is checked against the 16 KiB page: a record whose fields
// would reach outside the page, whose end offsets decrease or whose length
// bytes would lie below the page start is reported as damaged.
#ifndef QUARRIMEND_INNODB_RECORD_H_
#define QUARRIMEND_INNODB_RECORD_H_

#include <cstdint>
#include <vector>

#include "engine/byte_view.h"

namespace qm {

// Info bits of a record header.
constexpr uint8_t kInfoDeleted = 0x20;
// The leftmost record of a level; on a leaf it marks the metadata record of
// an instantly altered table.
constexpr uint8_t kInfoMinRecord = 0x10;
// MySQL 8, a table altered instantly: the record stores its row version
// (8.0.29 and later), or the number of fields it holds (8.0.12 to 8.0.28),
// just below its header.
constexpr uint8_t kInfoRowVersion = 0x40;
constexpr uint8_t kInfoFieldCount = 0x80;

// Record status (compact format, low 3 bits of the heap number field).
enum RecordStatus : uint8_t {
  kStatusOrdinary = 0,
  kStatusNodePointer = 1,
  kStatusInfimum = 2,
  kStatusSupremum = 3,
  kStatusInstant = 4,  // a leaf record written after an instant ADD COLUMN
};

// One field of a record: its bytes in the page, or a marker.
struct FieldSlice {
  uint16_t start = 0;
  uint16_t length = 0;
  bool null = false;
  bool external = false;  // the last 20 bytes are a reference to BLOB pages
  bool missing = false;   // the record predates the column (instant ADD)
};

struct RecordHeader {
  uint8_t infoBits = 0;  // high 4 bits of the first header byte
  uint16_t heapNumber = 0;
  uint8_t status = 0;     // compact only
  uint16_t fieldCount = 0;  // redundant only
  bool oneByteOffsets = false;  // redundant only
  uint16_t next = 0;  // redundant: absolute origin; compact: the next origin computed
};

RecordHeader ReadRedundantHeader(ByteView page, uint16_t origin);
RecordHeader ReadCompactHeader(ByteView page, uint16_t origin);

// Splits a redundant record by its end-offset array. False when the record
// is damaged (header or fields outside the page, decreasing end offsets).
bool SplitRedundantRecord(ByteView page, uint16_t origin, std::vector<FieldSlice>* fields,
                          RecordHeader* header);

// What the compact format needs to know of each field of the index.
struct CompactField {
  uint16_t fixedLength = 0;  // 0: variable length
  bool nullable = false;
  bool bigLength = false;  // a length of 128 or more may take two bytes
  // MySQL 8 row versions: the field is in the records of versions from
  // addedIn up to, not including, droppedIn (0: never dropped).
  uint8_t addedIn = 0;
  uint8_t droppedIn = 0;
};

// The fields of a clustered index as the compact format stores them.
struct CompactIndexLayout {
  std::vector<CompactField> fields;
  // Fields every record holds (all of them unless the table was altered
  // instantly) and the bytes of their NULL bitmap.
  size_t coreFields = 0;
  size_t coreNullBytes = 0;
  // Fields of a node pointer's key (the unique prefix of the index).
  size_t keyFields = 0;
  // Field number of the metadata BLOB in a metadata record written by an
  // instant DROP or reorder (the first field after DB_ROLL_PTR).
  size_t firstUserField = 0;
  // A MySQL 8 table altered instantly: a leaf record holds the fields of its
  // row version, or the number of fields it says; one that says neither
  // holds the core fields.
  bool mysqlInstant = false;

  // Sets coreNullBytes from the nullable fields among the first core ones.
  void ComputeCoreNullBytes();
};

// Splits a compact leaf or node-pointer record. Fields a leaf record does not
// hold (written before an instant ADD) come back marked missing. A metadata
// record of an instant DROP gets one more field, the 20-byte BLOB reference,
// at layout.firstUserField. False when the record is damaged. extraStart
// (when given) gets the lowest byte of the record's extra bytes.
bool SplitCompactRecord(ByteView page, uint16_t origin, const CompactIndexLayout& layout,
                        std::vector<FieldSlice>* fields, RecordHeader* header, size_t* extraStart = nullptr);

// True when a compact record with this header is a metadata record that
// carries the BLOB of an instant DROP or reorder.
inline bool IsAlterMetadata(const RecordHeader& h) {
  return (h.infoBits & (kInfoMinRecord | kInfoDeleted)) == (kInfoMinRecord | kInfoDeleted);
}

}  // namespace qm

#endif  // QUARRIMEND_INNODB_RECORD_H_
