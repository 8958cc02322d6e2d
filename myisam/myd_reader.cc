// The .MYD record walks: fixed-length slots, or variable-length records in
// linked blocks, read in batches of maxRowsPerBatch rows from a file offset.
#include <set>

#include "engine/table_reader.h"
#include "myisam/myd_blocks.h"
#include "myisam/record_layout.h"

namespace qm {
namespace {

// A read-ahead window over the data file: most records and headers are read
// from memory, one file read per window.
class MydWindow {
 public:
  MydWindow(const File& file, uint64_t length) : file_(file), length_(length) {}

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
  uint64_t start_ = 0;
  std::vector<uint8_t> buffer_;
};

// The offset after a block the walk leaves: next when it lies ahead of at,
// else the next block boundary after at (damage never makes the walk stand
// still or go back).
uint64_t Forward(uint64_t at, uint64_t next) {
  if (next > at) return next;
  return (at / kBlockAlignment + 1) * kBlockAlignment;
}

enum class ChainResult { kRecord, kBroken, kEndWalk };

}  // namespace

bool CTableReader::ReadMydRows(const std::string& path) {
  m_mydFile.Close();
  if (!m_mydFile.Open(path)) return true;
  m_moreRows = false;
  m_bookmarks.push_back(RowBookmark{0, 0});
  if (m_recordFormat == RecordFormat::Dynamic)
    WalkDynamicRecords(0);
  else if (m_recordFormat == RecordFormat::Fixed)
    WalkFixedRecords(0);
  return true;
}

void CTableReader::WalkFixedRecords(uint64_t start) {
  const uint64_t fileLength = m_mydFile.Length();
  uint64_t step = m_definition.m_recordLength;
  if (m_myiBase.packedRecordLength != step && m_myiBase.packedRecordLength != 0 &&
      m_myiBase.packedRecordLength < fileLength)
    step = m_myiBase.packedRecordLength;
  if (step == 0) return;

  MyisamLayout layout = BuildMyisamLayout(m_definition, m_myiFields);
  MydWindow window(m_mydFile, fileLength);
  ValueRow row;
  std::vector<uint8_t> shortSlot;
  // Bounded by the file length: every round moves one slot on.
  for (uint64_t o = start; o < fileLength;) {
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
    if (record.u8(0) != 0) {
      DecodeMyisamRecord(record, {}, layout, m_definition, m_app.m_collations, &row);
      m_rows.push_back(std::move(row));
    }
    if (o + step < o) return;
    o += step;
    if (m_rows.size() >= maxRowsPerBatch) {
      m_moreRows = true;
      if (!m_suppressBookmarks) m_bookmarks.push_back(RowBookmark{0, o});
      return;
    }
  }
}

void CTableReader::WalkDynamicRecords(uint64_t start) {
  const uint64_t fileLength = m_mydFile.Length();
  MyisamLayout layout = BuildMyisamLayout(m_definition, m_myiFields);
  MydWindow window(m_mydFile, fileLength);
  std::vector<uint8_t> assembled, record;
  std::vector<BlobData> blobs;
  std::set<uint64_t> visited;
  ValueRow row;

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
      if (info.dataLength > remaining) return ChainResult::kEndWalk;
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
  for (uint64_t o = start; o < fileLength;) {
    BlockInfo info;
    uint32_t flags = DecodeBlockHeader(window.View(o, kBlockHeaderRead), o, &info);
    if (!(flags & kBlockFirst) || (flags & (kBlockDeleted | kBlockOutOfSequence))) {
      // Deleted space, or a later block of a split record: step over it.
      o = Forward(o, (flags & kBlockError) ? 0 : info.dataPosition + info.blockLength);
      continue;
    }
    const uint64_t after = Forward(o, info.dataPosition + info.blockLength);
    bool ok = false;
    if ((flags & kBlockLast) && info.dataLength == info.recordLength) {
      // The whole record in one block: unpack it where it lies.
      ByteView data = window.View(info.dataPosition, info.dataLength);
      ok = data.size() == info.dataLength &&
           UnpackDynamicRecord(data, m_myiBase, m_myiFields, &record, &blobs);
    } else {
      ChainResult r = gather(o, info);
      if (r == ChainResult::kEndWalk) return;
      ok = r == ChainResult::kRecord &&
           UnpackDynamicRecord(ByteView(assembled), m_myiBase, m_myiFields, &record, &blobs);
    }
    if (ok) {
      DecodeMyisamRecord(ByteView(record), blobs, layout, m_definition, m_app.m_collations, &row);
      m_rows.push_back(std::move(row));
    }
    o = after;
    if (m_rows.size() >= maxRowsPerBatch) {
      m_moreRows = true;
      if (!m_suppressBookmarks) m_bookmarks.push_back(RowBookmark{0, o});
      return;
    }
  }
}

}  // namespace qm
