// RowSource: the rows of one table, read a batch at a time from a bookmark.
// Each storage engine has its own source (MyISAM, InnoDB); a source owns
// its open files and everything it needs to decode a record, and holds no
// paging state: the caller keeps the bookmarks it was given.
#ifndef QUARRIMEND_VALUES_ROW_SOURCE_H_
#define QUARRIMEND_VALUES_ROW_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "values/value.h"

namespace qm {

constexpr size_t maxRowsPerBatch = 1000;

// Which rows a source gives: the table's live rows, or the rows deleted
// from it whose records are still in its files (never both at once).
enum class RowSelection : uint8_t { kLive, kDeleted };

// Where a batch of rows starts: an InnoDB page number and record origin, or
// page 0 and a .MYD file offset.
struct RowBookmark {
  uint64_t page = 0;
  uint64_t offset = 0;

  bool operator==(const RowBookmark& o) const { return page == o.page && offset == o.offset; }
  bool operator!=(const RowBookmark& o) const { return !(*this == o); }
};

// Told of each row of a batch as soon as its source is done with it: when
// the source asks for the next row or finishes the batch. A consumer that
// turns rows into text does it then, while the row's values are still in
// the processor's cache.
class RowWatcher {
 public:
  virtual ~RowWatcher() = default;
  // The batch is filled again from its start: the rows told of are gone.
  virtual void Restarted() = 0;
  virtual void RowDone(const ValueRow& row) = 0;
};

struct RowBatch {
  std::vector<ValueRow> rows;
  // True when rows follow the batch; next names where they start.
  bool more = false;
  RowBookmark next;

  void Clear() {
    rows.clear();
    more = false;
    next = RowBookmark();
    filled_ = 0;
    told_ = 0;
  }

  // Refilling, for the sources: Restart, then NextRow for each row read,
  // then Finish. The rows of the batch before keep their storage for the
  // new ones, so a batch read again allocates next to nothing.
  void Restart() {
    more = false;
    next = RowBookmark();
    filled_ = 0;
    told_ = 0;
    if (watcher) watcher->Restarted();
  }
  ValueRow& NextRow() {
    TellDone();
    if (filled_ == rows.size()) {
      if (spareRows_.empty()) {
        rows.emplace_back();
      } else {
        rows.push_back(std::move(spareRows_.back()));
        spareRows_.pop_back();
      }
    }
    return rows[filled_++];
  }
  size_t filled() const { return filled_; }
  // The rows past the last one filled are put aside, not destroyed: a
  // shorter batch (the end of a range) keeps their memory for the next.
  void Finish() {
    TellDone();
    while (rows.size() > filled_) {
      spareRows_.push_back(std::move(rows.back()));
      rows.pop_back();
    }
  }

  // Who is told of the rows as they are filled (none: nobody). Set by the
  // reader of the batch around one refill.
  RowWatcher* watcher = nullptr;

 private:
  // The rows filled and not yet told of go to the watcher.
  void TellDone() {
    if (!watcher) return;
    // At most filled_ rows: told_ only counts up to it.
    while (told_ < filled_) watcher->RowDone(rows[told_++]);
  }

  size_t filled_ = 0;
  size_t told_ = 0;  // rows the watcher was told of
  std::vector<ValueRow> spareRows_;
};

class RowSource {
 public:
  virtual ~RowSource() = default;
  // The bookmark of the table's first batch.
  virtual RowBookmark First() const = 0;
  // Reads the batch of at most maxRowsPerBatch rows that starts at from
  // into *batch (emptied first). What cannot be read is passed over and
  // reported to the source's damage sink.
  virtual void ReadBatch(const RowBookmark& from, RowBatch* batch) = 0;
  // Where the rows can be cut into at most `parts` ranges of at least
  // minBytes of storage each that sources of the same table, one per range,
  // read independently: bookmarks in reading order, the first being
  // First(). The rows of the ranges, joined in order, are the rows the
  // batches from First() give. Only First() when the source cannot promise
  // that (damage met on opening, a format that is read only in sequence) or
  // the table is too small.
  virtual std::vector<RowBookmark> RangeStarts(size_t /*parts*/, uint64_t /*minBytes*/) const { return {First()}; }
  // The same starts, each handed to found as soon as it is known (false
  // from found ends the search): a source that has to walk its file to
  // find them lets the reading of the first ranges begin meanwhile. Safe
  // to call on one thread while other sources of the table read on others.
  virtual void FindRangeStarts(size_t parts, uint64_t minBytes,
                               const std::function<bool(const RowBookmark&)>& found) const {
    for (const RowBookmark& start : RangeStarts(parts, minBytes))
      if (!found(start)) return;
  }
  // ReadBatch within a range: the batch ends before the rows at end (the
  // next range's start, from RangeStarts) and has more == false once it
  // reaches them.
  virtual void ReadRangeBatch(const RowBookmark& from, const RowBookmark& /*end*/, RowBatch* batch) {
    ReadBatch(from, batch);
  }
  // The table's AUTO_INCREMENT counter as the source's files keep it: the
  // last value handed out (the next is one more). 0 when the table has
  // handed out none or this source does not read it.
  virtual uint64_t AutoIncrementCounter() const { return 0; }
  // Whether a value of the table may be kept outside its record (on
  // InnoDB's BLOB pages).
  virtual bool MayHaveExternalValues() const { return false; }
  // The number of rows the table's files say it holds, where they keep it
  // for cheap reading (no walk over the rows); nothing when they do not or
  // when it may be out of date.
  virtual std::optional<uint64_t> KnownRowCount() const { return std::nullopt; }
  // The bytes of storage the rows are read from (the table's own data
  // file); nothing when the source does not know them (a table that shares
  // its file with others).
  virtual std::optional<uint64_t> StoredBytes() const { return std::nullopt; }
};

}  // namespace qm

#endif  // QUARRIMEND_VALUES_ROW_SOURCE_H_
