/*
 * Rebuilds an uncompressed 16 KiB index page from a compressed page image. Rebuild::Run copies the
 * leading headers and turns the dense directory at the image's end into sparse directory slots and
 * a list of record origins. It then inflates the zlib stream, which starts with field descriptions
 * and holds the records without their 5-byte fixed headers, system columns, child page numbers or
 * external references. The modification log after the stream overwrites or clears records,
 * RestoreApart copies the omitted columns back from below the directory, and LinkRecords rebuilds
 * headers and next links. The steps share the output page, the stream and the decoded index; on
 * any failure the page is all zero and a reason is given.
 */
#include "innodb/zip_page.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace qm {
namespace {

constexpr size_t kPageSize = 16384;
constexpr int kWindowBits = 14;        // the 16 KiB page's logarithm
constexpr size_t kHeaderEnd = 94;      // the headers kept as they are
constexpr size_t kRecordsStart = 120;  // after the supremum
constexpr size_t kTrailer = 8;
// Origins of the infimum and supremum on the rebuilt page; each has its 5-byte fixed header just
// before it.
constexpr uint16_t kInfimum = 99;
constexpr uint16_t kSupremum = 112;
constexpr size_t kFixedExtra = 5;  // info bits and n_owned, heap number, next
constexpr size_t kSystemColumns = 13;  // DB_TRX_ID and DB_ROLL_PTR
// Length of an external field's reference, which forms the last bytes of the field's local part.
constexpr size_t kReference = 20;
constexpr size_t kChildNumber = 4;
// Dense directory entry flags (the record owns a sparse slot, or is delete-marked); the low 14
// bits are the record's origin.
constexpr uint16_t kSlotOwned = 0x4000;
constexpr uint16_t kSlotDeleted = 0x8000;
constexpr uint16_t kSlotMask = 0x3FFF;
// Status of a node-pointer record in the low three bits of the heap-number field; 0 marks an
// ordinary leaf record.
constexpr unsigned kStatusNodePointer = 1;
constexpr size_t kNoColumn = static_cast<size_t>(-1);

// One field of the index as the compressed page describes it. Adjacent
// NOT NULL fixed-length fields are described as one.
struct ZipField {
  bool nullable = false;
  size_t fixedLength = 0;  // 0: variable length
  bool big = false;        // variable, longer than 255 bytes at most
};

// The index as the field descriptions give it; nullBytes is the size of each record's NULL bitmap.
struct ZipIndex {
  std::vector<ZipField> fields;
  size_t nullBytes = 0;
  size_t trxColumn = kNoColumn;  // leaf of a clustered index: DB_TRX_ID's field
};

struct FieldPlace {
  size_t offset = 0;  // from the origin
  size_t length = 0;
  bool null = false;
  bool external = false;
};

// Where the parts of one record lie.
struct RecordShape {
  size_t extra = 0;  // bytes before the origin, the fixed 5 included
  size_t data = 0;   // bytes from the origin
  std::vector<FieldPlace> fields;
  bool anyExternal = false;
};

// Reads the field descriptions the stream starts with.
bool DecodeFields(const uint8_t* b, const uint8_t* end, bool leaf, ZipIndex* index) {
  size_t n = 0;
  // One entry per turn; each takes one or two bytes of the bounded buffer.
  for (const uint8_t* p = b; p < end; ++n) {
    if (*p++ & 0x80) ++p;
  }
  // The last entry is a trailing value rather than a field, hence n-1 fields; a record holds at
  // most 1023.
  if (n == 0 || n - 1 > 1023) return false;
  --n;
  size_t nullable = 0;
  const uint8_t* p = b;
  for (size_t i = 0; i < n; ++i) {
    if (p >= end) return false;
    unsigned val = *p++;
    ZipField f;
    // An entry is one byte, or two when the high bit is set; the low bit marks NOT NULL. Byte 9 is
    // a NOT NULL 4-byte fixed field, 126 a nullable long variable field, 0 a nullable short
    // variable one, and 0x81 0x03 a NOT NULL 129-byte fixed field.
    if (val & 0x80) {
      if (p >= end) return false;
      val = (val & 0x7F) << 8 | *p++;
      f.fixedLength = val >> 1;
    } else if (val >= 126) {
      f.big = true;
    } else if (val >= 2) {
      f.fixedLength = val >> 1;
    }
    f.nullable = !(val & 1);
    if (f.nullable) ++nullable;
    index->fields.push_back(f);
  }
  if (p >= end) return false;
  unsigned val = *p++;
  if (val & 0x80) {
    if (p >= end) return false;
    val = (val & 0x7F) << 8 | *p++;
  }
  // On a leaf the trailing value is DB_TRX_ID's field (0: none) and the bitmap covers the nullable
  // fields; on a node page it is the bitmap's bit count, never fewer than the nullable fields.
  if (leaf) {
    if (val >= n) return false;
    index->trxColumn = val == 0 ? kNoColumn : val;
    index->nullBytes = (nullable + 7) / 8;
  } else {
    if (val < nullable) return false;
    index->nullBytes = (val + 7) / 8;
  }
  return true;
}

// The shape of a record from its extra bytes: extraByte(k) is the k-th
// byte before the fixed header (the first NULL-bitmap byte is 0), or -1
// past what is there.
template <typename ExtraByte>
bool ShapeOf(const ExtraByte& extraByte, const ZipIndex& index, bool nodePointer, RecordShape* shape) {
  shape->fields.clear();
  shape->anyExternal = false;
  size_t nullBit = 0;
  // Length bytes follow the NULL bitmap, moving away from the origin.
  size_t lengthAt = index.nullBytes;
  size_t offset = 0;
  for (const ZipField& f : index.fields) {
    FieldPlace place;
    place.offset = offset;
    if (f.nullable) {
      const size_t bit = nullBit++;
      const int bits = extraByte(bit / 8);
      if (bits < 0 || bit / 8 >= index.nullBytes) return false;
      if ((bits >> (bit % 8)) & 1) {
        place.null = true;
        shape->fields.push_back(place);
        continue;
      }
    }
    if (f.fixedLength != 0) {
      place.length = f.fixedLength;
    } else {
      int len = extraByte(lengthAt++);
      if (len < 0) return false;
      size_t length = static_cast<size_t>(len);
      // A long field's length takes two bytes when the first has its high bit set: 14 bits of
      // length and an external flag. 0x81 0x2C gives 300 local bytes; 0xC0 0x14 gives a 20-byte
      // external reference.
      if (f.big && (length & 0x80)) {
        const int low = extraByte(lengthAt++);
        if (low < 0) return false;
        length = (length << 8) | static_cast<size_t>(low);
        place.external = (length & 0x4000) != 0;
        length &= 0x3FFF;
      }
      place.length = length;
    }
    shape->anyExternal = shape->anyExternal || place.external;
    offset += place.length;
    shape->fields.push_back(place);
  }
  // A node pointer's 4-byte child page number follows its key fields.
  if (nodePointer) {
    FieldPlace child;
    child.offset = offset;
    child.length = kChildNumber;
    offset += kChildNumber;
    shape->fields.push_back(child);
  }
  // extra counts the fixed header, the bitmap and the length bytes.
  shape->extra = kFixedExtra + lengthAt;
  shape->data = offset;
  return offset < kPageSize;
}

// The state of one decoding: a copy of the compressed image, the output page written in place, the
// zlib stream and the decoded index.
class Rebuild {
 public:
  Rebuild(ByteView zip, std::vector<uint8_t>* page) : page_(*page) {
    std::string_view bytes = zip.chars();
    zip_.assign(bytes.begin(), bytes.end());
  }

