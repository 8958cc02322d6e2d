// The .MAI header reader: data file type, state, base information and
// column definitions. Nothing of the key trees is read.
#include "myisam/aria_index.h"

#include <utility>

#include "engine/file.h"

namespace qm {
namespace {

// The header part is as long as its 16-bit length field says.
constexpr size_t kMaxAriaPrefix = 64u << 10;
constexpr size_t kKeyDefSize = 12;
constexpr size_t kUniqueDefSize = 4;
constexpr size_t kKeySegmentSize = 18;

AriaBase DecodeBase(ByteView b) {
  AriaBase base;
  // 16 bytes of the server's identity, then key start, largest data and
  // index file lengths, rows and relocated rows (8 bytes each), mean row
  // length (4).
  base.recordLength = b.u32be(60);
  base.packedRecordLength = b.u32be(64);
  base.minPackLength = b.u32be(68);
  base.maxPackLength = b.u32be(72);
  base.minBlockLength = b.u32be(76);
  base.fields = b.u16be(80);
  base.fixedNotNullFields = b.u16be(82);
  base.maxFieldLengths = b.u16be(86);
  base.nullBytes = b.u16be(92);
  base.originalNullBytes = b.u16be(94);
  base.fieldOffsets = b.u16be(96);
  base.blockSize = b.u16be(100);
  base.recordRefLength = b.u8(102);
  base.transactional = b.u8(106) != 0;
  base.packBytes = b.u16be(108);
  base.blobs = b.u16be(110);
  return base;
}

AriaColumnDef DecodeColumn(ByteView d) {
  AriaColumnDef c;
  c.number = d.u16be(0);
  // The offset's high 16 bits follow the empty bit.
  c.offset = (uint32_t{d.u16be(16)} << 16) | d.u16be(2);
  c.type = static_cast<int16_t>(d.u16be(4));
  c.length = d.u16be(6);
  c.fillLength = d.u16be(8);
  c.nullPosition = d.u16be(10);
  c.emptyPosition = d.u16be(12);
  c.nullBit = d.u8(14);
  c.emptyBit = d.u8(15);
  return c;
}

}  // namespace

bool ParseAriaIndex(ByteView file, AriaIndex* out, std::string* problem) {
  if (!file.has(0, kAriaHeaderSize) || file.u8(0) != 0xFE || file.u8(1) != 0xFE || file.u8(2) != 0x09) {
    *problem = "not an Aria index file (no FE FE 09 at its start)";
    return false;
  }
  AriaIndex index;
  index.options = file.u16be(4);
  const uint8_t type = file.u8(22);
  if (type > 3) {
    *problem = "unknown data file type " + std::to_string(type);
    return false;
  }
  index.format = static_cast<AriaDataFormat>(type);
  index.closed = file.u16be(24) == 0;
  index.records = file.u64be(49);
  index.dataFileLength = file.u64be(97);
  index.autoIncrement = file.u64be(121);

  const size_t basePos = file.u16be(12);
  if (!file.has(basePos, kAriaBaseInfoSize)) {
    *problem = "the base information (at byte " + std::to_string(basePos) + ") lies outside the file";
    return false;
  }
  index.base = DecodeBase(file.sub(basePos, kAriaBaseInfoSize));
  size_t pos = basePos + kAriaBaseInfoSize;
  // keys and uniques are one byte each: at most 255 rounds each.
  for (uint32_t k = 0, keys = file.u8(18); k < keys && pos < file.size(); ++k)
    pos += kKeyDefSize + size_t{file.u8(pos)} * kKeySegmentSize;
  for (uint32_t u = 0, uniques = file.u8(19); u < uniques && pos < file.size(); ++u)
    pos += kUniqueDefSize + size_t{file.u16be(pos)} * kKeySegmentSize;
  const size_t fields = index.base.fields;
  if (!file.has(pos, fields * kAriaColumnDefSize)) {
    *problem = "the definitions of " + std::to_string(fields) + " columns run past the end of the file";
    return false;
  }
  // fields is 16 bits: at most 65,535 rounds.
  for (size_t f = 0; f < fields; ++f, pos += kAriaColumnDefSize)
    index.columns.push_back(DecodeColumn(file.sub(pos, kAriaColumnDefSize)));
  *out = std::move(index);
  return true;
}

bool ReadAriaIndexFile(const std::string& path, AriaIndex* out, std::string* problem) {
  std::vector<uint8_t> image;
  if (!ReadFilePrefix(path, kMaxAriaPrefix, &image)) {
    *problem = "the index file (.MAI) cannot be read";
    return false;
  }
  const size_t length = ByteView(image).u16be(6);
  if (length > kAriaHeaderSize && length < image.size()) image.resize(length);
  return ParseAriaIndex(ByteView(image), out, problem);
}

}  // namespace qm
