// The Aria row sources: fixed-length and variable-length data files through
// the MyISAM walks, PAGE data files through their head pages' directories.
#include "myisam/aria_rows.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <utility>

#include "myisam/myisam_rows.h"

namespace qm {

// What the header of a row on a head page says.
struct RowHeader {
  // Set from the row flag's extents bit; only then are extentCount and the first extent read from
  // the header.
  bool split = false;            // the row goes on in extents
  uint32_t extentCount = 0;
  // Length of the field length array that follows the extent list in the data stream; it is read
  // only when the base's maxFieldLengths is nonzero, and it is never longer than that.
  uint32_t fieldLengthsLength = 0;
  // originalNullBytes, plus one extra byte count when the row flag says the NULL bytes were
  // extended, capped at the base's nullBytes. Only this many NULL bytes are copied into the
  // record, so the rest of the flags read as not NULL.
  size_t nullBytesNow = 0;       // NULL flag bytes the row was written with
  // Views into the head row: nulls spans the base's full nullBytes, and empty spans packBytes.
  ByteView nulls, empty;         // its NULL flags and empty bits
  // Offset within the head row just past the checksum byte, NULL bytes, empty bits and the 2-byte
  // field offsets.
  size_t dataStart = 0;          // where its data starts
};

// The bytes of a row as they run on from its head over its extents' pages:
// full pages of one long value, then a tail on a shared page.
class AriaRowStream {
 public:
  using PageReader = std::function<bool(uint64_t page, std::vector<uint8_t>* bytes)>;
  // extents: the row's extents, 7 bytes each (read on as they are needed);
  // maxPages: the most pages one row may take.
  AriaRowStream(ByteView head, const std::vector<uint8_t>* extents, uint32_t extentCount, uint32_t blockSize,
                uint64_t maxPages, PageReader read, std::vector<uint8_t>* piece);
  // A value that is never split: it moves to the next extent when the
  // current one cannot hold it.
  bool TakeWhole(size_t length, uint8_t* to);
  // A value that may run on over several extents.
  bool TakeLong(size_t length, uint8_t* to);
  // Before a BLOB: once the head is left, each value starts an extent of its
  // own, and one that does not fit what is left of the head does too.
  void StartValue(size_t length);
  // Whether the row ended where its pages do.
  bool Ended(bool split, size_t minBlockLength, size_t headLength, std::string* problem) const;
  // Set by Stop when a Take or NextExtent call fails; DecodeRow passes it on as the row's problem.
  const std::string& problem() const { return problem_; }

 private:
  // Decodes extent i from *extents_ into page_, tail_, tailRow_ and pagesLeft_. It is false past
  // extentCount_, past the extent bytes already read, or when the page count is zero.
  bool LoadExtent(size_t i);
  // Points data_ at the next page's bytes. The first call takes extent 0, and each later call
  // moves on to the next extent only once pagesLeft_ is zero.
  bool NextExtent();
  bool Stop(const std::string& why);

