// Blocks of a variable-length MyISAM data file (.MYD) and the unpacking of
// the records they carry.
//
// A block starts with a header whose first byte is its type; lengths and
// positions in the header are stored high byte first:
//   0      deleted block: 3-byte block length (header included), next and
//          previous deleted block (8 bytes each)
//   1, 2   a whole record: 2- or 3-byte length
//   3, 4   a whole record with unused bytes after it: length, unused count
//   5, 6   first block of a split record: record length, data length, next
//   7, 8   last block: 2- or 3-byte length
//   9, 10  last block with unused bytes: length, unused count
//   11, 12 middle block: length, next
//   13     first block of a long record: 4-byte record length, 3-byte data
//          length, next
#ifndef QUARRIMEND_MYISAM_MYD_BLOCKS_H_
#define QUARRIMEND_MYISAM_MYD_BLOCKS_H_

#include <cstdint>
#include <vector>

#include "engine/byte_view.h"
#include "myisam/myi_format.h"
#include "myisam/record_layout.h"

namespace qm {

constexpr size_t kBlockHeaderRead = 20;  // bytes read for any header
// Blocks start at multiples of this; the walk steps over damage by it.
constexpr uint64_t kBlockAlignment = 4;

// Unpacked records of real tables stay far below this (65,535 bytes plus
// BLOB pointers); it only bounds what damaged field definitions can ask for.
constexpr size_t kMaxUnpackedRecord = 4u << 20;

enum BlockFlags : uint32_t {
  kBlockFirst = 1,
  kBlockLast = 2,
  kBlockDeleted = 4,
  kBlockError = 8,          // type byte above 13
  kBlockOutOfSequence = 16,  // a continuation where a record starts, or the reverse
};

struct BlockInfo {
  uint32_t recordLength = 0;
  uint32_t dataLength = 0;
  uint32_t blockLength = 0;    // area after the header (deleted: the whole block)
  uint64_t dataPosition = 0;   // deleted: the block's own offset
  uint64_t nextPosition = 0;
  bool secondBlock = false;    // the next block decoded must continue a record
};

// Decodes the header bytes read at offset (a short view reads as zeros past
// its end). Fields a block type does not have keep their values. A type
// above 13 gives kBlockError alone and changes nothing.
uint32_t DecodeBlockHeader(ByteView header, uint64_t offset, BlockInfo* info);

// Whether a field has a flag bit in the flag bytes that start a packed
// record (set: the field was packed away or shortened).
bool HasPackBit(const MyiFieldDef& f);

// Unpacks the one field f whose packed bytes start at packed[*at] into dest
// (its bytes in the unpacked record, which start at recordOffset), as its
// flag bit packedAway says, and moves *at past it. A BLOB's data is listed
// in *blobs. False when the field runs past the view's end or its length
// is longer than the field.
bool UnpackField(const MyiFieldDef& f, bool packedAway, const ByteView& packed, size_t* at, uint8_t* dest,
                 uint32_t recordOffset, std::vector<BlobData>* blobs);

// Unpacks a packed record into the unpacked record layout (null-flag bytes
// first, every field at its full length; BLOB fields hold their length
// prefix, their data is listed in *blobs and points into packed). False when
// the record does not fit its field definitions. *used (when given) is set to
// the bytes of packed the fields took.
bool UnpackDynamicRecord(const ByteView& packed, const MyiBaseInfo& base, const std::vector<MyiFieldDef>& fields,
                         std::vector<uint8_t>* record, std::vector<BlobData>* blobs, size_t* used = nullptr);
// The same with the unpacked record's length given: UnpackedRecordLength of
// the fields, which a reader of many records takes once.
bool UnpackDynamicRecord(const ByteView& packed, const MyiBaseInfo& base, const std::vector<MyiFieldDef>& fields,
                         size_t unpackedLength, std::vector<uint8_t>* record, std::vector<BlobData>* blobs,
                         size_t* used = nullptr);
// Every field at its full length.
size_t UnpackedRecordLength(const std::vector<MyiFieldDef>& fields);

}  // namespace qm

#endif  // QUARRIMEND_MYISAM_MYD_BLOCKS_H_
