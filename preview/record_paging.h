// Record paging: the "Next Records" and "Previous Records" moves through a
// table's rows, a batch of at most maxRowsPerBatch rows at a time, each batch
// read again from the bookmark where it starts.
//
// Bookmarks: while a batch is shown, the last bookmark is the start of the
// batch after it (or the end marker when the shown batch was the last one),
// the one before it the start of the shown batch; the first one is the start
// of the table.
#ifndef QUARRIMEND_PREVIEW_RECORD_PAGING_H_
#define QUARRIMEND_PREVIEW_RECORD_PAGING_H_

#include <cstdint>
#include <deque>
#include <string>

#include "values/row_source.h"

namespace qm {

// The end marker: the bookmark after the last batch.
constexpr uint64_t kEndMarkerPage = 0xFFFFFFFFull;

constexpr char kNoMoreRecords[] = "No more records in table";

// "%lld rows to %lld".
std::string PageCaption(int64_t first, int64_t last);

// What a move asks of the window, in this order: the paging buttons to
// change, the batch to show with its caption, the "No more records" notice.
struct PageMove {
  enum class Button : int8_t { kKeep = -1, kDisable = 0, kEnable = 1 };
  // 1 when the move ran to its end, 0 when it stopped at the notice.
  int result = 1;
  Button previous = Button::kKeep;
  Button next = Button::kKeep;
  bool batchRead = false;      // show batch() and the caption
  bool noMoreRecords = false;  // show kNoMoreRecords
  std::string caption;
};

class RecordPager {
 public:
  // Starts on the rows of source (null: a table without rows): reads its
  // first batch.
  void Start(RowSource* source);
  // Forgets the table.
  void Reset();

  PageMove Next();
  PageMove Previous();

  // True when Next would read a further batch: the queue names the start of
  // one that was not read yet.
  bool NextBatchExists() const;

  const RowBatch& batch() const { return batch_; }
  int64_t firstRow() const { return firstRow_; }
  int64_t lastRow() const { return lastRow_; }
  const std::deque<RowBookmark>& bookmarks() const { return bookmarks_; }
  // Where the batch on show was read from (a source's ReadBatch from here
  // gives its rows again).
  const RowBookmark& batchStart() const { return batchStart_; }

 private:
  void Read(const RowBookmark& from);

  RowSource* source_ = nullptr;
  RowBatch batch_;
  RowBookmark batchStart_;
  std::deque<RowBookmark> bookmarks_;
  int64_t firstRow_ = 0;
  int64_t lastRow_ = 0;
  // The start of the batch on show and the queue's length when it was read
  // by a move forward.
  RowBookmark pageBookmark_;
  int64_t pageBookmarkCount_ = 0;
};

}  // namespace qm

#endif  // QUARRIMEND_PREVIEW_RECORD_PAGING_H_