  // The bytes not yet consumed: the rest of the head row, then of the current page. They view
  // *piece_ once the head is left, so the next NextExtent call drops whatever is left here.
  ByteView data_;
  // Borrowed from the caller. DecodeRow grows it while reading, so LoadExtent reads it afresh on
  // every call.
  const std::vector<uint8_t>* extents_;
  uint32_t extentCount_;
  uint32_t blockSize_;
  // Upper bound on pages read for one row; DecodeRow passes pages_ + 1.
  uint64_t maxPages_;
  PageReader read_;
  // Page buffer that read_ fills; data_ views into it.
  std::vector<uint8_t>* piece_;
  // first_ stays true until the head is left; loaded_ records that extent 0 has been decoded;
  // tail_ marks a current extent that is one row of a tail page rather than a run of full pages.
  bool first_ = true, loaded_ = false, tail_ = false;
  size_t index_ = 0;
  // page_ is the page to read next within the current extent. It advances by one for each full
  // page, so an extent covers pages page_ to page_ + count - 1.
  uint64_t page_ = 0, pagesRead_ = 0;
  // pagesLeft_ counts the pages of the current extent still to read, and is 1 for a tail until it
  // has been read. tailRow_ is the tail's directory entry.
  uint32_t pagesLeft_ = 0, tailRow_ = 0;
  std::string problem_;
};

namespace {

// Page layout (see aria_rows.h).
constexpr size_t kPageTypeAt = 7;
// Byte 8 holds the directory's entry count, so a page has at most 255 entries.
constexpr size_t kDirCountAt = 8;
constexpr size_t kPageHeaderSize = 12;
// A full page's bytes run from here to the 4-byte suffix. For example, a block size of 8192 leaves
// 8180 bytes of value.
constexpr size_t kFullPageHeaderSize = 8;
constexpr size_t kPageSuffixSize = 4;
constexpr size_t kDirEntrySize = 4;
constexpr size_t kExtentSize = 7;
// Only the low 3 bits of the type byte are compared.
enum PageType : uint8_t { kUnallocatedPage = 0, kHeadPage = 1, kTailPage = 2, kBlobPage = 3 };
// Bits of an extent's 2-byte page count. With the tail bit set, the rest is the row number on one
// tail page. The start-extent bit is masked off before either reading.
constexpr uint16_t kTailBit = 0x8000;
constexpr uint16_t kStartExtentBit = 0x4000;
// Row flag bits.
constexpr uint8_t kRowTransId = 1, kRowVersion = 2, kRowDeleteTransId = 4, kRowNullsExtended = 8,
                  kRowExtents = 128;
// The page checksum option of the .MAI header, and the stored value of a
// page written without one.
constexpr uint16_t kAriaOptionPageChecksum = 0x0800;
// A stored checksum with this value is accepted whatever the page holds.
constexpr uint32_t kNoPageChecksum = 0xFFFFFFFF;
// The longest unpacked record the readers accept (the server's limit is
// 64 KiB of columns plus BLOB pointers).
constexpr uint32_t kMaxAriaRecord = 1u << 20;

// A length stored in 1 byte, or 255 and 2 bytes high byte first.
uint32_t PackedLength(ByteView b, size_t* p) {
  // For example, the bytes 05 give 5 and advance one byte, while FF 01 2C give 300 and advance
  // three.
  uint32_t first = b.u8(*p);
  if (first != 255) {
    *p += 1;
    return first;
  }
  uint32_t length = b.u16be(*p + 1);
  *p += 3;
  return length;
}

// The field definitions of the columns in record order, the null-flag
// bytes first; gaps between columns become fields of their own when
// fillGaps, else make it fail.
bool FieldsInRecordOrder(const AriaIndex& index, bool fillGaps, std::vector<MyiFieldDef>* fields,
                         std::string* problem) {
  // stable_sort keeps columns with equal offsets in their storage order. These are zero-length
  // columns, and each then adds an empty field.
  std::vector<const AriaColumnDef*> byOffset;
  for (const AriaColumnDef& c : index.columns) byOffset.push_back(&c);
  std::stable_sort(byOffset.begin(), byOffset.end(),
                   [](const AriaColumnDef* a, const AriaColumnDef* b) { return a->offset < b->offset; });
  fields->clear();
  uint32_t at = index.base.nullBytes;
  // The NULL flag bytes open every record, so the first column is expected at offset nullBytes.
  if (at) fields->push_back(MyiFieldDef{kMyiPlain, static_cast<uint16_t>(at), 0, 0});
  for (const AriaColumnDef* c : byOffset) {
    // An overlap always fails. A gap fails only without fillGaps. For example, with nullBytes 1, a
    // column at 1 of length 4 and the next at 7, fillGaps puts a 2-byte plain field between them.
    if (c->offset < at || (c->offset > at && !fillGaps)) {
      *problem = "column " + std::to_string(c->number) + " at byte " + std::to_string(c->offset) +
                 " of the record does not follow the one before (byte " + std::to_string(at) + ")";
      return false;
    }
    if (c->offset > at) fields->push_back(MyiFieldDef{kMyiPlain, static_cast<uint16_t>(c->offset - at), 0, 0});
    fields->push_back(MyiFieldDef{c->type, c->length, c->nullBit, c->nullPosition});
    at = c->offset + c->length;
  }
  return true;
}

bool ColumnsFitRecord(const AriaIndex& index, std::string* problem) {
  const AriaBase& base = index.base;
  // Checked before any row is decoded, so that every write DecodeRow makes at a column's offset,
  // length, fillLength or nullPosition stays inside record_, which is recordLength bytes.
  if (base.recordLength == 0 || base.recordLength > kMaxAriaRecord || base.nullBytes > base.recordLength) {
    *problem = "record length " + std::to_string(base.recordLength) + " is not possible";
    return false;
  }
  for (const AriaColumnDef& c : index.columns) {
    // The comparisons are done in 64 bits, so a 32-bit offset near its limit cannot wrap past the
    // check. With no NULL bytes or no empty bits, only position 0 passes.
    if (uint64_t{c.offset} + c.length > base.recordLength || uint64_t{c.offset} + c.fillLength > base.recordLength ||
        c.nullPosition >= std::max<uint16_t>(base.nullBytes, 1) || c.emptyPosition >= std::max<uint16_t>(base.packBytes, 1)) {
      *problem = "column " + std::to_string(c.number) + " lies outside the record";
      return false;
    }
  }
  return true;
}

bool Fail(std::string* problem, const std::string& why) {
  *problem = why;
  return false;
}

// Where a directory entry of a head or tail page points: false when the
// entry is free (offset 0) or lies outside the page (*outside set).
bool DirectoryEntry(ByteView page, uint32_t blockSize, uint32_t e, ByteView* out, bool* outside) {
  // The directory grows down from the 4-byte suffix, 4 bytes an entry, entry 0 last. For example,
  // with block size 8192 and 3 entries, entry 0 is at 8184 and the directory starts at 8176.
  const uint32_t count = page.u8(kDirCountAt);
  const size_t dirStart = blockSize - kPageSuffixSize - size_t{count} * kDirEntrySize;
  const size_t entry = blockSize - kPageSuffixSize - kDirEntrySize * (e + size_t{1});
  const size_t offset = page.u16le(entry), length = page.u16le(entry + 2);
  *outside = e >= count || (offset != 0 && (offset < kPageHeaderSize || offset + length > dirStart));
  if (offset == 0 || *outside) return false;
  *out = page.sub(offset, length);
  return true;
}

// Reads the header of a row; the first extent goes to *extents.
bool ParseRowHeader(ByteView row, const AriaIndex& index, std::vector<uint8_t>* extents, RowHeader* out,
                    std::string* problem) {
  const AriaBase& base = index.base;
  RowHeader h;
  const uint8_t flag = row.u8(0);
  // The flag's optional parts come first: 6 bytes of transaction id, 7 of version and 6 of delete
  // transaction id. For example, flag 0x81 places the extent count at byte 7.
  size_t p = 1 + ((flag & kRowTransId) ? 6 : 0) + ((flag & kRowVersion) ? 7 : 0) + ((flag & kRowDeleteTransId) ? 6 : 0);
  h.nullBytesNow = base.originalNullBytes;
  if (flag & kRowNullsExtended) h.nullBytesNow += row.u8(p++);
  h.nullBytesNow = std::min<size_t>(h.nullBytesNow, base.nullBytes);
  // The first extent is in the header, the others follow the bits.
  extents->clear();
  h.split = (flag & kRowExtents) != 0;
  if (h.split) {
    h.extentCount = PackedLength(row, &p);
    // Without an extent the stream would have nothing to load once the head runs out.
    if (h.extentCount == 0) return Fail(problem, "the row says it is split but names no extent");
    ByteView first = row.sub(p, kExtentSize);
    // Only the first extent is here. DecodeRow reads the other extentCount - 1 from the start of
    // the data stream.
    extents->assign(first.chars().begin(), first.chars().end());
    p += kExtentSize;
  }
  h.fieldLengthsLength = base.maxFieldLengths ? PackedLength(row, &p) : 0;
  if (h.fieldLengthsLength > base.maxFieldLengths)
    return Fail(problem, "the field length array is longer than any row's");
  // The row checksum byte is skipped and not checked.
  if (index.options & kAriaOptionChecksum) ++p;
  h.nulls = row.sub(p, base.nullBytes);
  p += base.nullBytes;
  h.empty = row.sub(p, base.packBytes);
  // The 2-byte field offsets are skipped unread.
  p += base.packBytes + size_t{base.fieldOffsets} * 2;
  // The views above are taken before this check; a header that ends past the row makes the whole
  // row fail here.
  if (p > row.size()) return Fail(problem, "the row is shorter than its header (" + std::to_string(p) + " bytes)");
  h.dataStart = p;
  *out = h;
  return true;
}

}  // namespace

AriaRowStream::AriaRowStream(ByteView head, const std::vector<uint8_t>* extents, uint32_t extentCount, uint32_t blockSize,
                     uint64_t maxPages, PageReader read, std::vector<uint8_t>* piece)
    : data_(head), extents_(extents), extentCount_(extentCount), blockSize_(blockSize), maxPages_(maxPages),
      read_(std::move(read)), piece_(piece) {}

bool AriaRowStream::Stop(const std::string& why) {
  problem_ = why;
  return false;
}

// An extent is 7 bytes: a 5-byte page number, then a 2-byte page count, both low byte first.
bool AriaRowStream::LoadExtent(size_t i) {
  ByteView e(*extents_);
  if (i >= extentCount_ || !e.has(i * kExtentSize, kExtentSize)) return false;
  page_ = e.uint_le(i * kExtentSize, 5);
  const uint16_t count = static_cast<uint16_t>(e.u16le(i * kExtentSize + 5) & ~kStartExtentBit);
  if (count == 0) return false;
  tail_ = (count & kTailBit) != 0;
  tailRow_ = count & ~kTailBit;
  pagesLeft_ = tail_ ? 1 : count;
  return true;
}

bool AriaRowStream::NextExtent() {
  // From here on, StartValue and TakeLong treat every value as outside the head.
  first_ = false;
  if (!loaded_) {
    if (!LoadExtent(0)) return Stop("the row runs past its head");
    loaded_ = true;
  } else if (pagesLeft_ == 0 && !LoadExtent(++index_)) {
    return Stop("the row runs past its last extent");
  }
  // Every page of the file at most once per row, give or take one.
  if (++pagesRead_ > maxPages_) return Stop("the row's extents name more pages than the file has");
  if (!read_(page_, piece_)) return Stop("page " + std::to_string(page_) + " of an extent cannot be read");
  // The view carries the page's file offset, so the data_ taken from it reports file positions.
  ByteView pg(*piece_, page_ * blockSize_);
  const uint8_t type = pg.u8(kPageTypeAt) & 7;
  if (!tail_) {
    if (type != kBlobPage) return Stop("extent page " + std::to_string(page_) + " is not a full data page");
    data_ = pg.sub(kFullPageHeaderSize, blockSize_ - kFullPageHeaderSize - kPageSuffixSize);
    ++page_;
    // When this reaches 0, the next call loads the following extent.
    --pagesLeft_;
    return true;
  }
  bool outside = false;
  if (type != kTailPage || !DirectoryEntry(pg, blockSize_, tailRow_, &data_, &outside))
    return Stop("tail " + std::to_string(tailRow_) + " of page " + std::to_string(page_) + " is not there");
  // A tail is always the last piece of its extent.
  pagesLeft_ = 0;
  return true;
}

bool AriaRowStream::TakeWhole(size_t length, uint8_t* to) {
  // The rest of the current bytes is dropped when the value does not fit, and the value is read
  // whole from the next page. It fails if even that page is too short.
  if (data_.size() < length && !NextExtent()) return false;
  if (data_.size() < length) return Stop("a column runs past its page");
  if (length) std::memcpy(to, data_.chars(0, length).data(), length);
  data_ = data_.sub(length);
  return true;
}

bool AriaRowStream::TakeLong(size_t length, uint8_t* to) {
  // In the head, a value longer than what is left there starts on the first extent instead of
  // being split between the head and the extents.
  if (first_ && length > data_.size()) data_ = ByteView();
  // Every round takes bytes or moves to the next extent (NextExtent bounds
  // the pages read).
  while (length) {
    const size_t n = std::min(length, data_.size());
    if (n) std::memcpy(to, data_.chars(0, n).data(), n);
    to += n;
    length -= n;
    data_ = data_.sub(n);
    // A value that ends exactly at a page's end does not read the next page.
    if (length && !NextExtent()) return false;
  }
  return true;
}

void AriaRowStream::StartValue(size_t length) {
  // Emptying data_ makes the next TakeLong call load a fresh extent. In the head this happens only
  // when the value does not fit the rest of it.
  if (!first_ || data_.size() < length) data_ = ByteView();
}

bool AriaRowStream::Ended(bool split, size_t minBlockLength, size_t headLength, std::string* problem) const {
  // Only the current extent's remaining pages are checked, not any extents still unread.
  if (split && pagesLeft_) {
    *problem = "the row ends before its last extent's pages";
    return false;
  }
  // Leftover head bytes are reported only when the head row is longer than minBlockLength.
  if (!split && !data_.empty() && headLength > minBlockLength) {
    *problem = std::to_string(data_.size()) + " bytes follow the row's last column";
    return false;
  }
  return true;
}


bool AriaAsMyisam(const AriaIndex& index, MyiImage* out, std::string* problem) {
  MyiImage myi;
  // Every format other than kDynamic maps to Fixed; OpenAriaRowSource calls this only for kFixed
  // and kDynamic.
  myi.format = index.format == AriaDataFormat::kDynamic ? RecordFormat::Dynamic : RecordFormat::Fixed;
  myi.formatSet = myi.baseSet = true;
  myi.autoIncrement = index.autoIncrement;
  myi.stateRecords = index.records;
  myi.stateClosed = index.closed;
  myi.stateRecordsSet = true;
  myi.stateDataLength = index.dataFileLength;
  const AriaBase& base = index.base;
  myi.base.recordLength = base.recordLength;
  myi.base.packedRecordLength = base.packedRecordLength;
  myi.base.minPackLength = base.minPackLength;
  myi.base.maxPackLength = base.maxPackLength;
  myi.base.minBlockLength = base.minBlockLength;
  myi.base.fields = base.fields;
  myi.base.recordRefLength = base.recordRefLength;
  myi.base.packBits = base.packBytes;
  myi.base.blobs = base.blobs;
  // Without fillGaps, a gap between columns refuses the table here instead of becoming a plain
  // field.
  if (!FieldsInRecordOrder(index, false, &myi.fields, problem)) return false;
  *out = std::move(myi);
  return true;
}

AriaPageRowSource::AriaPageRowSource(const TableDefinition& def, const AriaIndex& index, File mad,
                                     const CollationTable& collations, DamageSink* sink)
    : def_(def), index_(index), mad_(std::move(mad)), collations_(collations), sink_(sink),
      blockSize_(index.base.blockSize) {
  std::vector<MyiFieldDef> fields;
  std::string unused;
  // With fillGaps, every gap becomes a plain field. The result is ignored, so a layout is still
  // built when columns overlap; OpenAriaRowSource has checked them with ColumnsFitRecord.
  FieldsInRecordOrder(index_, true, &fields, &unused);
  layout_ = BuildMyisamLayout(def_, fields);
  // A partial last page is left out of pages_, and Walk reports it.
  pages_ = blockSize_ ? mad_.Length() / blockSize_ : 0;
}

void AriaPageRowSource::Damage(uint64_t offset, DamageUnit unit, const std::string& problem) const {
  if (sink_) sink_->Report(DamageEvent{mad_.path(), offset, unit, problem});
}

bool AriaPageRowSource::IsBitmapPage(uint64_t page) const {
  // Each 6 bytes of a bitmap page map 16 pages, 3 bits each; the bitmap
  // itself comes first.
  const uint64_t covered = uint64_t{(blockSize_ - kPageSuffixSize) / 6} * 16 + 1;
  return page % covered == 0;
}

bool AriaPageRowSource::ReadPage(uint64_t page, std::vector<uint8_t>* out) const {
  const uint64_t at = page * blockSize_;
  out->resize(blockSize_);
  // A short read is reported with the same message as a page past pages_.
  if (page >= pages_ || mad_.ReadAt(at, out->data(), blockSize_) != blockSize_) {
    Damage(at, DamageUnit::kPage, "page " + std::to_string(page) + " lies past the end of the data file");
    return false;
  }
  // The view carries the page's file offset, so views taken from it report positions in the .MAD
  // file.
  ByteView b(*out, at);
  // A page never used, or emptied, may keep any checksum.
  const bool unused = (b.u8(kPageTypeAt) & 7) == kUnallocatedPage && b.u8(kDirCountAt) == 0;
  if (!(index_.options & kAriaOptionPageChecksum) || unused) return true;
  const uint32_t stored = b.u32le(blockSize_ - kPageSuffixSize);
  // The CRC-32 is seeded with the page number's low 32 bits and covers all of the page but its
  // 4-byte suffix.
  const uint32_t computed = static_cast<uint32_t>(crc32(static_cast<uLong>(page & 0xFFFFFFFF), out->data(),
                                                        static_cast<uInt>(blockSize_ - kPageSuffixSize)));
  if (stored != kNoPageChecksum && stored != computed) {
    Damage(at, DamageUnit::kPage, "page " + std::to_string(page) + " fails its checksum");
    return false;
  }
  return true;
}

bool AriaPageRowSource::DecodeRow(ByteView row, std::string* problem) {
  const AriaBase& base = index_.base;
  RowHeader header;
  if (!ParseRowHeader(row, index_, &extents_, &header, problem)) return false;
  // Every page is allowed once, plus one; reads go through ReadPage, so checksum failures also
  // stop the row.
  AriaRowStream data(row.sub(header.dataStart), &extents_, header.extentCount, blockSize_, pages_ + 1,
                 [this](uint64_t page, std::vector<uint8_t>* bytes) { return ReadPage(page, bytes); }, &piece_);
  auto fail = [problem](const std::string& why) {
    *problem = why;
    return false;
  };
  // The record starts zeroed, so NULL flag bytes beyond nullBytesNow and fields never written read
  // as zero.
  record_.assign(base.recordLength, 0);
  blobBytes_.clear();
  blobs_.clear();
  places_.clear();
  const size_t nullBytes = std::min(header.nullBytesNow, header.nulls.size());
  if (nullBytes) std::memcpy(record_.data(), header.nulls.chars().data(), nullBytes);
  if (header.extentCount > 1) {
    // The first extent, from the header, stays at the front; the remaining ones are read from the
    // stream into the space after it. LoadExtent reads them through the pointer the stream holds.
    extents_.resize(size_t{header.extentCount} * kExtentSize);
    if (!data.TakeLong((header.extentCount - 1) * kExtentSize, extents_.data() + kExtentSize))
      return fail(data.problem());
  }
  const size_t fixedColumns = std::min<size_t>(base.fixedNotNullFields, index_.columns.size());
  // The first fixedNotNullFields columns have no NULL or empty bits and are stored in full, whole,
  // at their record offsets.
  for (size_t i = 0; i < fixedColumns; ++i) {
    const AriaColumnDef& c = index_.columns[i];
    if (!data.TakeWhole(c.length, record_.data() + c.offset)) return fail(data.problem());
  }
  lengths_.assign(header.fieldLengthsLength, 0);
  // The length array comes after the fixed columns in the stream. DecodeColumn consumes it in
  // column order through lengthsRead.
  if (!data.TakeLong(header.fieldLengthsLength, lengths_.data())) return fail(data.problem());
  size_t lengthsRead = 0;
  // One round per column definition (at most 65,535).
  for (size_t i = fixedColumns; i < index_.columns.size(); ++i) {
    const AriaColumnDef& c = index_.columns[i];
    const bool isNull = c.nullBit && (record_[c.nullPosition] & c.nullBit);
    // A NULL or empty column takes no stream bytes. Its fillLength bytes are filled with spaces
    // for a CHAR with trailing spaces left out, and with zeros otherwise.
    if (isNull || (c.emptyBit && (header.empty.u8(c.emptyPosition) & c.emptyBit))) {
      std::memset(record_.data() + c.offset, c.type == kAriaSkipEndSpace ? ' ' : 0, c.fillLength);
    } else if (!DecodeColumn(c, &data, &lengthsRead, problem)) {
      return false;
    }
  }
  if (!data.Ended(header.split, base.minBlockLength, row.size(), problem)) return false;
  // The BLOB views are taken only after every column is decoded, because each BLOB resizes
  // blobBytes_, and that may move the bytes that earlier views would point into.
  ByteView all(blobBytes_);
  for (const BlobPlace& b : places_) blobs_.push_back(BlobData{b.offset, all.sub(b.start, b.length)});
  return true;
}

bool AriaPageRowSource::DecodeColumn(const AriaColumnDef& c, AriaRowStream* data, size_t* lengthsRead,
                                     std::string* problem) {
  auto fail = [problem](const std::string& why) {
    *problem = why;
    return false;
  };
  const std::string name = std::to_string(c.number);
  ByteView lengths(lengths_);
  size_t& lp = *lengthsRead;
  uint8_t* to = record_.data() + c.offset;
  switch (c.type) {
    case kAriaNormal:
    case kAriaSkipPreSpace:
    case kAriaSkipZero:
      // These storage types are copied byte for byte at their full length.
      return data->TakeWhole(c.length, to) || fail(data->problem());
    case kAriaSkipEndSpace: {
      // For example, a CHAR of length 10 with a stored length of 3 takes 3 bytes and pads 7
      // spaces.
      const size_t width = c.length <= 255 ? 1 : 2;
      const size_t n = lengths.uint_le(lp, width);
      if (!lengths.has(lp, width) || n > c.length) return fail("CHAR column " + name + " is too long");
      lp += width;
      if (!data->TakeLong(n, to)) return fail(data->problem());
      std::memset(to + n, ' ', c.length - n);
      return true;
    }
    case kAriaVarchar: {
      // The record keeps the length prefix, then the bytes. For example, a column of length 21 has
      // a 1-byte prefix; n = 5 writes that byte and 5 bytes after it, and n = 21 fails.
      const size_t width = c.length <= 256 ? 1 : 2;
      const size_t n = lengths.uint_le(lp, width);
      if (!lengths.has(lp, width) || n + width > c.length) return fail("VARCHAR column " + name + " is too long");
      std::memcpy(to, lengths_.data() + lp, width);
      lp += width;
      return data->TakeLong(n, to + width) || fail(data->problem());
    }
    case kAriaBlob: {
      // The record holds the length, then an 8-byte pointer, so for example a column of length 10
      // has a 2-byte length.
      const size_t width = c.length > 8 ? c.length - 8u : 0;
      if (width < 1 || width > 4 || !lengths.has(lp, width)) return fail("BLOB column " + name + " has no length");
      const uint64_t n = lengths.uint_le(lp, width);
      std::memcpy(to, lengths_.data() + lp, width);
      lp += width;
      // No value is longer than the file it is stored in.
      if (n > mad_.Length()) return fail("BLOB column " + name + " is longer than the data file");
      // Called before reading, so the BLOB starts at an extent of its own when the head is left or
      // too short.
      data->StartValue(static_cast<size_t>(n));
      const size_t start = blobBytes_.size();
      blobBytes_.resize(start + static_cast<size_t>(n));
      if (!data->TakeLong(static_cast<size_t>(n), blobBytes_.data() + start)) return fail(data->problem());
      // This records where in the record the BLOB's pointer lies and where its bytes lie in
      // blobBytes_. DecodeRow turns these into views at the end.
      places_.push_back(BlobPlace{c.offset, start, static_cast<size_t>(n)});
      return true;
    }
    default:
      return fail("column " + name + " has unknown storage type " + std::to_string(c.type));
  }
}

void AriaPageRowSource::Walk(const RowBookmark& from, uint64_t endPage, RowBatch* batch) {
  batch->Restart();
  std::vector<uint8_t> bytes;
  std::string problem;
  // A range end past the file's whole pages is cut to pages_.
  const uint64_t end = std::min(endPage, pages_);
  // Bounded by the file's page count: every round moves one page on.
  for (uint64_t page = std::max<uint64_t>(from.page, 1); page < end; ++page) {
    // ReadPage reports its own failures; bitmap pages hold no rows.
    if (IsBitmapPage(page) || !ReadPage(page, &bytes)) continue;
    const uint64_t at = page * blockSize_;
    ByteView pg(bytes, at);
    if ((pg.u8(kPageTypeAt) & 7) != kHeadPage) continue;
    const uint32_t count = pg.u8(kDirCountAt);
    const size_t dirStart = blockSize_ - kPageSuffixSize - size_t{count} * kDirEntrySize;
    // This rejects an empty directory, or one that reaches down into the page header.
    if (count == 0 || dirStart < kPageHeaderSize) {
      Damage(at, DamageUnit::kPage, "head page " + std::to_string(page) + " has a directory of " +
                                        std::to_string(count) + " entries");
      continue;
    }
    // count is one byte: at most 255 rounds.
    for (uint32_t e = page == from.page ? static_cast<uint32_t>(std::min<uint64_t>(from.offset, count)) : 0; e < count;
         ++e) {
      ByteView row;
      bool outside = false;
      if (DirectoryEntry(pg, blockSize_, e, &row, &outside)) {
        if (DecodeRow(row, &problem)) {
          // Only rows that decode are added to the batch; the others are reported where their
          // bytes lie.
          DecodeMyisamRecord(ByteView(record_), blobs_, layout_, def_, collations_, &batch->NextRow());
        } else {
          Damage(row.file_offset(), DamageUnit::kRecord,
                 "row " + std::to_string(e) + " of page " + std::to_string(page) + ": " + problem);
        }
      } else if (outside) {
        Damage(at + blockSize_ - kPageSuffixSize - kDirEntrySize * (e + size_t{1}), DamageUnit::kRecord,
               "directory entry " + std::to_string(e) + " of page " + std::to_string(page) +
                   " points outside the page");
      }
      // Checked after every entry, free ones too. The bookmark names the next entry, so the next
      // call goes on without repeating a row.
      if (batch->filled() >= maxRowsPerBatch) {
        batch->more = true;
        batch->next = RowBookmark{page, e + 1u};
        batch->Finish();
        return;
      }
    }
  }
  batch->Finish();
  // A page cut short by the end of the file is not read.
  const uint64_t cut = mad_.Length() % blockSize_;
  // Reported only by walks that run to the file's end, so a partial page is not reported by every
  // range.
  if (endPage > pages_ && cut)
    Damage(pages_ * blockSize_, DamageUnit::kPage, "the data file ends " + std::to_string(cut) + " bytes into page " +
                                                       std::to_string(pages_));
  // A table whose state counts rows but whose pages give none from the
  // start is not shown as empty in silence.
  if (from == First() && endPage == UINT64_MAX && batch->rows.empty() && index_.closed && index_.records > 0)
    Damage(0, DamageUnit::kTable, "the index file (.MAI) counts " + std::to_string(index_.records) +
                                      " rows, and no head page of the data file holds one");
}

void AriaPageRowSource::ReadBatch(const RowBookmark& from, RowBatch* batch) { Walk(from, UINT64_MAX, batch); }

void AriaPageRowSource::ReadRangeBatch(const RowBookmark& from, const RowBookmark& end, RowBatch* batch) {
  // Ranges end at a page boundary; the end bookmark's offset is not used.
  Walk(from, end.page, batch);
}

std::vector<RowBookmark> AriaPageRowSource::RangeStarts(size_t parts, uint64_t minBytes) const {
  std::vector<RowBookmark> starts{First()};
  if (pages_ < 2) return starts;
  // Each range covers at least minBytes of the file, so a small file gets fewer ranges than parts.
  const uint64_t ranges = std::min<uint64_t>(parts, mad_.Length() / std::max<uint64_t>(1, minBytes));
  // ranges is at most parts.
  for (uint64_t r = 1; r < ranges; ++r) {
    // Starts are spread over pages 1 to pages_ - 1. For example, pages_ = 101 with 4 ranges gives
    // pages 26, 51 and 76. A start not past the one before is dropped.
    const uint64_t page = 1 + r * (pages_ - 1) / ranges;
    if (page > starts.back().page) starts.push_back(RowBookmark{page, 0});
  }
  return starts;
}

std::optional<uint64_t> AriaPageRowSource::KnownRowCount() const {
  // The row count is given only for a table closed since its last change, since the state may lag
  // otherwise.
  if (!index_.closed) return std::nullopt;
  return index_.records;
}

std::unique_ptr<RowSource> OpenAriaRowSource(const TableDefinition& def, const std::string& maiPath,
                                             const std::string& madPath, const CollationTable& collations,
                                             DamageSink* sink, RowSelection selection) {
  // Each refusal reports table-level damage at offset 0 of the file at fault, and no source is
  // made.
  auto refuse = [&](const std::string& file, const std::string& problem) -> std::unique_ptr<RowSource> {
    if (sink) sink->Report(DamageEvent{file, 0, DamageUnit::kTable, problem});
    return nullptr;
  };
  AriaIndex index;
  std::string problem;
  if (!ReadAriaIndexFile(maiPath, &index, &problem)) return refuse(maiPath, "Aria table: " + problem);
  // This must pass before either row source exists, since both write columns at their offsets in
  // the record.
  if (!ColumnsFitRecord(index, &problem)) return refuse(maiPath, "Aria table: " + problem);
  File mad;
  if (!mad.Open(madPath)) return refuse(madPath, "the data file (.MAD) cannot be opened");
  switch (index.format) {
    case AriaDataFormat::kFixed:
    case AriaDataFormat::kDynamic: {
      MyiImage myi;
      if (!AriaAsMyisam(index, &myi, &problem)) return refuse(maiPath, "Aria table: " + problem);
      auto source = std::make_unique<MyisamRowSource>(def, myi, std::move(mad), collations, sink);
      source->SetRowSelection(selection);
      return source;
    }
    case AriaDataFormat::kCompressed:
      return refuse(madPath, "compressed Aria tables (aria_pack) are not read");
    case AriaDataFormat::kPage:
      break;
  }
  const uint32_t blockSize = index.base.blockSize;
  // Below 1024, IsBitmapPage's arithmetic and the page header would not fit; other sizes must be a
  // multiple of 1024.
  if (blockSize < 1024 || blockSize % 1024 != 0)
    return refuse(maiPath, "Aria table: block size " + std::to_string(blockSize) + " is not possible");
  if (selection == RowSelection::kDeleted)
    return refuse(madPath, "deleted rows of Aria tables with ROW_FORMAT=PAGE are not rebuilt");
  // The row selection is not passed to the page source.
  return std::make_unique<AriaPageRowSource>(def, index, std::move(mad), collations, sink);
}

}  // namespace qm