  bool Run(std::string* problem);

 private:
  bool Fail(const char* why) {
    why_ = why;
    return false;
  }
  // Big-endian from the image, 0 past its end, so a short image yields empty directory entries
  // instead of reads beyond it.
  uint16_t ZipU16(size_t at) const {
    return at + 2 <= zip_.size() ? static_cast<uint16_t>(zip_[at] << 8 | zip_[at + 1]) : uint16_t{0};
  }
  // Unchecked, since Run sizes page_ to kPageSize before any read.
  uint16_t PageU16(size_t at) const { return static_cast<uint16_t>(page_[at] << 8 | page_[at + 1]); }
  void PutU16(size_t at, unsigned v) {
    page_[at] = static_cast<uint8_t>(v >> 8);
    page_[at + 1] = static_cast<uint8_t>(v);
  }
  // The entry of the dense directory at place i (0: the first record).
  uint16_t Dense(size_t i) const { return ZipU16(zip_.size() - 2 * (i + 1)); }
  // Stores next relative to rec, truncated to 16 bits, in the two bytes before the origin; a
  // backward link wraps, so rec 300 and next 250 give 0xFFCE. 0 stands for no next record.
  void SetNext(size_t rec, size_t next) { PutU16(rec - 2, next == 0 ? 0 : static_cast<unsigned>(next - rec)); }
  // True when length bytes from at end before the trailer; written so that neither subtraction can
  // underflow.
  bool Fits(size_t at, size_t length) const { return at <= kPageSize - kTrailer && length <= kPageSize - kTrailer - at; }

