#include "innodb/record.h"

#include "innodb/page.h"

namespace qm {
namespace {

constexpr size_t kRedundantExtraBytes = 6;
constexpr size_t kCompactExtraBytes = 5;
// Width of the BLOB reference at the end of an external field.
constexpr uint16_t kBlobReferenceSize = 20;

bool FitsInPage(size_t start, size_t length) { return start <= kInnoPageSize && length <= kInnoPageSize - start; }

}  // namespace

RecordHeader ReadRedundantHeader(ByteView page, uint16_t origin) {
  RecordHeader h;
  if (origin < kRedundantExtraBytes) return h;
  h.infoBits = page.u8(origin - 6) & 0xF0;
  uint32_t bits = page.u24be(origin - 5);  // heap 13 | fields 10 | one-byte flag 1
  h.heapNumber = static_cast<uint16_t>(bits >> 11);
  h.fieldCount = static_cast<uint16_t>((bits >> 1) & 0x3FF);
  h.oneByteOffsets = (bits & 1) != 0;
  h.next = page.u16be(origin - 2);
  return h;
}

RecordHeader ReadCompactHeader(ByteView page, uint16_t origin) {
  RecordHeader h;
  if (origin < kCompactExtraBytes) return h;
  h.infoBits = page.u8(origin - 5) & 0xF0;
  uint16_t heap = page.u16be(origin - 4);
  h.heapNumber = static_cast<uint16_t>(heap >> 3);
  h.status = static_cast<uint8_t>(heap & 7);
  uint16_t relative = page.u16be(origin - 2);
  h.next = relative == 0 ? 0 : static_cast<uint16_t>(origin + relative);
  return h;
}

bool SplitRedundantRecord(ByteView page, uint16_t origin, std::vector<FieldSlice>* fields,
                          RecordHeader* header) {
  fields->clear();
  *header = ReadRedundantHeader(page, origin);
  const size_t width = header->oneByteOffsets ? 1 : 2;
  const size_t n = header->fieldCount;
  if (origin < kRedundantExtraBytes + n * width || origin >= kInnoPageSize) return false;
  const size_t array_end = origin - kRedundantExtraBytes;  // entry i ends at array_end - i * width
  size_t previous = 0;
  // n is at most 1023 (10 bits).
  for (size_t i = 0; i < n; ++i) {
    size_t at = array_end - (i + 1) * width;
    FieldSlice f;
    size_t end;
    if (width == 1) {
      uint8_t v = page.u8(at);
      end = v & 0x7F;
      f.null = (v & 0x80) != 0;
    } else {
      uint16_t v = page.u16be(at);
      end = v & 0x3FFF;
      f.null = (v & 0x8000) != 0;
      f.external = (v & 0x4000) != 0;
    }
    if (end < previous || !FitsInPage(origin, end)) return false;
    f.start = static_cast<uint16_t>(origin + previous);
    f.length = static_cast<uint16_t>(end - previous);
    if (f.external && f.length < kBlobReferenceSize) return false;
    fields->push_back(f);
    previous = end;
  }
  return true;
}

void CompactIndexLayout::ComputeCoreNullBytes() {
  size_t nullable = 0;
  for (size_t i = 0; i < coreFields && i < fields.size(); ++i)
    if (fields[i].nullable) ++nullable;
  coreNullBytes = (nullable + 7) / 8;
}

namespace {

// Reads the fields of a compact record given where its NULL bitmap starts
// (the byte just above its first byte) and how many fields it holds.
class CompactSplitter {
 public:
  CompactSplitter(ByteView page, uint16_t origin) : page_(page), origin_(origin) {}

  // The NULL bitmap occupies the bytes just below top; the length bytes
  // follow below it.
  void Start(size_t top, size_t nullBytes) {
    null_byte_ = top;  // the bitmap byte in use is null_byte_ - 1
    null_mask_ = 1;
    lengths_ = top >= nullBytes ? top - nullBytes : 0;
    data_ = origin_;
    ok_ = top >= nullBytes;
  }

