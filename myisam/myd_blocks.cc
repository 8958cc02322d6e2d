#include "myisam/myd_blocks.h"

#include <cstring>

namespace qm {
namespace {

// Unpacked records of real tables stay far below this (65,535 bytes plus
// BLOB pointers); it only bounds what damaged field definitions can ask for.
constexpr size_t kMaxUnpackedRecord = 4u << 20;

void Whole(BlockInfo* info, uint32_t length, uint32_t unused) {
  info->recordLength = info->dataLength = length;
  info->blockLength = length + unused;
}

}  // namespace

uint32_t DecodeBlockHeader(ByteView h, uint64_t offset, BlockInfo* info) {
  uint8_t type = h.u8(0);
  if (type > 13) return kBlockError;
  bool continuation = type >= 7 && type <= 12;
  uint32_t flags = (info->secondBlock != continuation) ? uint32_t{kBlockOutOfSequence} : 0u;
  uint32_t headerLength = 0;
  switch (type) {
    case 0:
      info->blockLength = h.u24be(1);
      info->nextPosition = h.u64be(4);
      info->dataPosition = offset;
      return flags | kBlockDeleted;
    case 1: Whole(info, h.u16be(1), 0); headerLength = 3; flags |= kBlockFirst | kBlockLast; break;
    case 2: Whole(info, h.u24be(1), 0); headerLength = 4; flags |= kBlockFirst | kBlockLast; break;
    case 3: Whole(info, h.u16be(1), h.u8(3)); headerLength = 4; flags |= kBlockFirst | kBlockLast; break;
    case 4: Whole(info, h.u24be(1), h.u8(4)); headerLength = 5; flags |= kBlockFirst | kBlockLast; break;
    case 5:
      info->recordLength = h.u16be(1);
      info->dataLength = info->blockLength = h.u16be(3);
      info->nextPosition = h.u64be(5);
      headerLength = 13;
      flags |= kBlockFirst;
      break;
    case 6:
      info->recordLength = h.u24be(1);
      info->dataLength = info->blockLength = h.u24be(4);
      info->nextPosition = h.u64be(7);
      headerLength = 15;
      flags |= kBlockFirst;
      break;
    case 7: info->dataLength = info->blockLength = h.u16be(1); headerLength = 3; flags |= kBlockLast; break;
    case 8: info->dataLength = info->blockLength = h.u24be(1); headerLength = 4; flags |= kBlockLast; break;
    case 9:
      info->dataLength = h.u16be(1);
      info->blockLength = info->dataLength + h.u8(3);
      headerLength = 4;
      flags |= kBlockLast;
      break;
    case 10:
      info->dataLength = h.u24be(1);
      info->blockLength = info->dataLength + h.u8(4);
      headerLength = 5;
      flags |= kBlockLast;
      break;
    case 11:
      info->dataLength = info->blockLength = h.u16be(1);
      info->nextPosition = h.u64be(3);
      headerLength = 11;
      break;
    case 12:
      info->dataLength = info->blockLength = h.u24be(1);
      info->nextPosition = h.u64be(4);
      headerLength = 12;
      break;
    default:  // 13
      info->recordLength = h.u32be(1);
      info->dataLength = info->blockLength = h.u24be(5);
      info->nextPosition = h.u64be(8);
      headerLength = 16;
      flags |= kBlockFirst;
      break;
  }
  info->dataPosition = offset + headerLength;
  info->secondBlock = type == 5 || type == 6 || type == 11 || type == 12 || type == 13;
  return flags;
}

bool UnpackDynamicRecord(ByteView packed, const MyiBaseInfo& base, const std::vector<MyiFieldDef>& fields,
                         std::vector<uint8_t>* record, std::vector<BlobData>* blobs, size_t* used) {
  blobs->clear();
  if (packed.size() < base.minPackLength) return false;
  size_t total = 0;
  for (const MyiFieldDef& f : fields) total += f.length;
  if (total > kMaxUnpackedRecord) return false;
  record->assign(total, 0);

  size_t p = base.packBits;  // the flag bytes come first
  size_t need = base.minPackLength >= base.packBits ? base.minPackLength - base.packBits : 0;
  const size_t end = packed.size();
  if (p > end) return false;
  size_t flagByte = 0;
  uint32_t mask = 1;
  uint8_t* to = record->data();
  size_t at = 0;  // offset of the field in the unpacked record

  // One round per field definition (at most the count the .MYI file holds).
  for (const MyiFieldDef& f : fields) {
    const size_t length = f.length;
    const size_t remaining = end - p;
    uint8_t* dest = to + at;
    at += length;
    if (f.type == kMyiPlain || f.type == kMyiCheck) {
      if (need > remaining || length > remaining) return false;
      need = need > length ? need - length : 0;
      if (length) std::memcpy(dest, packed.sub(p, length).chars().data(), length);
      p += length;
      continue;
    }
    if (f.type == kMyiVarchar) {
      if (length == 0) return false;
      size_t prefix = 1, n = packed.u8(p);
      if (length - 1 >= 256) {
        if (n == 255) {
          n = packed.u16be(p + 1);
          prefix = 3;
        }
        if (n > length - 2) return false;
        dest[0] = static_cast<uint8_t>(n);
        dest[1] = static_cast<uint8_t>(n >> 8);
      } else {
        if (n > length - 1) return false;
        dest[0] = static_cast<uint8_t>(n);
      }
      if (prefix > remaining || n > remaining - prefix) return false;
      size_t lengthBytes = length - 1 >= 256 ? 2 : 1;
      if (n) std::memcpy(dest + lengthBytes, packed.sub(p + prefix, n).chars().data(), n);
      p += prefix + n;
      if (need) --need;
      continue;
    }
    bool packedAway = (packed.u8(flagByte) & mask) != 0;
    if (packedAway) {
      if (f.type == kMyiEndSpace || f.type == kMyiPreSpace) {
        size_t n = 0, prefix = 1;
        if (length > 255 && (packed.u8(p) & 0x80)) {
          if (p + 1 >= end) return false;
          n = (size_t{packed.u8(p + 1)} << 7) | (packed.u8(p) & 0x7F);
          prefix = 2;
        } else {
          if (p == end) return false;
          n = packed.u8(p);
        }
        if (need) --need;
        if (n >= length || n + need > remaining - prefix) return false;
        ByteView data = packed.sub(p + prefix, n);
        std::memset(dest, ' ', length);
        size_t into = f.type == kMyiEndSpace ? 0 : length - n;
        if (n) std::memcpy(dest + into, data.chars().data(), n);
        p += prefix + n;
      }
      // Zero and BLOB fields packed away are all zeros: nothing to copy.
    } else if (f.type == kMyiBlob) {
      size_t prefix = length >= 8 ? length - 8 : 0;
      uint64_t n = prefix >= 1 && prefix <= 4 ? packed.uint_le(p, prefix) : 0;
      if (remaining < prefix || remaining - prefix < n || remaining - prefix - n < need) return false;
      if (prefix) std::memcpy(dest, packed.sub(p, prefix).chars().data(), prefix);
      blobs->push_back(BlobData{static_cast<uint32_t>(at - length), packed.sub(p + prefix, static_cast<size_t>(n))});
      p += prefix + static_cast<size_t>(n);
    } else {
      if ((f.type == kMyiEndSpace || f.type == kMyiPreSpace) && need) --need;
      if (length > remaining || need > remaining - length) return false;
      if (length) std::memcpy(dest, packed.sub(p, length).chars().data(), length);
      p += length;
    }
    mask <<= 1;
    if (mask == 256) {
      mask = 1;
      ++flagByte;
    }
  }
  if (used) *used = p;
  return true;
}

}  // namespace qm
