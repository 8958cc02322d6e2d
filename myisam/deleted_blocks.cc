#include "myisam/deleted_blocks.h"

#include <algorithm>
#include <limits>

#include "myisam/myd_blocks.h"
#include "values/decimal.h"
#include "values/field_decoder.h"
#include "values/plausible.h"
#include "values/value_text.h"

namespace qm {
namespace {

// A record alone in its block has a header of 3 to 5 bytes: its length,
// and the count of unused bytes after it when there are any.
constexpr size_t kMinRecordHeader = 3;
constexpr size_t kMaxRecordHeader = 5;
// That count is one byte.
constexpr size_t kMaxUnused = 255;
// Steps of the search for readings of one record. A record of a few dozen
// short fields takes a few hundred; past this bound the block is reported
// rather than read.
constexpr size_t kMaxSteps = size_t{1} << 18;
// Readings of one record kept to be compared with the live rows; a record
// read more ways than this is decided by every reading.
constexpr size_t kMaxKeptReadings = 64;
// Bytes at the end of a straddling field's surviving part that are checked
// to be text.
constexpr size_t kTailWindow = 64;
// Stands for "no bound" in the lengths a field may take.
constexpr size_t kUnbounded = std::numeric_limits<size_t>::max() / 4;

size_t SaturatingAdd(size_t a, size_t b) { return std::min(kUnbounded, a + b); }

size_t VarcharLengthBytes(const MyiFieldDef& f) { return f.length > 256 ? 2 : 1; }

// The fewest and most bytes a field takes in a packed record, and the
// fewest it takes when it takes any.
struct PackedSpan {
  size_t least = 0, most = 0, leastTaken = 0;
};

PackedSpan SpanOf(const MyiFieldDef& f) {
  const size_t length = f.length;
  switch (f.type) {
    case kMyiPlain:
    case kMyiCheck:
      return {length, length, length};
    case kMyiVarchar: {
      if (length == 0) return {};
      const size_t chars = length - VarcharLengthBytes(f);
      return {1, (chars >= 255 ? 3 : 1) + chars, 1};
    }
    case kMyiBlob:
      return {0, kUnbounded, (length >= 8 ? length - 8 : 0) + 1};
    case kMyiEndSpace:
    case kMyiPreSpace: {
      const size_t least = length >= 2 ? 1 : length;
      return {least, length, least};
    }
    default:  // left out when zero, and any other flagged type
      return {0, length, length};
  }
}

bool AllZero(const uint8_t* bytes, size_t length) {
  return std::all_of(bytes, bytes + length, [](uint8_t b) { return b == 0; });
}

// Whether the server, packing the field's unpacked bytes dest, sets the
// flag bit as packedAway says and writes exactly `taken` bytes: it packs a
// field away or shortens it exactly when that saves bytes, and writes a
// VARCHAR's length in one byte when it fits.
bool PackedAsServerDoes(const MyiFieldDef& f, bool packedAway, const uint8_t* dest, size_t taken) {
  const size_t length = f.length;
  switch (f.type) {
    case kMyiVarchar: {
      if (VarcharLengthBytes(f) == 1) return true;
      const size_t n = dest[0] | (size_t{dest[1]} << 8);
      return taken == (n < 255 ? 1 : 3) + n;
    }
    case kMyiBlob:
      return packedAway || taken > (length >= 8 ? length - 8 : 0);  // a BLOB is left out exactly when empty
    case kMyiZero:
      return packedAway || !AllZero(dest, length);
    case kMyiEndSpace:
    case kMyiPreSpace: {
      size_t first = 0, last = length;
      if (f.type == kMyiEndSpace) {
        while (last > 0 && dest[last - 1] == ' ') --last;
      } else {
        while (first < length && dest[first] == ' ') ++first;
      }
      const size_t kept = last - first;
      const size_t lengthBytes = length > 255 && kept > 127 ? 2 : 1;
      const bool shortens = kept + lengthBytes < length;
      return packedAway == shortens && (!packedAway || taken == lengthBytes + kept);
    }
    default:
      return true;
  }
}

bool SameValue(const Value& a, const Value& b) { return a.kind == b.kind && ExactText(a) == ExactText(b); }

void MarkUnknown(uint32_t type, Value* v) {
  v->Reset(type);
  v->kind = ValueKind::kUnknown;
}

// The search for the readings of one record.
class Readings {
 public:
  Readings(ByteView piece, const DeletedRecordContext& context) : piece_(piece), c_(context) {
    offsets_.push_back(0);
    for (const MyiFieldDef& f : c_.fields) offsets_.push_back(offsets_.back() + uint32_t{f.length});
    if (offsets_.back() <= kMaxUnpackedRecord) record_.assign(offsets_.back(), 0);
    endHigh_ = piece.size();
    endLow_ = endHigh_;
    // The unused bytes after a record are zeros.
    while (endLow_ > 0 && endHigh_ - endLow_ < kMaxUnused && piece.u8(endLow_ - 1) == 0) --endLow_;
  }

