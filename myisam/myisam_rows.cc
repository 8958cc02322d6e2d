// The MyISAM row source: the .MYD record walks over fixed-length slots,
// variable-length records in linked blocks or compressed records, read in
// batches of maxRowsPerBatch rows from a file offset.
#include "myisam/myisam_rows.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "myisam/deleted_blocks.h"
#include "myisam/myd_blocks.h"
#include "myisam/record_layout.h"

namespace qm {
namespace {

// A read-ahead window over the data file: most records and headers are read
// from memory, one file read per window.
class MydWindow {
 public:
  // kept: the bytes read before, read from again while they hold what is
  // asked for.
  MydWindow(const File& file, uint64_t length, MydBytesRead* kept)
      : file_(file), length_(length), start_(kept->start), buffer_(kept->bytes) {}

  // The bytes [offset, offset + length), clamped at the end of the file.
  // Valid until the next call.
  ByteView View(uint64_t offset, size_t length) {
    if (offset >= length_) return ByteView();
    if (length > length_ - offset) length = static_cast<size_t>(length_ - offset);
    if (offset >= start_ && offset - start_ + length <= buffer_.size())
      return ByteView(buffer_.data() + (offset - start_), length, offset);
    size_t want = length > kWindow ? length : kWindow;
    if (want > length_ - offset) want = static_cast<size_t>(length_ - offset);
    buffer_.resize(want);
    size_t got = file_.ReadAt(offset, buffer_.data(), want);
    buffer_.resize(got);
    start_ = offset;
    return ByteView(buffer_.data(), got < length ? got : length, offset);
  }

