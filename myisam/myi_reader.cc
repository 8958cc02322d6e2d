// The .MYI header reader: record format, base information and field
// definitions, and of the state section the AUTO_INCREMENT counter. Nothing
// of the key trees is read.
#include <algorithm>
#include <utility>

#include "engine/file.h"
#include "myisam/myi_format.h"
#include "myisam/myisam_rows.h"

namespace qm {
namespace {

// The header (state, base information, key, unique and field definitions)
// is as long as its 16-bit header_length field says (bytes 6-7): never more
// than 64 KiB. The key trees after it are not read.
constexpr size_t kMaxMyiPrefix = 64u << 10;

MyiBaseInfo DecodeBaseInfo(ByteView b) {
  MyiBaseInfo base;
  base.keyStart = b.u64be(0);
  base.maxDataFileLength = b.u64be(8);
  base.maxKeyFileLength = b.u64be(16);
  base.records = b.u64be(24);
  base.relocRecords = b.u64be(32);
  base.meanRowLength = b.u32be(40);
  base.recordLength = b.u32be(44);
  base.packedRecordLength = b.u32be(48);
  base.minPackLength = b.u32be(52);
  base.maxPackLength = b.u32be(56);
  base.minBlockLength = b.u32be(60);
  base.fields = b.u32be(64);
  base.packFields = b.u32be(68);
  base.recordRefLength = b.u8(72);
  base.keyRefLength = b.u8(73);
  base.keys = b.u8(74);
  base.autoKey = b.u8(75);
  base.packBits = b.u16be(76);
  base.blobs = b.u16be(78);
  base.maxKeyBlockLength = b.u16be(80);
  base.maxKeyLength = b.u16be(82);
  base.extraAllocBytes = b.u16be(84);
  base.rawWord1 = b.u32le(86);
  base.rawWord2 = b.u32le(90);
  return base;
}

// Position just past the key definitions that start at pos; their
// segments go to *segments.
size_t ReadKeyDefinitions(ByteView file, size_t pos, uint32_t keys, std::vector<MyiKeySegment>* segments) {
  // keys is one byte of the base information: at most 255 rounds.
  for (uint32_t k = 0; k < keys && pos < file.size(); ++k) {
    const size_t count = file.u8(pos);
    pos += kMyiKeyDefSize;
    // count is one byte: at most 255 segments.
    for (size_t i = 0; i < count; ++i, pos += kMyiKeySegmentSize) {
      if (!file.has(pos, kMyiKeySegmentSize)) return file.size();  // cut short
      MyiKeySegment seg;
      seg.type = file.u8(pos);
      seg.collation = static_cast<uint16_t>(file.u8(pos + 1) | (file.u8(pos + 4) << 8));
      seg.flag = file.u16be(pos + 6);
      seg.length = file.u16be(pos + 8);
      seg.start = file.u32be(pos + 10);
      segments->push_back(seg);
    }
  }
  return pos;
}

size_t SkipUniqueDefinitions(ByteView file, size_t pos, uint32_t uniques) {
  // uniques is one byte of the header: at most 255 rounds.
  for (uint32_t u = 0; u < uniques && pos < file.size(); ++u)
    pos += kMyiUniqueDefSize + size_t{file.u16be(pos)} * kMyiKeySegmentSize;
  return pos;
}

}  // namespace

RecordFormat RecordFormatFromOptions(uint16_t createOptions) {
  if (createOptions & kMyiOptionCompressRecord) return RecordFormat::Compressed;
  if (createOptions & kMyiOptionPackRecord) return RecordFormat::Dynamic;
  return RecordFormat::Fixed;
}

bool ParseMyi(ByteView file, MyiImage* out) {
  if (file.size() <= kMyiHeaderSize) return false;
  out->format = RecordFormatFromOptions(file.u16be(4));
  out->formatSet = true;
  if (file.has(kMyiAutoIncrementPos, 8)) out->autoIncrement = file.u64be(kMyiAutoIncrementPos);
  if (file.has(kMyiStateRecordsPos, 8)) {
    out->stateRecords = file.u64be(kMyiStateRecordsPos);
    out->stateClosed = file.u16be(kMyiOpenCountPos) == 0;
    out->stateRecordsSet = true;
  }
  if (file.has(kMyiStateDelLinkPos, 8)) {
    out->stateDeleted = file.u64be(kMyiStateDeletedPos);
    out->stateDelLink = file.u64be(kMyiStateDelLinkPos);
    out->stateDeletedSet = true;
  }
  if (file.has(kMyiStateDataLengthPos, 8)) out->stateDataLength = file.u64be(kMyiStateDataLengthPos);
  size_t basePos = file.u16be(12);
  if (basePos >= file.size()) return true;

  // A base information block cut short reads as zeros where the file ends.
  out->base = DecodeBaseInfo(file.sub(basePos, kMyiBaseInfoSize));
  out->baseSet = true;
  size_t pos = basePos + kMyiBaseInfoSize;
  pos = ReadKeyDefinitions(file, pos, out->base.keys, &out->keySegments);
  pos = SkipUniqueDefinitions(file, pos, file.u8(19));

  // Bounded by the end of the image: each round moves 7 bytes on.
  for (uint32_t f = 0; f < out->base.fields && pos < file.size(); ++f, pos += kMyiFieldDefSize) {
    ByteView d = file.sub(pos, kMyiFieldDefSize);
    MyiFieldDef def;
    def.type = static_cast<int16_t>(d.u16be(0));
    def.length = d.u16be(2);
    def.nullBit = d.u8(4);
    def.nullPosition = d.u16be(5);
    out->fields.push_back(def);
  }
  return true;
}

bool ReadMyiFile(const std::string& path, MyiImage* out) {
  std::vector<uint8_t> image;
  if (!ReadFilePrefix(path, kMaxMyiPrefix, &image)) return false;
  MyiImage myi;
  if (!ParseMyi(ByteView(image), &myi)) return false;
  *out = std::move(myi);
  return true;
}

}  // namespace qm
