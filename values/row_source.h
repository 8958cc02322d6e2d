// RowSource: the rows of one table, read a batch at a time from a bookmark.
// Each storage engine has its own source (MyISAM, InnoDB); a source owns
// its open files and everything it needs to decode a record, and holds no
// paging state: the caller keeps the bookmarks it was given.
#ifndef QUARRIMEND_VALUES_ROW_SOURCE_H_
#define QUARRIMEND_VALUES_ROW_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "values/value.h"

namespace qm {

constexpr size_t maxRowsPerBatch = 1000;

// Where a batch of rows starts: an InnoDB page number and record origin, or
// page 0 and a .MYD file offset.
struct RowBookmark {
  uint64_t page = 0;
  uint64_t offset = 0;

  bool operator==(const RowBookmark& o) const { return page == o.page && offset == o.offset; }
  bool operator!=(const RowBookmark& o) const { return !(*this == o); }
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
  }

  // Refilling, for the sources: Restart, then NextRow for each row read,
  // then Finish. The rows of the batch before keep their storage for the
  // new ones, so a batch read again allocates next to nothing.
  void Restart() {
    more = false;
    next = RowBookmark();
    filled_ = 0;
  }
  ValueRow& NextRow() {
    if (filled_ == rows.size()) rows.emplace_back();
    return rows[filled_++];
  }
  size_t filled() const { return filled_; }
  void Finish() { rows.resize(filled_); }

 private:
  size_t filled_ = 0;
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
  // The table's AUTO_INCREMENT counter as the source's files keep it: the
  // last value handed out (the next is one more). 0 when the table has
  // handed out none or this source does not read it.
  virtual uint64_t AutoIncrementCounter() const { return 0; }
};

}  // namespace qm

#endif  // QUARRIMEND_VALUES_ROW_SOURCE_H_