  RebuildResult Run(ValueRow* row) {
    // Nothing but zeros after the header: no byte of a record is known.
    if (endLow_ <= kDeletedBlockHeader) return RebuildResult::kNothingLeft;
    if (offsets_.back() > kMaxUnpackedRecord) return RebuildResult::kNoReading;
    const size_t n = c_.fields.size();
    size_t leastBefore = c_.base.packBits, mostBefore = c_.base.packBits;
    // first: the first field that starts after the lost bytes; the one
    // before it starts among them and ends at or after their end.
    for (size_t first = 1; first <= n && !overflow_; ++first) {
      const PackedSpan span = SpanOf(c_.fields[first - 1]);
      const size_t minStart = kMinRecordHeader + leastBefore;
      const size_t maxStart = std::min(kDeletedBlockHeader - 1, SaturatingAdd(kMaxRecordHeader, mostBefore));
      straddler_ = span;
      leastBefore_ = leastBefore;
      mostBefore_ = mostBefore;
      leastBefore = SaturatingAdd(leastBefore, span.least);
      mostBefore = SaturatingAdd(mostBefore, span.most);
      if (span.most == 0 || minStart > maxStart) continue;
      const size_t fromEnd = std::max(kDeletedBlockHeader, minStart + std::max<size_t>(1, span.leastTaken));
      const size_t toEnd = std::min(endHigh_, SaturatingAdd(maxStart, span.most));
      lost_.assign(record_.size(), false);
      std::fill(lost_.begin(), lost_.begin() + static_cast<std::ptrdiff_t>(offsets_[first]), true);
      // Bounded by the piece's length, and every step counts against kMaxSteps.
      for (size_t at = fromEnd; at <= toEnd && !overflow_; ++at)
        if (Count() && TailCouldEnd(first - 1, piece_.sub(kDeletedBlockHeader, at - kDeletedBlockHeader))) {
          start_ = at;
          Step(first, at);
        }
    }
    if (overflow_) return RebuildResult::kTooManyReadings;
    if (readings_ == 0) return RebuildResult::kNoReading;
    NarrowByLiveRows();
    if (std::all_of(agreed_.begin(), agreed_.end(), [](const Value& v) { return v.kind == ValueKind::kUnknown; }))
      return RebuildResult::kAmbiguous;
    row->swap(agreed_);
    return RebuildResult::kRebuilt;
  }

 private:
  // Counts one step of the search; false once past kMaxSteps.
  bool Count() {
    if (++steps_ > kMaxSteps) overflow_ = true;
    return !overflow_;
  }

  // Reads field i and those after it from byte `at` of the piece, each
  // flagged field both ways.

  void Step(size_t i, size_t at) {
    if (overflow_ || at > endHigh_ || !Count()) return;
    if (i == c_.fields.size()) {
      if (at >= endLow_ && HeaderFits(at)) Finish();
      return;
    }
    const MyiFieldDef& f = c_.fields[i];
    uint8_t* dest = record_.data() + offsets_[i];
    const size_t blobCount = blobs_.size();
    for (int away = 0; away <= (HasPackBit(f) ? 1 : 0); ++away) {
      std::fill(dest, dest + f.length, 0);
      blobs_.resize(blobCount);
      size_t next = at;
      if (UnpackField(f, away != 0, piece_, &next, dest, offsets_[i], &blobs_) &&
          PackedAsServerDoes(f, away != 0, dest, next - at))
        Step(i + 1, next);
    }
    std::fill(dest, dest + f.length, 0);
    blobs_.resize(blobCount);
  }

