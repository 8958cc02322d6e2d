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

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/app_values.h"
#include "engine/table_reader.h"
#include "run/display.h"

namespace qm {

// The end marker: the bookmark after the last batch.
constexpr uint64_t kEndMarkerPage = 0xFFFFFFFFull;

constexpr char kNoMoreRecords[] = "No more records in table";

// Reads the batch that starts at bookmark b into reader.m_rows, through the
// row reader of the table's storage engine. Does nothing when the table's
// data file is not open.
void ReadBatch(CTableReader& reader, const RowBookmark& b);

// True when "Next Records" would read a further batch: the queue names the
// start of one that was not read yet.
bool NextBatchExists(const CTableReader& reader);

// Replaces the record list's rows with the preview texts of reader.m_rows.
void FillRecordList(IDisplay& display, const CTableReader& reader, bool saveMode);

// "%lld rows to %lld".
std::string PageCaption(int64_t first, int64_t last);

class RecordPager {
 public:
  RecordPager(CTableReader& reader, IDisplay& display, std::atomic<int>& running, const AppValues& app)
      : m_reader(reader), m_display(display), m_running(running), m_app(app) {}

  // Each returns 1 when it ran to its end, 0 when it stopped at a message.
  int OnNextRecords();
  int OnPreviousRecords();

 private:
  void ReadAndShow(const RowBookmark& b);
  // Refuses while a process runs (false); else marks the move as running.
  bool Begin();
  void Finish();

  CTableReader& m_reader;
  IDisplay& m_display;
  std::atomic<int>& m_running;
  const AppValues& m_app;
};

}  // namespace qm

#endif  // QUARRIMEND_PREVIEW_RECORD_PAGING_H_