  bool Next(const CompactField& field, FieldSlice* out) {
    *out = FieldSlice();
    if (!ok_) return false;
    if (field.nullable) {
      if (null_mask_ == 0x100) {
        --null_byte_;
        null_mask_ = 1;
      }
      bool is_null = (page_.u8(null_byte_ - 1) & null_mask_) != 0;
      null_mask_ <<= 1;
      if (is_null) {
        out->null = true;
        out->start = static_cast<uint16_t>(data_);
        return true;
      }
    }
    size_t length = field.fixedLength;
    if (length == 0) {
      if (lengths_ < 1) return ok_ = false;
      uint8_t first = page_.u8(--lengths_);
      length = first;
      if (field.bigLength && (first & 0x80)) {
        if (lengths_ < 1) return ok_ = false;
        length = ((size_t{first} << 8) | page_.u8(--lengths_)) & 0x3FFF;
        out->external = (first & 0x40) != 0;
      }
    }
    if (!FitsInPage(data_, length) || (out->external && length < kBlobReferenceSize)) return ok_ = false;
    out->start = static_cast<uint16_t>(data_);
    out->length = static_cast<uint16_t>(length);
    data_ += length;
    return true;
  }

  // A field of a fixed width that has no entry in the bitmap or the lengths
  // (the metadata BLOB reference).
  // The lowest byte of the record's extra bytes read so far.
  size_t lowest() const { return lengths_; }

  bool NextFixed(size_t length, FieldSlice* out) {
    *out = FieldSlice();
    if (!ok_ || !FitsInPage(data_, length)) return ok_ = false;
    out->start = static_cast<uint16_t>(data_);
    out->length = static_cast<uint16_t>(length);
    data_ += length;
    return true;
  }

 private:
  ByteView page_;
  size_t origin_;
  size_t null_byte_ = 0;
  unsigned null_mask_ = 1;
  size_t lengths_ = 0;
  size_t data_ = 0;
  bool ok_ = false;
};

// A leaf record of a MySQL 8 table altered instantly. With a row version,
// it holds the fields of that version: those added in it or before and not
// dropped by then. With a field count (an instant ADD of 8.0.12 to 8.0.28),
// the first that many. With neither, the core fields. The NULL bitmap
// counts the nullable fields the record holds; the others come back missing
// (a column dropped by then has no value; one added later takes its
// default).
bool SplitVersionedRecord(ByteView page, size_t top, const CompactIndexLayout& layout, CompactSplitter* split,
                          std::vector<FieldSlice>* fields, const RecordHeader* header) {
  size_t version = 0, count = layout.coreFields;
  const bool versioned = (header->infoBits & kInfoRowVersion) != 0;
  if (versioned) {
    if (top < 1) return false;
    version = page.u8(--top);
  } else if (header->infoBits & kInfoFieldCount) {
    if (top < 1) return false;
    count = page.u8(--top);
    if (count & 0x80) {
      if (top < 1) return false;
      count = ((count & 0x7F) << 8) | page.u8(--top);
    }
    if (count > layout.fields.size()) return false;
  }
  auto holds = [&](size_t i) {
    const CompactField& f = layout.fields[i];
    if (!versioned) return i < count;
    return f.addedIn <= version && (f.droppedIn == 0 || f.droppedIn > version);
  };
  size_t nullable = 0;
  for (size_t i = 0; i < layout.fields.size(); ++i)
    if (layout.fields[i].nullable && holds(i)) ++nullable;
  split->Start(top, (nullable + 7) / 8);
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    // Written in place: a slice put together on the stack and copied would
    // be read back whole right after its parts were stored.
    FieldSlice& f = fields->emplace_back();
    if (!holds(i)) {
      f.missing = true;
    } else if (!split->Next(layout.fields[i], &f)) {
      fields->pop_back();
      return false;
    }
  }
  return true;
}

}  // namespace