  // Whether tail, the surviving end of field i, can end that field: the
  // end of a character string must be text the server could have stored.
  // It may start with the high bytes of the field's length (when the
  // length itself straddles the lost bytes' end), then inside a multi-byte
  // character.
  bool TailCouldEnd(size_t i, ByteView tail) {
    const MyiFieldDef& f = c_.fields[i];
    size_t lengthBytes = 0;
    if (f.type == kMyiVarchar) lengthBytes = VarcharLengthBytes(f) == 2 ? 3 : 1;
    else if (f.type == kMyiBlob) lengthBytes = f.length >= 8 ? f.length - 8 : 0;
    else if (f.type == kMyiEndSpace || f.type == kMyiPreSpace) lengthBytes = f.length > 255 ? 2 : 1;
    if (tail.size() == 0 || lengthBytes == 0) return true;
    if (tail.size() > kTailWindow) {
      // The end of a long tail is enough (and keeps the search linear): the
      // length, if it straddles, lies before it.
      tail = tail.sub(tail.size() - kTailWindow, kTailWindow);
      lengthBytes = 1;
    }
    const size_t column = ColumnAt(offsets_[i]);
    if (column == kNoColumn) return true;
    const COLUMNDEF& def = c_.def.m_columns[column];
    // A UTF-8 character is at most 4 bytes.
    constexpr size_t kMaxContinuation = 3;
    for (size_t cut = 0; cut < lengthBytes && cut < tail.size(); ++cut) {
      size_t from = cut;
      for (size_t k = 0; k <= kMaxContinuation && from < tail.size(); ++k, ++from) {
        DecodeFieldValueInto(def, tail.sub(from, tail.size() - from), def.IsSigned(), 0, c_.collations,
                             IntegerEncoding(), &probe_);
        if (probe_.kind != ValueKind::kString ||
            (PlausibleValue(probe_) && WithinDeclaredLength(def, probe_, c_.collations)))
          return true;
        if ((tail.u8(from) & 0xC0) != 0x80) break;  // only a character's continuation bytes are skipped
      }
    }
    return false;
  }

  // When the readings disagree, those whose every value looks like the
  // live rows' values decide alone, if there are any: a column is then
  // given when they agree on it. With none, or more readings than are
  // kept, every reading counts.
  void NarrowByLiveRows() {
    if (c_.live == nullptr || !c_.live->Informative() || readings_ < 2 || readings_ > kept_.size()) return;
    size_t fitting = 0;
    for (const ValueRow& reading : kept_) {
      if (!c_.live->Fits(reading)) continue;
      if (fitting++ == 0) {
        agreed_ = reading;
        continue;
      }
      Narrow(reading);
    }
    // With none fitting, agreed_ still holds what every reading agrees on.
  }

  // Marks unknown the columns reading gives another value.
  void Narrow(const ValueRow& reading) {
    for (size_t i = 0; i < agreed_.size() && i < reading.size(); ++i)
      if (agreed_[i].kind != ValueKind::kUnknown && !SameValue(agreed_[i], reading[i]))
        MarkUnknown(c_.def.m_columns[i].type, &agreed_[i]);
  }

  static constexpr size_t kNoColumn = ~size_t{0};
  size_t ColumnAt(uint32_t offset) const {
    for (size_t i = 0; i < c_.layout.columns.size() && i < c_.def.m_columns.size(); ++i)
      if (c_.layout.columns[i].stored && c_.layout.columns[i].offset == offset) return i;
    return kNoColumn;
  }

  // Whether a record header fits a reading that ends at `end`: a record
  // that fills its block has a 3-byte header (4 when long); one followed by
  // unused bytes has a 4-byte header (5 when long) that counts them. After
  // the header and the flag bytes come the fields before the straddling
  // one, then that field up to the reading's start.
  bool HeaderFits(size_t end) const {
    const size_t fromHeader = end == endHigh_ ? kMinRecordHeader : kMinRecordHeader + 1;
    for (size_t h = fromHeader; h <= fromHeader + 1; ++h) {
      const size_t lo = std::max(h + leastBefore_, start_ - std::min(start_, straddler_.most));
      const size_t taken = std::max<size_t>(1, straddler_.leastTaken);
      if (start_ < taken) continue;
      const size_t hi = std::min({kDeletedBlockHeader - 1, SaturatingAdd(h, mostBefore_), start_ - taken});
      if (lo <= hi) return true;
    }
    return false;
  }