 private:
  static constexpr size_t kWindow = 256 * 1024;
  const File& file_;
  uint64_t length_;
  uint64_t& start_;
  std::vector<uint8_t>& buffer_;
};

// The offset after a block the walk leaves: next when it lies ahead of at,
// else the next block boundary after at (damage never makes the walk stand
// still or go back).
uint64_t Forward(uint64_t at, uint64_t next) {
  if (next > at) return next;
  return (at / kBlockAlignment + 1) * kBlockAlignment;
}

enum class ChainResult { kRecord, kBroken, kTooLong };

// A table made with CHECKSUM=1 keeps a checksum byte after each record's
// fields.
constexpr size_t kRecordChecksumBytes = 1;

// The shortest block MyISAM leaves when it deletes a record: the header of a
// deleted block (type, length, next and previous links).
constexpr uint64_t kMinDeletedBlock = 20;

// One step of the walk over the blocks of a dynamic-record file: what lies
// at an offset, and where the walk goes on. The record walk and the search
// for range starts take the same steps.
struct BlockStep {
  enum Kind { kUnreadable, kPassed, kRecordStart } kind = kUnreadable;
  BlockInfo info;
  uint32_t flags = 0;
  uint64_t next = 0;  // always after the offset
};

// The unused bytes after a block's part of a record (the header says how
// many, in one byte) are zeros. A new record splits a longer free block
// (the rest of 24 bytes or more becomes a deleted block), leaving at most
// 20; a record an UPDATE shortened in place keeps its block and may leave
// more: a longer tail is believed when it is zeros.
constexpr uint32_t kUnusedBytesOfASplit = 20;

bool UnusedBytesFit(MydWindow& window, const BlockInfo& info) {
  const uint64_t unused = info.blockLength - info.dataLength;
  if (unused <= kUnusedBytesOfASplit) return true;
  const ByteView tail = window.View(info.dataPosition + info.dataLength, static_cast<size_t>(unused));
  if (tail.size() != unused) return false;
  const std::string_view bytes = tail.chars();
  return std::all_of(bytes.begin(), bytes.end(), [](char b) { return b == 0; });
}

// Whether a block header decoded at o can be one: a known type, unused
// bytes as a block keeps them, and for a deleted block a length no
// shorter than its own header nor longer than the file, and links to the
// next and previous deleted blocks that are block positions in the file or
// the end of the list.
bool HeaderFits(MydWindow& window, uint32_t flags, const BlockInfo& info, uint64_t o, uint64_t fileLength) {
  if (flags & kBlockError) return false;
  if (!(flags & kBlockDeleted)) return UnusedBytesFit(window, info);
  if (info.blockLength < kMinDeletedBlock || info.blockLength > fileLength - o) return false;
  const ByteView header = window.View(o, kMinDeletedBlock);
  for (size_t at : {size_t{4}, size_t{12}}) {
    const uint64_t link = header.u64be(at);
    if (link != ~uint64_t{0} && (link >= fileLength || link % kBlockAlignment != 0)) return false;
  }
  return true;
}

// Whether a block can start at o: the end of the file, or a header that fits.
bool BlockCanStart(MydWindow& window, uint64_t o, uint64_t fileLength) {
  if (o >= fileLength) return o == fileLength;
  BlockInfo info;
  const uint32_t flags = DecodeBlockHeader(window.View(o, kBlockHeaderRead), o, &info);
  return HeaderFits(window, flags, info, o, fileLength);
}

BlockStep StepAt(MydWindow& window, uint64_t o, uint64_t fileLength) {
  BlockStep s;
  s.flags = DecodeBlockHeader(window.View(o, kBlockHeaderRead), o, &s.info);
  // Deleted space, or a later block of a split record, is stepped over,
  // when the next block can start where it ends: its length is believed
  // only then.
  const bool start = (s.flags & kBlockFirst) && !(s.flags & (kBlockDeleted | kBlockOutOfSequence));
  const uint64_t after = Forward(o, s.info.dataPosition + s.info.blockLength);
  if (!HeaderFits(window, s.flags, s.info, o, fileLength) || (!start && !BlockCanStart(window, after, fileLength))) {
    // No block starts here: the next one is looked for at the next
    // boundary.
    s.kind = BlockStep::kUnreadable;
    s.next = Forward(o, 0);
    return s;
  }
  s.kind = start ? BlockStep::kRecordStart : BlockStep::kPassed;
  s.next = after;
  return s;
}

// The longest header of a compressed record: two lengths of 5 bytes.
constexpr size_t kMaxPackedRecordHeader = 10;

// Reads the header of a compressed data file: its fixed part names the
// length of the rest.
bool ReadPackedFileHeader(const File& myd, size_t fieldCount, PackedFileHeader* out, std::string* problem) {
  // Field codings, trees of at most 65,534 nodes and 64 KiB of values each:
  // a header longer than this is no header.
  constexpr uint64_t kMaxHeader = 64u << 20;
  std::vector<uint8_t> image;
  myd.ReadAt(0, kPackedFileHeaderSize, &image);
  const uint64_t length = ByteView(image).u32le(4);
  if (length > kPackedFileHeaderSize && length <= std::min(kMaxHeader, myd.Length()))
    myd.ReadAt(0, static_cast<size_t>(length), &image);
  return ParsePackedHeader(ByteView(image), fieldCount, out, problem);
}

// Whether a data file starts as a compressed one does (magic number and a
// known pack version).
bool LooksCompressed(const File& myd) {
  std::vector<uint8_t> start;
  myd.ReadAt(0, 4, &start);
  ByteView b(start);
  return b.size() == 4 && b.u8(0) == 0xFE && b.u8(1) == 0xFE && b.u8(2) == 0x08 && (b.u8(3) == 1 || b.u8(3) == 2);
}

}  // namespace

MyisamRowSource::MyisamRowSource(const TableDefinition& def, const MyiImage& myi, File myd,
                                 const CollationTable& collations, DamageSink* sink)
    : def_(def), myi_(myi), myd_(std::move(myd)), collations_(collations), sink_(sink),
      layout_(BuildMyisamLayout(def, myi.fields)), unpackedLength_(UnpackedRecordLength(myi.fields)) {}

std::unique_ptr<MyisamRowSource> MyisamRowSource::Open(const TableDefinition& def, const std::string& myiPath,
                                                       const std::string& mydPath,
                                                       const CollationTable& collations, DamageSink* sink) {
  MyiImage myi;
  const bool myiRead = ReadMyiFile(myiPath, &myi);
  if (!myiRead && (def.m_createOptions & kMyiOptionPackRecord)) {
    // The .frm says the records are packed: without the field definitions
    // of the .MYI they cannot be unpacked.
    if (sink)
      sink->Report(DamageEvent{myiPath, 0, DamageUnit::kTable,
                               "the index file (.MYI) cannot be read, and the records are packed"});
    return nullptr;
  }
  auto refuse = [&](const std::string& file, const std::string& problem) {
    if (sink) sink->Report(DamageEvent{file, 0, DamageUnit::kTable, problem});
    return nullptr;
  };
  File myd;
  if (!myd.Open(mydPath)) return refuse(mydPath, "the data file (.MYD) cannot be opened");
  // The compression tool leaves the .frm as it was: only the .MYI says the
  // data file is compressed, and only it gives the fields' lengths.
  if (!myiRead && LooksCompressed(myd))
    return refuse(myiPath, "the index file (.MYI) cannot be read, and the data file is compressed (myisampack)");
  std::shared_ptr<PackedFileHeader> packed;
  if (myi.format == RecordFormat::Compressed) {
    packed = std::make_shared<PackedFileHeader>();
    std::string problem;
    if (!ReadPackedFileHeader(myd, myi.fields.size(), packed.get(), &problem))
      return refuse(mydPath, "compressed MyISAM table (myisampack): " + problem);
  }
  auto source = std::make_unique<MyisamRowSource>(def, myi, std::move(myd), collations, sink);
  source->packed_ = std::move(packed);
  return source;
}

void MyisamRowSource::Damage(uint64_t offset, DamageUnit unit, const std::string& problem) {
  if (sink_) sink_->Report(DamageEvent{myd_.path(), offset, unit, problem});
}

void MyisamRowSource::Walk(uint64_t start, uint64_t end, RowBatch* batch) {
  batch->Restart();
  const bool deleted = selection_ == RowSelection::kDeleted;
  if (myi_.format == RecordFormat::Dynamic && deleted) {
    WalkDeletedDynamicRecords(start, end, batch);
  } else if (myi_.format == RecordFormat::Dynamic || myi_.format == RecordFormat::Fixed) {
    if (myi_.format == RecordFormat::Dynamic) WalkDynamicRecords(start, end, batch);
    else WalkFixedRecords(start, end, batch);
    // The state of a table closed since it last changed names the length
    // of its data file: a shorter file lost its end.
    const uint64_t fileLength = myd_.Length();
    if (!batch->more && !deleted && end >= fileLength && myi_.stateClosed && myi_.stateDataLength > fileLength)
      Damage(fileLength, DamageUnit::kRecord,
             "the data file ends at byte " + std::to_string(fileLength) +
                 "; the index file (.MYI) says it is " + std::to_string(myi_.stateDataLength) + " bytes long");
  } else if (packed_ && !deleted) {  // a compressed table keeps no deleted records
    WalkPackedRecords(start, end, batch);
  }
  batch->Finish();
}

void MyisamRowSource::ReadBatch(const RowBookmark& from, RowBatch* batch) { Walk(from.offset, UINT64_MAX, batch); }

uint64_t MyisamRowSource::FixedSlotLength(uint64_t fileLength) const {
  uint64_t step = def_.m_recordLength;
  const uint32_t packed = myi_.base.packedRecordLength;
  if (packed != step && packed != 0 && packed < fileLength) step = packed;
  return step;
}

void MyisamRowSource::FindRangeStarts(size_t parts, uint64_t minBytes,
                                      const std::function<bool(const RowBookmark&)>& found) const {
  if (selection_ == RowSelection::kLive && myi_.format == RecordFormat::Dynamic) {
    DynamicRangeStarts(parts, minBytes, [&found](uint64_t offset) { return found(RowBookmark{0, offset}); });
    return;
  }
  RowSource::FindRangeStarts(parts, minBytes, found);
}

std::vector<RowBookmark> MyisamRowSource::RangeStarts(size_t parts, uint64_t minBytes) const {
  std::vector<RowBookmark> starts{First()};
  if (selection_ == RowSelection::kDeleted) return starts;
  if (myi_.format == RecordFormat::Dynamic) {
    starts.clear();
    DynamicRangeStarts(parts, minBytes, [&starts](uint64_t offset) {
      starts.push_back(RowBookmark{0, offset});
      return true;
    });
    return starts;
  }
  const uint64_t fileLength = myd_.Length();
  const uint64_t step = FixedSlotLength(fileLength);
  if (myi_.format != RecordFormat::Fixed || step == 0) return starts;
  const uint64_t slots = fileLength / step;
  const uint64_t minSlots = std::max<uint64_t>(1, (minBytes + step - 1) / step);
  const uint64_t ranges = std::min<uint64_t>(parts, slots / minSlots);
  // ranges is at most parts.
  for (uint64_t r = 1; r < ranges; ++r) starts.push_back(RowBookmark{0, r * slots / ranges * step});
  return starts;
}

void MyisamRowSource::ReadRangeBatch(const RowBookmark& from, const RowBookmark& end, RowBatch* batch) {
  Walk(from.offset, end.offset, batch);
}

void MyisamRowSource::WalkFixedRecords(uint64_t start, uint64_t end, RowBatch* batch) {
  const uint64_t fileLength = myd_.Length();
  const uint64_t step = FixedSlotLength(fileLength);
  if (step == 0) return;
  end = std::min(end, fileLength);

  MydWindow window(myd_, fileLength, &lastRead_);
  std::vector<uint8_t> shortSlot, scratch;
  // The bytes of a deleted slot its deletion wrote over: the same in every
  // slot.
  std::vector<bool> lostInSlot;
  if (selection_ == RowSelection::kDeleted) {
    lostInSlot.assign(static_cast<size_t>(step), false);
    const size_t lost = std::min<size_t>(DeletedSlotLostBytes(), lostInSlot.size());
    std::fill(lostInSlot.begin(), lostInSlot.begin() + static_cast<std::ptrdiff_t>(lost), true);
  }
  if (selection_ == RowSelection::kLive) ReadDeletedChain(fileLength, step);
  // Bounded by the file length: every round moves one slot on.
  for (uint64_t o = start; o < end;) {
    ByteView record = window.View(o, static_cast<size_t>(step));
    if (record.size() < step) {
      // The last slot, cut short by the end of the file: its missing bytes
      // read as zeros.
      shortSlot.assign(record.chars().begin(), record.chars().end());
      shortSlot.resize(static_cast<size_t>(step), 0);
      record = ByteView(shortSlot);
    }
    // A deleted record starts with a 0 byte (then its free-list link); a
    // live one has the reserved first null bit set.
    if (selection_ == RowSelection::kLive) {
      if (record.u8(0) != 0)
        DecodeMyisamRecord(record, {}, layout_, def_, collations_, &batch->NextRow());
      else if (deletedChainKnown_ && o / step < deletedSlots_.size() && !deletedSlots_[o / step])
        Damage(o, DamageUnit::kRecord,
               "a record marked deleted that the index file's (.MYI) chain of deleted records does not hold "
               "(its bytes were changed)");
    } else if (IsDeletedSlot(record, fileLength / step)) {
      DecodeDeletedRecord(record, {}, lostInSlot, layout_, def_, collations_, &scratch, &batch->NextRow());
    }
    if (o + step < o) return;
    o += step;
    if (batch->filled() >= maxRowsPerBatch) {
      // A full batch that ends the file is followed by an empty one.
      batch->more = true;
      batch->next = RowBookmark{0, o};
      return;
    }
  }
}

void MyisamRowSource::WalkDynamicRecords(uint64_t start, uint64_t end, RowBatch* batch) {
  const uint64_t fileLength = myd_.Length();
  MydWindow window(myd_, fileLength, &lastRead_);
  std::vector<uint8_t> assembled, record;
  std::vector<BlobData> blobs;
  std::set<uint64_t> visited;
  uint64_t stretch = kNoStretch;
  auto endStretch = [&](uint64_t at) { EndStretch(&stretch, at); };

  // Gathers the data of the record whose first block is info into assembled.
  auto gather = [&](uint64_t first, BlockInfo info) -> ChainResult {
    assembled.clear();
    visited.clear();
    visited.insert(first);
    uint64_t remaining = info.recordLength;
    if (remaining > fileLength) return ChainResult::kBroken;  // no record is longer than its file
    // Each round adds at least one byte to a record of at most fileLength
    // bytes, and never visits a block twice.
    for (;;) {
      if (info.dataLength > remaining) return ChainResult::kTooLong;
      if (info.dataLength == 0) return ChainResult::kBroken;
      ByteView data = window.View(info.dataPosition, info.dataLength);
      if (data.size() < info.dataLength) return ChainResult::kBroken;
      assembled.insert(assembled.end(), data.chars().begin(), data.chars().end());
      remaining -= info.dataLength;
      if (remaining == 0) return ChainResult::kRecord;
      uint64_t next = info.nextPosition;
      if (next >= fileLength || !visited.insert(next).second) return ChainResult::kBroken;
      uint32_t flags = DecodeBlockHeader(window.View(next, kBlockHeaderRead), next, &info);
      if (flags & (kBlockDeleted | kBlockOutOfSequence | kBlockError)) return ChainResult::kBroken;
    }
  };

  // Bounded by the file length: every round moves o forward (Forward).
  uint64_t o = start;
  end = std::min(end, fileLength);
  while (o < end) {
    const BlockStep step = StepAt(window, o, fileLength);
    if (step.kind == BlockStep::kUnreadable) {
      if (stretch == kNoStretch) stretch = o;
      o = step.next;
      continue;
    }
    endStretch(o);
    if (step.kind == BlockStep::kPassed) {
      o = step.next;
      continue;
    }
    const BlockInfo& info = step.info;
    const uint32_t flags = step.flags;
    uint64_t after = step.next;
    bool ok = false;
    if ((flags & kBlockLast) && info.dataLength == info.recordLength) {
      // The whole record in one block: unpack it where it lies. A length
      // the record does not fill, or one past the end of the file, is
      // damage of the header itself: the next block is looked for right
      // after the record's fields, or after the header, not where the
      // length points. So is the length of a record that does not unpack,
      // unless a block starts where it points.
      ByteView data = window.View(info.dataPosition, info.dataLength);
      size_t used = 0;
      if (data.size() != info.dataLength) {
        Damage(o, DamageUnit::kRecord, "record runs past the end of the file");
        after = Forward(o, 0);
      } else if (!(ok = UnpackDynamicRecord(data, myi_.base, myi_.fields, unpackedLength_, &record, &blobs, &used))) {
        Damage(o, DamageUnit::kRecord, "record does not unpack");
        if (!BlockCanStart(window, after, fileLength)) after = Forward(o, 0);
      } else if (used + kRecordChecksumBytes < info.dataLength) {
        Damage(o, DamageUnit::kRecord,
               "block length " + std::to_string(info.dataLength) + " is longer than the record (" +
                   std::to_string(used) + " bytes)");
        after = Forward(o, (info.dataPosition + used + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment);
      }
    } else {
      ChainResult r = gather(o, info);
      if (r == ChainResult::kRecord) {
        ok = UnpackDynamicRecord(ByteView(assembled), myi_.base, myi_.fields, unpackedLength_, &record, &blobs);
        if (!ok) Damage(o, DamageUnit::kRecord, "record does not unpack");
      } else {
        Damage(o, DamageUnit::kRecord,
               r == ChainResult::kTooLong ? "a block holds more than its record's length"
                                          : "the record's chain of blocks is broken");
        if (!BlockCanStart(window, after, fileLength)) after = Forward(o, 0);
      }
    }
    if (ok) {
      DecodeMyisamRecord(ByteView(record), blobs, layout_, def_, collations_, &batch->NextRow());
    }
    o = after;
    if (batch->filled() >= maxRowsPerBatch) {
      batch->more = true;
      batch->next = RowBookmark{0, o};
      return;
    }
  }
  endStretch(o < fileLength ? o : fileLength);
}

void MyisamRowSource::EndStretch(uint64_t* stretch, uint64_t at) {
  if (*stretch == kNoStretch) return;
  Damage(*stretch, DamageUnit::kRecord, "unreadable blocks up to byte " + std::to_string(at) + " passed over");
  *stretch = kNoStretch;
}

const ValueProfile& MyisamRowSource::LiveProfile() {
  if (liveProfile_) return *liveProfile_;
  // Enough rows to know a column's range; few enough to read in moments.
  constexpr size_t kLiveSample = 100000;
  liveProfile_ = std::make_unique<ValueProfile>(def_.m_columns.size());
  // The live records' damage is reported when they are listed, not here.
  DamageSink* const sink = sink_;
  sink_ = nullptr;
  RowBatch batch;
  // Bounded by the sample and the file length: every batch moves on.
  uint64_t o = 0;
  while (liveProfile_->rows() < kLiveSample) {
    batch.Restart();
    WalkDynamicRecords(o, UINT64_MAX, &batch);
    batch.Finish();
    for (const ValueRow& row : batch.rows) liveProfile_->Add(row);
    if (!batch.more || batch.next.offset <= o) break;
    o = batch.next.offset;
  }
  sink_ = sink;
  return *liveProfile_;
}

void MyisamRowSource::WalkDeletedDynamicRecords(uint64_t start, uint64_t end, RowBatch* batch) {
  const uint64_t fileLength = myd_.Length();
  const ValueProfile& live = LiveProfile();
  MydWindow window(myd_, fileLength, &lastRead_);
  const DeletedRecordContext context{myi_.base, myi_.fields, layout_, def_, collations_, &live};
  ValueRow row;
  uint64_t stretch = kNoStretch;
  // Bounded by the file length: every round moves o forward (Forward).
  uint64_t o = start;
  end = std::min(end, fileLength);
  while (o < end) {
    const BlockStep step = StepAt(window, o, fileLength);
    if (step.kind == BlockStep::kUnreadable) {
      if (stretch == kNoStretch) stretch = o;
    } else {
      EndStretch(&stretch, o);
    }
    if (step.kind == BlockStep::kPassed && (step.flags & kBlockDeleted)) {
      // StepAt checked the length: the block lies inside the file.
      const ByteView block = window.View(o, step.info.blockLength);
      const std::vector<size_t> pieces = DeletedBlockPieces(block, fileLength);
      for (size_t i = 0; i < pieces.size(); ++i) {
        const size_t to = i + 1 < pieces.size() ? pieces[i + 1] : block.size();
        const RebuildResult r = RebuildDeletedRecord(block.sub(pieces[i], to - pieces[i]), context, &row);
        // A block that kept no byte of a record (free space, or a record
        // short enough to be written over whole) has nothing to report.
        if (r == RebuildResult::kRebuilt)
          batch->NextRow().swap(row);
        else if (r != RebuildResult::kNothingLeft)
          Damage(o + pieces[i], DamageUnit::kRecord, RebuildProblem(r));
      }
    }
    o = step.next;
    if (batch->filled() >= maxRowsPerBatch) {
      batch->more = true;
      batch->next = RowBookmark{0, o};
      return;
    }
  }
  EndStretch(&stretch, std::min(o, fileLength));
}

void MyisamRowSource::WalkPackedRecords(uint64_t start, uint64_t end, RowBatch* batch) {
  const PackedFileHeader& header = *packed_;
  const uint64_t fileLength = myd_.Length();
  // The records end where the .MYI state says (zero bytes follow them);
  // a state that says more than the file holds means the file was cut.
  uint64_t dataEnd = fileLength;
  const uint64_t stated = myi_.stateDataLength;
  if (stated >= header.headerLength && stated <= fileLength) dataEnd = stated;
  end = std::min(end, dataEnd);
  const bool hasBlobs = myi_.base.blobs != 0;

  MydWindow window(myd_, fileLength, &lastRead_);
  std::vector<uint8_t> record, blobBytes;
  std::vector<BlobData> blobs;
  std::string problem;
  // Bounded by the file length: every round moves o on by the record's
  // header (at least one byte) and bits.
  uint64_t o = std::max<uint64_t>(start, header.headerLength);
  while (o < end) {
    const PackedRecordHeader h = ReadPackedRecordHeader(window.View(o, kMaxPackedRecordHeader), header.version, hasBlobs);
    const uint64_t room = end - o;
    std::string wrong;
    if (h.headerBytes == 0 || h.recordLength > room - h.headerBytes)
      wrong = "record of " + std::to_string(h.recordLength) + " bytes runs past the end of the data (byte " +
              std::to_string(end) + ")";
    else if (h.recordLength > header.maxPackLength)
      wrong = "record of " + std::to_string(h.recordLength) + " bytes is longer than the longest (" +
              std::to_string(header.maxPackLength) + ")";
    if (!wrong.empty()) {
      // Each record's start follows from the length of the one before: the
      // walk cannot go on.
      Damage(o, DamageUnit::kRecord, wrong + "; the " + std::to_string(room) + " bytes from here are not read");
      return;
    }
    ByteView bits = window.View(o + h.headerBytes, static_cast<size_t>(h.recordLength));
    if (UnpackPackedRecord(bits, h.blobLength, header, myi_.fields, &record, &blobBytes, &blobs, &problem)) {
      DecodeMyisamRecord(ByteView(record), blobs, layout_, def_, collations_, &batch->NextRow());
    } else {
      Damage(o, DamageUnit::kRecord, "compressed record does not unpack: " + problem);
    }
    o += h.headerBytes + h.recordLength;
    if (batch->filled() >= maxRowsPerBatch) {
      batch->more = true;
      batch->next = RowBookmark{0, o};
      return;
    }
  }
  if (o >= fileLength && stated > fileLength)
    Damage(fileLength, DamageUnit::kRecord,
           "the data file ends at byte " + std::to_string(fileLength) + "; the index file (.MYI) says its records end at " +
               std::to_string(stated));
}

void MyisamRowSource::DynamicRangeStarts(size_t parts, uint64_t minBytes,
                                         const std::function<bool(uint64_t)>& found) const {
  if (!found(0)) return;
  const uint64_t fileLength = myd_.Length();
  const uint64_t ranges = std::min<uint64_t>(parts, fileLength / std::max<uint64_t>(1, minBytes));
  if (ranges < 2) return;
  // The walk's own steps, headers only: a range starts at the first record
  // start at or after each share of the file. Bounded by the file length:
  // every step moves o forward.
  MydBytesRead read;
  MydWindow window(myd_, fileLength, &read);
  uint64_t o = 0, last = 0;
  for (uint64_t r = 1; r < ranges && o < fileLength;) {
    const BlockStep step = StepAt(window, o, fileLength);
    if (step.kind == BlockStep::kRecordStart && o >= r * (fileLength / ranges)) {
      if (o > last) {
        last = o;
        if (!found(o)) return;
      }
      ++r;
    }
    o = step.next;
  }
}

size_t MyisamRowSource::DeletedSlotLostBytes() const {
  // The deletion mark and a record pointer of the .MYI's width (2 to 8
  // bytes; 6 unless the table was made with another data pointer size).
  const size_t width = myi_.base.recordRefLength;
  return 1 + (width >= 2 && width <= 8 ? width : 6);
}

bool MyisamRowSource::IsDeletedSlot(ByteView record, uint64_t slots) const {
  const size_t lost = DeletedSlotLostBytes();
  if (record.size() <= lost || record.u8(0) != 0) return false;
  // The link to the next deleted slot: its slot number, or all ones at the
  // end of the chain.
  const ByteView link = record.sub(1, lost - 1);
  bool end = true;
  uint64_t next = 0;
  for (char b : link.chars()) {
    end = end && static_cast<uint8_t>(b) == 0xFF;
    next = (next << 8) | static_cast<uint8_t>(b);
  }
  if (!end && next >= slots) return false;
  // A slot of zeros (a stretch the file system filled) held no record.
  const std::string_view rest = record.chars(lost, record.size() - lost);
  return std::any_of(rest.begin(), rest.end(), [](char b) { return b != 0; });
}

// The most deleted records whose chain ReadDeletedChain follows.
constexpr uint64_t kLongestDeletedChain = 65536;

void MyisamRowSource::ReadDeletedChain(uint64_t fileLength, uint64_t step) {
  if (deletedChainRead_) return;
  deletedChainRead_ = true;
  if (!myi_.stateClosed || !myi_.stateRecordsSet || !myi_.stateDeletedSet || step == 0) return;
  const uint64_t slots = myi_.stateDataLength / step;
  if (myi_.stateDataLength > fileLength || myi_.stateDataLength % step != 0 || myi_.stateDeleted > slots ||
      myi_.stateRecords != slots - myi_.stateDeleted)
    return;
  // A long chain is not followed: one read per deleted record, at random
  // places, would hold up the first rows.
  if (myi_.stateDeleted > kLongestDeletedChain) return;
  std::vector<bool> marked(static_cast<size_t>(slots), false);
  const size_t lost = DeletedSlotLostBytes();
  uint8_t bytes[9] = {};
  uint64_t at = myi_.stateDelLink;
  // One turn per deleted record the state counts; each marks a new slot.
  for (uint64_t n = 0; n < myi_.stateDeleted; ++n) {
    if (at % step != 0 || at / step >= slots || marked[static_cast<size_t>(at / step)]) return;
    if (myd_.ReadAt(at, bytes, lost) != lost) return;
    const ByteView slot(bytes, lost);
    if (slot.u8(0) != 0) return;
    marked[static_cast<size_t>(at / step)] = true;
    // The link: the next deleted record's slot number, all ones at the end.
    const uint64_t next = slot.uint_be(1, lost - 1);
    const bool end = next == (lost - 1 >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * (lost - 1))) - 1);
    at = end ? ~uint64_t{0} : next * step;
    if (end != (n + 1 == myi_.stateDeleted)) return;
  }
  if (myi_.stateDeleted == 0 && at != ~uint64_t{0}) return;
  deletedSlots_.swap(marked);
  deletedChainKnown_ = true;
}

std::optional<uint64_t> MyisamRowSource::KnownRowCount() const {
  if (selection_ == RowSelection::kDeleted) return std::nullopt;
  if (!myi_.stateRecordsSet || !myi_.stateClosed) return std::nullopt;
  return myi_.stateRecords;
}

}  // namespace qm