  bool ShapeOnPage(size_t rec, bool nodePointer, RecordShape* shape) const {
    // Reads the bytes below the record's fixed header, refusing any that lie before the first
    // record position.
    auto extraByte = [this, rec](size_t k) -> int {
      return rec >= kRecordsStart + kFixedExtra + 1 + k ? page_[rec - kFixedExtra - 1 - k] : -1;
    };
    return ShapeOf(extraByte, index_, nodePointer, shape) && Fits(rec, shape->data);
  }
  bool DecodeDirectory();
  // Inflates up to page offset target; *ended: the stream ended. With
  // mayEndShort the stream may end before target.
  bool InflateTo(size_t target, bool* ended, bool mayEndShort = false);
  bool InflateRecords();
  bool ApplyLog();
  bool ApplyLogRecord(size_t rec, unsigned status, const uint8_t*& data, const uint8_t* end);
  bool RestoreApart();
  bool LinkRecords();

  std::vector<uint8_t>& page_;
  std::vector<uint8_t> zip_;
  const char* why_ = "";
  z_stream stream_{};
  ZipIndex index_;
  std::vector<uint16_t> recs_;  // origins in heap (address) order
  // Records in the dense directory, user and free: the heap count less the infimum and supremum.
  size_t nDense_ = 0;
  // User records, listed first in the dense directory and linked in that order.
  size_t nRecs_ = 0;
  bool leaf_ = false;
  // The next heap number shifted left by 3, with the record status in the low 3 bits.
  unsigned heapStatus_ = 0;
  // The modification log, which starts where the stream's input stops.
  const uint8_t* logStart_ = nullptr;
  size_t logSize_ = 0;
  size_t logEnd_ = 0;  // offset in zip_ after the log
};

bool Rebuild::DecodeDirectory() {
  // Sparse slots grow downward from just above the trailer: the infimum, then each record whose
  // entry owns a slot, then the supremum.
  size_t slot = kPageSize - kTrailer - 2;
  PutU16(slot, kInfimum);
  slot -= 2;
  if (nRecs_ > nDense_) return Fail("more records than the dense directory holds");
  recs_.assign(nDense_, 0);
  // Each turn fills one entry of recs_ (at most nDense_ < page size / 2).
  for (size_t i = 0; i < nRecs_; ++i) {
    const uint16_t entry = Dense(i);
    if (entry & kSlotOwned) {
      if (slot < kRecordsStart) return Fail("dense directory owns too many slots");
      PutU16(slot, entry & kSlotMask);
      slot -= 2;
    }
    recs_[i] = entry & kSlotMask;
  }
  PutU16(slot, kSupremum);
  const size_t slots = PageU16(38);
  // Offset 38 is the slot count; with 3 slots the supremum's slot must sit at 16384-8-6.
  if (slots < 2 || slot != kPageSize - kTrailer - 2 * slots) return Fail("dense directory does not match the slot count");
  // Free records follow the user records, and their entries carry no flags.
  for (size_t i = nRecs_; i < nDense_; ++i) {
    const uint16_t entry = Dense(i);
    if (entry & ~kSlotMask) return Fail("flags on a free record in the dense directory");
    recs_[i] = entry;
  }
  // Sorted by address, which InflateRecords takes as the order of records in the stream.
  std::sort(recs_.begin(), recs_.end());
  for (size_t i = 0; i < nDense_; ++i) {
    if (recs_[i] < kRecordsStart + kFixedExtra || recs_[i] >= slot) return Fail("record origin out of the page");
    if (i > 0 && recs_[i] == recs_[i - 1]) return Fail("record named twice in the dense directory");
  }
  return true;
}

bool Rebuild::InflateTo(size_t target, bool* ended, bool mayEndShort) {
  *ended = false;
  const size_t at = static_cast<size_t>(stream_.next_out - page_.data());
  if (target < at || target > kPageSize) return Fail("compressed records overlap");
  stream_.avail_out = static_cast<uInt>(target - at);
  const int r = inflate(&stream_, Z_SYNC_FLUSH);
  if (r == Z_STREAM_END) *ended = true;
  // A target already reached gives Z_BUF_ERROR with no room left, which counts as success.
  if ((r == Z_OK || r == Z_BUF_ERROR || r == Z_STREAM_END) && stream_.avail_out == 0) return true;
  if (r == Z_STREAM_END && mayEndShort) return true;  // the caller checks where it ended
  return Fail(r == Z_STREAM_END ? "compressed stream ends inside a record" : "compressed stream does not inflate");
}

bool Rebuild::InflateRecords() {
  const bool node = !leaf_;
  const bool clustered = leaf_ && index_.trxColumn != kNoColumn;
  // Heap numbers start at 2, after the infimum and supremum.
  heapStatus_ = (node ? kStatusNodePointer : 0) | 2u << 3;
  // The tail kept out of the stream: 2 directory bytes per record plus each record's child page
  // number on a node page, or DB_TRX_ID and DB_ROLL_PTR on a clustered leaf; 10 records of a
  // clustered leaf withhold 150 bytes.
  const size_t apart = nDense_ * (node ? 2 + kChildNumber : clustered ? 2 + kSystemColumns : 2);
  if (stream_.avail_in < apart) return Fail("dense directory overlaps the stream");
  stream_.avail_in -= static_cast<uInt>(apart);
  RecordShape shape;
  bool ended = false;
  // One record per turn, in heap order.
  for (size_t i = 0; i < nDense_ && !ended; ++i) {
    const size_t rec = recs_[i];
    // The stream skips each record's fixed header, so output jumps past it; the stream may end
    // first, and later records then come from the log.
    if (!InflateTo(rec - kFixedExtra, &ended, true)) return false;
    if (ended && stream_.next_out != page_.data() + rec - kFixedExtra) break;  // a record of the log
    stream_.next_out = page_.data() + rec;
    PutU16(rec - 4, heapStatus_);
    heapStatus_ += 1u << 3;
    // A leaf without DB_TRX_ID has all of its bytes in the stream, so no per-field stops are
    // needed.
    if (ended || (leaf_ && !clustered)) continue;
    if (!ShapeOnPage(rec, node, &shape)) return Fail("record shape out of the page");
    if (node) {
      if (!InflateTo(rec + shape.data - kChildNumber, &ended)) return false;
      stream_.next_out += kChildNumber;
      continue;
    }
    for (size_t f = 0; f < shape.fields.size(); ++f) {
      const FieldPlace& place = shape.fields[f];
      // DB_TRX_ID with DB_ROLL_PTR, and each external reference, are left as gaps for RestoreApart
      // to fill.
      if (f == index_.trxColumn) {
        if (place.length < kSystemColumns || place.external || place.null) return Fail("no DB_TRX_ID in a record");
        if (!InflateTo(rec + place.offset, &ended)) return false;
        stream_.next_out += kSystemColumns;
      } else if (place.external) {
        if (place.length < kReference) return Fail("external field shorter than its reference");
        if (!InflateTo(rec + place.offset + place.length - kReference, &ended)) return false;
        stream_.next_out += kReference;
      }
    }
    if (!InflateTo(rec + shape.data, &ended)) return false;
  }
  if (!ended) {
    const size_t at = static_cast<size_t>(stream_.next_out - page_.data());
    // Offset 40 is the heap top, where Z_FINISH must end the stream.
    const size_t heapTop = PageU16(40);
    if (heapTop < at || heapTop > kPageSize - kTrailer) return Fail("heap top out of the page");
    stream_.avail_out = static_cast<uInt>(heapTop - at);
    if (inflate(&stream_, Z_FINISH) != Z_STREAM_END) return Fail("compressed stream does not end at the heap top");
  }
  // The log is the input left over plus the byte that Run held back from avail_in.
  logStart_ = stream_.next_in;
  logSize_ = stream_.avail_in + 1;
  return true;
}

bool Rebuild::ApplyLogRecord(size_t rec, unsigned status, const uint8_t*& data, const uint8_t* end) {
  const bool node = status == kStatusNodePointer;
  RecordShape shape;
  // The log stores the bitmap and length bytes in order moving away from the origin, so extraByte
  // reads the log forward.
  auto extraByte = [data, end](size_t k) -> int { return k < static_cast<size_t>(end - data) ? data[k] : -1; };
  if (!ShapeOf(extraByte, index_, node, &shape)) return Fail("log record shape out of the log");
  if (rec < kRecordsStart + shape.extra || !Fits(rec, shape.data)) return Fail("log record out of the page");
  if (shape.extra - kFixedExtra >= static_cast<size_t>(end - data)) return Fail("log record out of the log");
  // Copies those bytes below the fixed header, walking down from it.
  for (size_t b = rec - kFixedExtra; b != rec - shape.extra;) page_[--b] = *data++;
  // Each copy requires at least one log byte to remain after it.
  auto copy = [&](size_t to, size_t length) {
    if (length >= static_cast<size_t>(end - data) || !Fits(to, length)) return false;
    std::memcpy(page_.data() + to, data, length);
    data += length;
    return true;
  };
  const bool clustered = index_.trxColumn != kNoColumn;
  // A child page number is restored apart, so only the bytes before it come from the log.
  if (node) return copy(rec, shape.data - kChildNumber) || Fail("log record out of the log");
  if (!clustered) return copy(rec, shape.data) || Fail("log record out of the log");
  // Copies the data in pieces around DB_TRX_ID with DB_ROLL_PTR and around external references,
  // which the log leaves out.
  size_t next = rec;
  for (size_t f = 0; f < shape.fields.size(); ++f) {
    const FieldPlace& place = shape.fields[f];
    if (f == index_.trxColumn) {
      if (place.length < kSystemColumns || place.external) return Fail("no DB_TRX_ID in a log record");
      if (!copy(next, rec + place.offset - next)) return Fail("log record out of the log");
      next = rec + place.offset + kSystemColumns;
    } else if (place.external) {
      if (place.length < kReference) return Fail("external field shorter than its reference");
      const size_t upTo = rec + place.offset + place.length - kReference;
      if (!copy(next, upTo - next)) return Fail("log record out of the log");
      next = upTo + kReference;
    }
  }
  return copy(next, rec + shape.data - next) || Fail("log record out of the log");
}

bool Rebuild::ApplyLog() {
  const uint8_t* data = logStart_;
  const uint8_t* zipEnd = zip_.data() + zip_.size();
  const uint8_t* end = logSize_ <= static_cast<size_t>(zipEnd - data) ? data + logSize_ : zipEnd;
  // Every turn takes at least one byte of the bounded log.
  while (data < end) {
    unsigned val = *data++;
    // A zero byte ends the log; its offset bounds the areas RestoreApart reads.
    if (val == 0) {
      logEnd_ = static_cast<size_t>(data - 1 - zip_.data());
      return true;
    }
    if (val & 0x80) {
      if (data >= end) break;
      val = (val & 0x7F) << 8 | *data++;
    }
    if (data >= end) break;
    // The value is the heap index times two plus a cleared flag: 6 names recs_[2], heap number 4,
    // with data following.
    const size_t heapIndex = val >> 1;
    if (heapIndex == 0 || heapIndex > nDense_) return Fail("log names no record of the page");
    const size_t rec = recs_[heapIndex - 1];
    const unsigned hs = static_cast<unsigned>((heapIndex + 1) << 3) | (heapStatus_ & 7);
    // The log may name only records already in the heap or the next one, and naming the next one
    // grows the heap.
    if (hs > heapStatus_) return Fail("log names a record out of heap order");
    if (hs == heapStatus_) {
      if (val & 1) return Fail("log clears a record never written");
      heapStatus_ += 1u << 3;
    }
    PutU16(rec - 4, hs);
    if (val & 1) {  // the record's data were cleared
      RecordShape shape;
      if (!ShapeOnPage(rec, !leaf_, &shape)) return Fail("record shape out of the page");
      std::memset(page_.data() + rec, 0, shape.data);
      continue;
    }
    if (!ApplyLogRecord(rec, hs & 7, data, end)) return false;
  }
  return Fail("modification log runs out of the page");
}

bool Rebuild::RestoreApart() {
  const bool clustered = leaf_ && index_.trxColumn != kNoColumn;
  if (leaf_ && !clustered) return true;
  // Kept-apart columns lie below the dense directory, one record after another going down: 4-byte
  // child numbers on a node page, or 13 bytes of DB_TRX_ID and DB_ROLL_PTR on a clustered leaf,
  // with the live records' 20-byte external references below those.
  size_t storage = zip_.size() - 2 * nDense_;
  // The stream's end was checked to leave room for these (InflateRecords).
  const size_t perRecord = leaf_ ? kSystemColumns : kChildNumber;
  if (storage < logEnd_ + nDense_ * perRecord) return Fail("columns kept apart overlap the log");
  size_t externs = leaf_ ? storage - nDense_ * kSystemColumns : 0;
  RecordShape shape;
  for (size_t i = 0; i < nDense_; ++i) {
    const size_t rec = recs_[i];
    if (!ShapeOnPage(rec, !leaf_, &shape)) return Fail("record shape out of the page");
    if (!leaf_) {
      storage -= kChildNumber;
      if (storage < logEnd_) return Fail("node pointers overlap the log");
      std::memcpy(page_.data() + rec + shape.data - kChildNumber, zip_.data() + storage, kChildNumber);
      continue;
    }
    if (index_.trxColumn >= shape.fields.size()) return Fail("no DB_TRX_ID in a record");
    const FieldPlace& trx = shape.fields[index_.trxColumn];
    if (trx.length < kSystemColumns || trx.null || trx.external) return Fail("no DB_TRX_ID in a record");
    storage -= kSystemColumns;
    if (storage < logEnd_) return Fail("system columns overlap the log");
    std::memcpy(page_.data() + rec + trx.offset, zip_.data() + storage, kSystemColumns);
    if (!shape.anyExternal) continue;
    bool live = true;
    // Free records are those listed after nRecs_; their references are zeroed instead of read.
    for (size_t j = nRecs_; j < nDense_; ++j)
      if (Dense(j) == rec) live = false;
    for (const FieldPlace& place : shape.fields) {
      if (!place.external) continue;
      if (place.length < kReference) return Fail("external field shorter than its reference");
      const size_t to = rec + place.offset + place.length - kReference;
      if (!live) {
        std::memset(page_.data() + to, 0, kReference);
        continue;
      }
      if (externs < logEnd_ + kReference) return Fail("external references overlap the log");
      externs -= kReference;
      std::memcpy(page_.data() + to, zip_.data() + externs, kReference);
    }
  }
  return true;
}

bool Rebuild::LinkRecords() {
  // Offset 8 holds the previous-page number; all ones means the page starts its level.
  const bool firstOfLevel = PageU16(8) == 0xFFFF && PageU16(10) == 0xFFFF;
  unsigned info = !leaf_ && firstOfLevel ? 0x10 : 0;  // the minimum record of a level
  unsigned owned = 1;
  size_t previous = kInfimum;
  // Links user records in dense order from the infimum and writes each header's first byte: info
  // bits in the high nibble (0x20: delete-marked) and, on a slot owner, the count of records it
  // owns. Unowned, unowned, owned gives the third an n_owned of 3.
  for (size_t i = 0; i < nRecs_; ++i) {
    uint16_t entry = Dense(i);
    if (entry & kSlotDeleted) info |= 0x20;
    if (entry & kSlotOwned) {
      info |= owned;
      owned = 1;
    } else {
      ++owned;
    }
    const size_t rec = entry & kSlotMask;
    SetNext(previous, rec);
    previous = rec;
    page_[rec - kFixedExtra] = static_cast<uint8_t>(info);
    info = 0;
  }
  SetNext(previous, kSupremum);
  // The supremum owns itself and the records after the last owner.
  page_[kSupremum - kFixedExtra] = static_cast<uint8_t>(owned);
  // The free list, in the directory's order.
  for (size_t i = nRecs_; i < nDense_; ++i) {
    const size_t rec = Dense(i);
    page_[rec - kFixedExtra] = 0;
    SetNext(rec, i + 1 < nDense_ ? Dense(i + 1) : 0);
  }
  return true;
}

bool Rebuild::Run(std::string* problem) {
  page_.assign(kPageSize, 0);
  bool ok = [&] {
    const size_t size = zip_.size();
    if (size < 1024 || size > kPageSize) return Fail("compressed page of impossible size");
    std::memcpy(page_.data(), zip_.data(), kHeaderEnd);
    const uint16_t heap = PageU16(42);
    // Offset 42 is the heap count; its high bit marks the compact format.
    if (!(heap & 0x8000)) return Fail("compressed page not in the compact format");
    if ((heap & 0x7FFF) < 2) return Fail("heap count below 2");
    nDense_ = (heap & 0x7FFFu) - 2;
    if (nDense_ * 2 >= size) return Fail("dense directory larger than the page");
    nRecs_ = PageU16(54);
    // Offset 64 is the page level, and level 0 is a leaf.
    leaf_ = PageU16(64) == 0;
    if (!DecodeDirectory()) return false;

    static const uint8_t kInfimumBytes[] = {0x01, 0x00, 0x02, 0, 0, 'i', 'n', 'f', 'i', 'm', 'u', 'm', 0};
    static const uint8_t kSupremumBytes[] = {0x00, 0x0B, 0x00, 0x00, 's', 'u', 'p', 'r', 'e', 'm', 'u', 'm'};
    std::memcpy(page_.data() + kInfimum - kFixedExtra, kInfimumBytes, sizeof kInfimumBytes);
    std::memcpy(page_.data() + kSupremum - kFixedExtra + 1, kSupremumBytes, sizeof kSupremumBytes);

    stream_.next_in = zip_.data() + kHeaderEnd;
    // The image's last byte is held back from the stream.
    stream_.avail_in = static_cast<uInt>(size - kHeaderEnd - 1);
    stream_.next_out = page_.data() + kRecordsStart;
    stream_.avail_out = static_cast<uInt>(kPageSize - kRecordsStart);
    if (inflateInit2(&stream_, kWindowBits) != Z_OK) return Fail("zlib cannot start");
    // Two Z_BLOCK calls stop after the zlib header and then after the first deflate block, whose
    // output is decoded as the field descriptions.
    bool done = inflate(&stream_, Z_BLOCK) == Z_OK && inflate(&stream_, Z_BLOCK) == Z_OK &&
                DecodeFields(page_.data() + kRecordsStart, stream_.next_out, leaf_, &index_);
    if (!done) {
      inflateEnd(&stream_);
      return Fail("field descriptions of the compressed page do not decode");
    }
    // The records' bytes come over the field descriptions.
    stream_.next_out = page_.data() + kRecordsStart;
    done = InflateRecords();
    inflateEnd(&stream_);
    if (!done) return false;
    // Clears what the field descriptions left past the records.
    const size_t at = static_cast<size_t>(stream_.next_out - page_.data());
    const size_t dir = kPageSize - kTrailer - 2 * PageU16(38);
    if (at < dir) std::memset(page_.data() + at, 0, dir - at);
    // Order matters: the log writes records and advances heapStatus_, RestoreApart reads record
    // shapes from the page and needs logEnd_, and LinkRecords writes headers last.
    return ApplyLog() && RestoreApart() && LinkRecords();
  }();
  if (!ok) {
    // A failed decoding leaves an all-zero page, never a partial one.
    page_.assign(kPageSize, 0);
    if (problem) *problem = std::string("compressed page does not decode: ") + why_;
  }
  return ok;
}

}  // namespace

// On failure page is all zero, and problem, when given, holds the reason.
bool DecompressZipPage(ByteView zip, std::vector<uint8_t>* page, std::string* problem) {
  Rebuild rebuild(zip, page);
  return rebuild.Run(problem);
}

}  // namespace qm