bool SplitCompactRecord(ByteView page, uint16_t origin, const CompactIndexLayout& layout,
                        std::vector<FieldSlice>* fields, RecordHeader* header, size_t* extraStart) {
  // The usual record's slices are written over those of the record before:
  // the vector keeps its size from record to record, and is not emptied and
  // grown again each time. Every other way out starts from, or leaves, an
  // empty vector.
  auto refuse = [fields]() {
    fields->clear();
    return false;
  };
  *header = ReadCompactHeader(page, origin);
  if (origin < kCompactExtraBytes + 1 || origin >= kInnoPageSize) return refuse();
  CompactSplitter split(page, origin);
  size_t top = origin - kCompactExtraBytes;
  FieldSlice f;

  if (header->status == kStatusNodePointer) {
    fields->clear();
    split.Start(top, layout.coreNullBytes);
    // keyFields is at most the layout's size.
    for (size_t i = 0; i < layout.keyFields && i < layout.fields.size(); ++i) {
      if (!split.Next(layout.fields[i], &f)) return false;
      fields->push_back(f);
    }
    if (!split.NextFixed(4, &f)) return false;  // the child page number
    fields->push_back(f);
    if (extraStart) *extraStart = split.lowest();
    return true;
  }
  if (header->status != kStatusOrdinary && header->status != kStatusInstant) return refuse();
  if (layout.mysqlInstant && header->status == kStatusOrdinary) {
    fields->clear();
    if (!SplitVersionedRecord(page, top, layout, &split, fields, header)) return false;
    if (extraStart) *extraStart = split.lowest();
    return true;
  }

  size_t present = layout.coreFields;
  size_t null_bytes = layout.coreNullBytes;
  bool blob = false;
  if (header->status == kStatusInstant) {
    // The number of fields beyond the core ones, less one: 1 or 2 bytes.
    size_t added = page.u8(--top);
    if (added >= 0x80) {
      if (top < 1) return refuse();
      added = (added & 0x7F) | (size_t{page.u8(--top)} << 7);
    }
    present = layout.coreFields + 1 + added;
    blob = IsAlterMetadata(*header);
    size_t indexFields = present - (blob ? 1 : 0);
    if (indexFields > layout.fields.size()) return refuse();
    size_t nullable = 0;
    for (size_t i = 0; i < indexFields; ++i)
      if (layout.fields[i].nullable) ++nullable;
    null_bytes = (nullable + 7) / 8;
    present = indexFields;
  }
  if (present > layout.fields.size()) return refuse();
  split.Start(top, null_bytes);
  if (!blob) {
    // The usual record: one slice per field of the layout, written where it
    // is kept (a slice put together on the stack and copied would be read
    // back whole right after its parts were stored). The layout's bounds in
    // locals: they are not read again after every slice written.
    const CompactField* const defs = layout.fields.data();
    const size_t count = layout.fields.size();
    fields->resize(count);
    FieldSlice* const slices = fields->data();
    for (size_t i = 0; i < count; ++i) {
      if (i >= present) {
        slices[i] = FieldSlice();
        slices[i].missing = true;
      } else if (!split.Next(defs[i], &slices[i])) {
        fields->resize(i);
        return false;
      }
    }
    if (extraStart) *extraStart = split.lowest();
    return true;
  }
  // present is at most the layout's size.
  fields->clear();
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    if (blob && i == layout.firstUserField) {
      if (!split.NextFixed(kBlobReferenceSize, &f)) return false;
      f.external = true;
      fields->push_back(f);
    }
    // Written in place: a slice put together on the stack and copied would
    // be read back whole right after its parts were stored.
    FieldSlice& slice = fields->emplace_back();
    if (i >= present) {
      slice.missing = true;
    } else if (!split.Next(layout.fields[i], &slice)) {
      fields->pop_back();
      return false;
    }
  }
  if (extraStart) *extraStart = split.lowest();
  return true;
}

}  // namespace qm
