// The data file of a MyISAM table packed by the compression tool: a header
// with the coding of every field and the Huffman trees, then the records one
// after another, each a bit stream that unpacks into the table's unpacked
// record layout (the layout the fixed-length and variable-length walks
// decode).
//
// File header (integers little-endian):
//   0   magic FE FE 08, then the pack version (1: record lengths of up to
//       3 bytes, 2: up to 4)
//   4   header length: where the first record starts
//   8   shortest and 12 longest packed record (bytes of bits, header
//       not counted)
//   16  elements of all trees, 20 bytes of distinct values of all trees
//   24  number of trees (2 bytes), 26 record header bytes at most,
//   27  record pointer size of the keys
//   32  bit stream (most significant bit first): per field the field type
//       (5 bits), the coding flags (6), a bit count (5: how many bits hold a
//       length, or for zero-filled fields how many trailing zero bytes are
//       left out) and the tree number; then each tree from a byte boundary
//       (see PackedTree), each ending on a byte boundary.
//
// Record: its length in bytes (1 byte below 254; 254 + 2 bytes; 255 + 3 or
// 4 bytes by pack version), for tables with BLOBs the total length of its
// BLOB data the same way, then the bits of every field in field order,
// padded to a byte.
#ifndef QUARRIMEND_MYISAM_PACKED_RECORDS_H_
#define QUARRIMEND_MYISAM_PACKED_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/byte_view.h"
#include "myisam/myi_format.h"
#include "myisam/record_layout.h"

namespace qm {

constexpr size_t kPackedFileHeaderSize = 32;

// How a field of a packed record is coded.
enum PackedFieldType : uint8_t {
  kPackedNormal = 0,        // every byte coded
  kPackedSkipEndSpace = 1,  // trailing spaces counted, not coded
  kPackedSkipPreSpace = 2,  // leading spaces counted, not coded
  kPackedSkipZero = 3,      // one bit says "all zeros"
  kPackedBlob = 4,          // length, then the coded bytes
  kPackedConstant = 5,      // the same value in every record: no bits
  kPackedDistinct = 6,      // the code of one of the tree's whole values
  kPackedZero = 7,          // zeros in every record: no bits
  kPackedVarchar = 8,       // length, then the coded bytes
  kPackedCheck = 9,         // the checksum byte: not stored
};

// Coding flags of a field.
enum PackedFieldFlags : uint8_t {
  kPackedSelected = 1,     // one bit says whether a space count follows
  kPackedSpaceFields = 2,  // one bit says "all spaces"
  kPackedZeroFill = 4,     // trailing zero bytes left out
};

// A Huffman tree: node pairs, the left child for a 0 bit, the right for 1.
// A child is a leaf (kPackedLeaf set: a byte value, or the number of one of
// the distinct values) or the distance forward to the pair it leads to.
struct PackedTree {
  static constexpr uint16_t kLeaf = 0x8000;
  std::vector<uint16_t> nodes;
  bool distinctValues = false;
  std::vector<uint8_t> values;  // the distinct values, one field length each
};

struct PackedField {
  uint8_t type = 0;
  uint8_t flags = 0;
  uint8_t lengthBits = 0;  // or, with kPackedZeroFill, the zero bytes left out
  uint16_t tree = 0;
};

struct PackedFileHeader {
  uint8_t version = 0;
  uint32_t headerLength = 0;
  uint32_t minPackLength = 0;
  uint32_t maxPackLength = 0;
  std::vector<PackedField> fields;
  std::vector<PackedTree> trees;
};

// Reads the header of a packed data file for a table of fieldCount fields.
// False, with what is wrong in *problem, when it is not one.
bool ParsePackedHeader(ByteView file, size_t fieldCount, PackedFileHeader* out, std::string* problem);

// The header of the record at the start of at: its length, the length of its
// BLOB data (0 when the table has none) and the bytes the header takes; 0
// bytes when it does not fit in at.
struct PackedRecordHeader {
  uint64_t recordLength = 0;
  uint64_t blobLength = 0;
  size_t headerBytes = 0;
};
PackedRecordHeader ReadPackedRecordHeader(ByteView at, uint8_t version, bool hasBlobs);

// Unpacks the bits of one record into the unpacked record layout (null-flag
// bytes first, every field at its full length; BLOB fields hold their length
// prefix, their bytes are decoded into *blobBytes and listed in *blobs).
// blobLength is the record header's total. False, with *problem, when the
// bits do not fit the fields and trees.
bool UnpackPackedRecord(ByteView bits, uint64_t blobLength, const PackedFileHeader& header,
                        const std::vector<MyiFieldDef>& fields, std::vector<uint8_t>* record,
                        std::vector<uint8_t>* blobBytes, std::vector<BlobData>* blobs, std::string* problem);

}  // namespace qm

#endif  // QUARRIMEND_MYISAM_PACKED_RECORDS_H_