  // A reading that ends where the record can end: its values, if the
  // server could have written them, narrow what the readings agree on.
  void Finish() {
    DecodeDeletedRecord(ByteView(record_), blobs_, lost_, c_.layout, c_.def, c_.collations, &scratch_, &row_);
    for (size_t i = 0; i < row_.size(); ++i) {
      const Value& v = row_[i];
      if (v.kind == ValueKind::kUnknown) continue;
      const COLUMNDEF& def = c_.def.m_columns[i];
      if (!PlausibleValue(v) || !WithinDeclaredLength(def, v, c_.collations)) return;
      // The server writes no DECIMAL digit group out of range (the decoder
      // shows one as 0).
      const MyisamColumn& col = c_.layout.columns[i];
      if (def.type == kTypeNewDecimal &&
          !FormatDecimal(ByteView(record_).sub(col.offset, col.length), def.precision, def.decimals, &text_))
        return;
    }
    if (c_.live != nullptr && c_.live->Informative() && kept_.size() < kMaxKeptReadings && kept_.size() == readings_)
      kept_.push_back(row_);
    if (readings_++ == 0) {
      agreed_ = row_;
      return;
    }
    Narrow(row_);
  }

  ByteView piece_;
  const DeletedRecordContext& c_;
  std::vector<uint32_t> offsets_;  // each field's offset in the unpacked record, then its length
  std::vector<uint8_t> record_, scratch_;
  std::vector<BlobData> blobs_;
  std::vector<bool> lost_;
  size_t endLow_ = 0, endHigh_ = 0;  // where the record may end
  size_t steps_ = 0, readings_ = 0;
  bool overflow_ = false;
  ValueRow row_, agreed_;
  std::vector<ValueRow> kept_;  // the first kMaxKeptReadings readings, when there are live rows to compare
  Value probe_;
  std::string text_;
  // The reading under way: where its first whole field starts, the field
  // that straddles the end of the lost bytes, and the fewest and most bytes
  // of the flag bytes and the fields before that one.
  size_t start_ = 0, leastBefore_ = 0, mostBefore_ = 0;
  PackedSpan straddler_;
};

bool LinkOrEnd(uint64_t link, uint64_t fileLength) { return link == ~uint64_t{0} || link < fileLength; }

}  // namespace

std::vector<size_t> DeletedBlockPieces(ByteView block, uint64_t fileLength) {
  std::vector<size_t> pieces{0};
  // Blocks start at multiples of 4 (as block does); a joined block's header
  // gives the length up to the end of the block that took it in. Bounded
  // by the block's length.
  for (size_t p = kDeletedBlockHeader; p + kDeletedBlockHeader <= block.size(); p += 4) {
    if (block.u8(p) != 0 || block.u24be(p + 1) != block.size() - p) continue;
    if (!LinkOrEnd(block.u64be(p + 4), fileLength) || !LinkOrEnd(block.u64be(p + 12), fileLength)) continue;
    pieces.push_back(p);
  }
  return pieces;
}

RebuildResult RebuildDeletedRecord(ByteView piece, const DeletedRecordContext& context, ValueRow* row) {
  Readings readings(piece, context);
  return readings.Run(row);
}

std::string RebuildProblem(RebuildResult result) {
  switch (result) {
    case RebuildResult::kRebuilt: return "";
    case RebuildResult::kNothingLeft: return "deleted record not rebuilt: its deletion wrote over all of it";
    case RebuildResult::kNoReading:
      return "deleted record not rebuilt: no reading of its bytes ends where the record can end";
    case RebuildResult::kAmbiguous:
      return "deleted record not rebuilt: the readings of its bytes agree on no column";
    case RebuildResult::kTooManyReadings:
      return "deleted record not rebuilt: its bytes can be read in too many ways";
  }
  return "";
}

}  // namespace qm
