/*
 * Pages through a table using a queue of batch-start bookmarks. Start queues the table's first
 * bookmark and the start of the batch after it. Next reads from the last queued bookmark and
 * appends the following start, or the end marker. Previous drops one start and reads the batch
 * before again. firstRow_ and lastRow_ hold the row numbers for the caption.
 */
#include "preview/record_paging.h"

#include <cinttypes>
#include <cstdio>

namespace qm {

namespace {

// Only the page is compared; an end marker's offset is never looked at.
bool IsEndMarker(const RowBookmark& b) { return b.page == kEndMarkerPage; }

}  // namespace

std::string PageCaption(int64_t first, int64_t last) {
  char text[64];
  std::snprintf(text, sizeof text, "%" PRId64 " rows to %" PRId64, first, last);
  return text;
}

void RecordPager::Reset() {
  source_ = nullptr;
  batch_.Clear();
  batchStart_ = RowBookmark();
  bookmarks_.clear();
  firstRow_ = lastRow_ = 0;
  pageBookmark_ = RowBookmark();
  pageBookmarkCount_ = 0;
}

void RecordPager::Start(RowSource* source) {
  Reset();
  source_ = source;
  if (!source_) return;
  RowBookmark first = source_->First();
  bookmarks_.push_back(first);
  Read(first);
  if (batch_.more) bookmarks_.push_back(batch_.next);
  // The first batch is numbered from 0: a first batch of 100 rows is captioned as 0 to 100.
  lastRow_ = static_cast<int64_t>(batch_.rows.size());
}

void RecordPager::Read(const RowBookmark& from) {
  batch_.Clear();
  batchStart_ = from;
  if (source_) source_->ReadBatch(from, &batch_);
}

bool RecordPager::NextBatchExists() const {
  if (bookmarks_.size() < 2 || IsEndMarker(bookmarks_.back())) return false;
  // Also false when the last bookmark is the very one Next read from before, with the queue at the
  // same length; Next would then only add the end marker.
  return !(static_cast<int64_t>(bookmarks_.size()) == pageBookmarkCount_ && bookmarks_.back() == pageBookmark_);
}

PageMove RecordPager::Next() {
  PageMove move;
  size_t n = bookmarks_.size();
  if (n < 2) {
    move.next = PageMove::Button::kDisable;
    return move;
  }
  RowBookmark b = bookmarks_.back();
  // The last bookmark was already read by an earlier Next, or it is the end marker: the move only
  // shows the notice.
  if ((static_cast<int64_t>(n) == pageBookmarkCount_ && b == pageBookmark_) || IsEndMarker(b)) {
    // One end marker is enough: a second one would break the queue's
    // invariant for the moves back.
    if (!IsEndMarker(b)) bookmarks_.push_back(RowBookmark{kEndMarkerPage, 0});
    move.result = 0;
    move.noMoreRecords = true;
    move.next = PageMove::Button::kDisable;
    return move;
  }
  move.previous = PageMove::Button::kEnable;
  pageBookmark_ = b;
  pageBookmarkCount_ = static_cast<int64_t>(n);

  Read(b);
  int64_t r = static_cast<int64_t>(batch_.rows.size());
  if (batch_.more) bookmarks_.push_back(batch_.next);
  // A batch shorter than maxRowsPerBatch, or one with no rows after it, ends the table. The end
  // marker then follows any next start just queued.
  if (!(r >= static_cast<int64_t>(maxRowsPerBatch) && batch_.more)) {
    bookmarks_.push_back(RowBookmark{kEndMarkerPage, 0});
    move.noMoreRecords = true;
    move.next = PageMove::Button::kDisable;
  }
  // Numbers go on from the shown batch: after 0 to 100, a batch of 100 rows is 100 to 200.
  firstRow_ = lastRow_;
  lastRow_ = firstRow_ + r;
  move.batchRead = true;
  move.caption = PageCaption(firstRow_, lastRow_);
  return move;
}

PageMove RecordPager::Previous() {
  PageMove move;
  size_t n = bookmarks_.size();
  if (n < 2) {
    move.previous = PageMove::Button::kDisable;
    return move;
  }
  move.next = PageMove::Button::kEnable;
  move.previous = PageMove::Button::kEnable;
  RowBookmark s;
  if (n == 2) {
    // Back to the first batch: the queue stays as it is.
    pageBookmarkCount_ = 2;
    s = bookmarks_.front();
    move.previous = PageMove::Button::kDisable;
  } else {
    // Worked example: the queue [A, B, C, D] while C is shown becomes [A, B, C], so B is read and
    // C is its successor.
    bookmarks_.pop_back();           // the start of the batch after the shown one
    RowBookmark x = bookmarks_.back();  // the start of the shown batch
    bookmarks_.pop_back();
    s = bookmarks_.back();  // the start of the batch before it
    bookmarks_.push_back(x);
    if (bookmarks_.size() == 2) move.previous = PageMove::Button::kDisable;
  }
  pageBookmark_ = s;
  // Moving back reads a batch whose successor is already queued.
  Read(s);
  int64_t r = static_cast<int64_t>(batch_.rows.size());
  // Assumes the batches before were full: a firstRow_ of 200 with 100 rows a batch gives 100,
  // clamped at 0.
  firstRow_ -= static_cast<int64_t>(maxRowsPerBatch);
  if (firstRow_ < 0) firstRow_ = 0;
  lastRow_ = firstRow_ + r;
  move.batchRead = true;
  move.caption = PageCaption(firstRow_, lastRow_);
  return move;
}

}  // namespace qm
