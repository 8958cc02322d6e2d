/*
 * Decodes the type-tagged headers of .MYD blocks into a BlockInfo and unpacks one packed
 * variable-length record into its full-length layout. DecodeBlockHeader carries state from call to
 * call in info->secondBlock: a header of type 5, 6, 11, 12 or 13 sets it, and the next header
 * decoded is flagged out of sequence unless its type is a continuation (7 to 12).
 * UnpackDynamicRecord reads one flag bit per packable field from the leading packBits bytes and
 * copies runs of full-length fields in one go. It hands every other field to UnpackField, which
 * moves a read cursor that the two share.
 */
#include "myisam/myd_blocks.h"

#include <cstring>

namespace qm {
namespace {

// Fills a record held whole in one block: record and data lengths are equal, and the block also
// counts the unused bytes after the data, so length 100 with 3 unused gives blockLength 103.
void Whole(BlockInfo* info, uint32_t length, uint32_t unused) {
  info->recordLength = info->dataLength = length;
  info->blockLength = length + unused;
}

}  // namespace

uint32_t DecodeBlockHeader(ByteView h, uint64_t offset, BlockInfo* info) {
  uint8_t type = h.u8(0);
  // Returns before info is touched, so secondBlock keeps what the previous header set.
  if (type > 13) return kBlockError;
  bool continuation = type >= 7 && type <= 12;
  // After a type 5 block (secondBlock true), a type 1 header gets this flag; with secondBlock
  // false, a type 7 header gets it.
  uint32_t flags = (info->secondBlock != continuation) ? uint32_t{kBlockOutOfSequence} : 0u;
  uint32_t headerLength = 0;
  switch (type) {
    case 0:
      info->blockLength = h.u24be(1);
      info->nextPosition = h.u64be(4);
      info->dataPosition = offset;
      // Returns before dataPosition and secondBlock are set, so a deleted block leaves the
      // expectation of a continuation as it was.
      return flags | kBlockDeleted;
    case 1: Whole(info, h.u16be(1), 0); headerLength = 3; flags |= kBlockFirst | kBlockLast; break;
    case 2: Whole(info, h.u24be(1), 0); headerLength = 4; flags |= kBlockFirst | kBlockLast; break;
    case 3: Whole(info, h.u16be(1), h.u8(3)); headerLength = 4; flags |= kBlockFirst | kBlockLast; break;
    case 4: Whole(info, h.u24be(1), h.u8(4)); headerLength = 5; flags |= kBlockFirst | kBlockLast; break;
    case 5:
      info->recordLength = h.u16be(1);
      info->dataLength = info->blockLength = h.u16be(3);
      info->nextPosition = h.u64be(5);
      // One type byte, 2-byte record length, 2-byte data length and 8-byte next position: 13
      // bytes.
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
      // 1 + 4 + 3 + 8 = 16 header bytes.
      headerLength = 16;
      flags |= kBlockFirst;
      break;
  }
  info->dataPosition = offset + headerLength;
  // Only the types whose record goes on in another block, found at nextPosition.
  info->secondBlock = type == 5 || type == 6 || type == 11 || type == 12 || type == 13;
  return flags;
}

bool HasPackBit(const MyiFieldDef& f) {
  // Plain, check and VARCHAR fields have no flag bit; the space, zero and BLOB types do.
  return f.type != kMyiPlain && f.type != kMyiCheck && f.type != kMyiVarchar;
}

bool UnpackField(const MyiFieldDef& f, bool packedAway, const ByteView& packed, size_t* at, uint8_t* dest,
                 uint32_t recordOffset, std::vector<BlobData>* blobs) {
  const size_t length = f.length;
  const size_t end = packed.size();
  size_t p = *at;
  if (p > end) return false;
  const size_t remaining = end - p;
  if (f.type == kMyiVarchar) {
    if (length == 0) return false;
    size_t prefix = 1, n = packed.u8(p);
    // A field of 257 bytes or more keeps a 2-byte length in the unpacked record. Its packed length
    // is one byte, or 255 followed by a 2-byte count: bytes 255, 0x01, 0x00 give n = 256 with
    // prefix 3, stored low byte first as 0x00, 0x01.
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
    // prefix is tested first so that remaining - prefix cannot wrap.
    if (prefix > remaining || n > remaining - prefix) return false;
    size_t lengthBytes = length - 1 >= 256 ? 2 : 1;
    if (n) std::memcpy(dest + lengthBytes, packed.sub(p + prefix, n).chars().data(), n);
    *at = p + prefix + n;
    return true;
  }
  // A BLOB whose flag is clear still has a length prefix, so it goes on to the BLOB branch.
  if (!HasPackBit(f) || (!packedAway && f.type != kMyiBlob)) {
    // Stored at full length.
    if (length > remaining) return false;
    if (length) std::memcpy(dest, packed.sub(p, length).chars().data(), length);
    *at = p + length;
    return true;
  }
  if (f.type == kMyiBlob) {
    if (packedAway) return true;  // an empty BLOB: its length and pointer stay zeros
    // A 10-byte BLOB field has a 2-byte prefix; a prefix outside 1 to 4 reads as length 0.
    size_t prefix = length >= 8 ? length - 8 : 0;
    uint64_t n = prefix >= 1 && prefix <= 4 ? packed.uint_le(p, prefix) : 0;
    if (remaining < prefix || remaining - prefix < n) return false;
    // Only the prefix goes into dest; the 8 pointer bytes stay zero and the data is listed with
    // the field's record offset.
    if (prefix) std::memcpy(dest, packed.sub(p, prefix).chars().data(), prefix);
    blobs->push_back(BlobData{recordOffset, packed.sub(p + prefix, static_cast<size_t>(n))});
    *at = p + prefix + static_cast<size_t>(n);
    return true;
  }
  if (f.type == kMyiEndSpace || f.type == kMyiPreSpace) {
    size_t n = 0, prefix = 1;
    // Fields over 255 bytes may use two count bytes, marked by the high bit: 0x85, 0x02 give (2 <<
    // 7) | 5 = 261.
    if (length > 255 && (packed.u8(p) & 0x80)) {
      if (p + 1 >= end) return false;
      n = (size_t{packed.u8(p + 1)} << 7) | (packed.u8(p) & 0x7F);
      prefix = 2;
    } else {
      if (p == end) return false;
      n = packed.u8(p);
    }
    // A flagged field lost at least one space, so n equal to length is rejected; the prefix checks
    // above keep remaining - prefix from wrapping.
    if (n >= length || n > remaining - prefix) return false;
    ByteView data = packed.sub(p + prefix, n);
    std::memset(dest, ' ', length);
    // Trailing spaces go after the data, leading ones before it: length 10, n 4, pre-space puts
    // the data at bytes 6 to 9.
    size_t into = f.type == kMyiEndSpace ? 0 : length - n;
    if (n) std::memcpy(dest + into, data.chars().data(), n);
    *at = p + prefix + n;
    return true;
  }
  // Zero fields packed away are all zeros: nothing to copy.
  return true;
}

size_t UnpackedRecordLength(const std::vector<MyiFieldDef>& fields) {
  size_t total = 0;
  for (const MyiFieldDef& f : fields) total += f.length;
  return total;
}

bool UnpackDynamicRecord(const ByteView& packed, const MyiBaseInfo& base, const std::vector<MyiFieldDef>& fields,
                         std::vector<uint8_t>* record, std::vector<BlobData>* blobs, size_t* used) {
  // Works out the unpacked length from the fields, then delegates.
  return UnpackDynamicRecord(packed, base, fields, UnpackedRecordLength(fields), record, blobs, used);
}

bool UnpackDynamicRecord(const ByteView& packed, const MyiBaseInfo& base, const std::vector<MyiFieldDef>& fields,
                         size_t unpackedLength, std::vector<uint8_t>* record, std::vector<BlobData>* blobs,
                         size_t* used) {
  // Cleared first so that the list holds only this record's BLOBs.
  blobs->clear();
  if (packed.size() < base.minPackLength) return false;
  if (unpackedLength > kMaxUnpackedRecord) return false;
  // Zero-filled so that zero fields and empty BLOBs packed away need no write.
  record->assign(unpackedLength, 0);

  size_t p = base.packBits;  // the flag bytes come first
  // Bytes still owed by the fields left to read, after the flag bytes.
  size_t need = base.minPackLength >= base.packBits ? base.minPackLength - base.packBits : 0;
  const size_t end = packed.size();
  if (p > end) return false;
  size_t flagByte = 0;
  // One bit per flagged field, lowest first; after the eighth, the walk moves to the next flag
  // byte.
  uint32_t mask = 1;
  uint32_t at = 0;  // offset of the field in the unpacked record

  // Fields stored at full length lie one after the other in both records:
  // a run of them is copied at once, when a field of another form or the
  // end comes. `run` bytes before p and before `at`.
  size_t run = 0;
  auto copyRun = [&]() {
    if (run) std::memcpy(record->data() + (at - run), packed.sub(p - run, run).chars().data(), run);
    run = 0;
  };
  // One round per field definition (at most the count the .MYI file holds).
  // The shortest record counts each field's full length, or one byte for
  // the length of a field that may be shortened: what follows a field must
  // hold the rest (a VARCHAR's own length is checked as it is read).
  for (const MyiFieldDef& f : fields) {
    const size_t length = f.length;
    if (HasPackBit(f)) {
      const bool packedAway = (packed.u8(flagByte) & mask) != 0;
      if (!packedAway && f.type != kMyiBlob) {
        // Stored at full length.
        if (length > end - p) return false;
        p += length;
        run += length;
      } else {
        copyRun();
        if (!UnpackField(f, packedAway, packed, &p, record->data() + at, at, blobs)) return false;
      }
      // A space field may be shortened to its count byte, so it takes one byte of the minimum.
      if ((f.type == kMyiEndSpace || f.type == kMyiPreSpace) && need) --need;
      if (need > end - p) return false;
      mask <<= 1;
      if (mask == 256) {
        mask = 1;
        ++flagByte;
      }
    } else if (f.type == kMyiVarchar) {
      copyRun();
      if (!UnpackField(f, false, packed, &p, record->data() + at, at, blobs)) return false;
      // A VARCHAR is owed only its length byte here; its data is checked inside UnpackField.
      if (need) --need;
    } else {
      // Stored at full length, with no flag bit.
      if (length > end - p) return false;
      p += length;
      run += length;
      // A full-length field takes its whole length from the minimum, clamped at zero.
      need = need > length ? need - length : 0;
      if (need > end - p) return false;
    }
    // The unpacked offset always moves by the full field length, whatever the packed bytes took.
    at += f.length;
  }
  // With a 4- and a 6-byte plain field last, run is 10 here and one copy fills both.
  copyRun();
  // Bytes after the last field are not looked at; *used tells where the fields stopped.
  if (used) *used = p;
  return true;
}

}  // namespace qm
