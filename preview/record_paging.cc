#include "preview/record_paging.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "engine/value_text.h"
#include "run/messages.h"

namespace qm {

namespace {

bool SameBookmark(const RowBookmark& a, const RowBookmark& b) {
  return a.page == b.page && a.offset == b.offset;
}

bool IsEndMarker(const RowBookmark& b) { return b.page == kEndMarkerPage; }

}  // namespace

void ReadBatch(CTableReader& reader, const RowBookmark& b) {
  reader.m_rows.clear();
  if (reader.m_definition.m_engineCode == kEngineMyISAM) {
    if (!reader.m_mydFile.IsOpen()) return;
    reader.m_moreRows = false;
    if (reader.m_recordFormat == RecordFormat::Dynamic) {
      reader.WalkDynamicRecords(b.offset);
    } else if (reader.m_recordFormat == RecordFormat::Fixed) {
      reader.WalkFixedRecords(b.offset);
    }
  } else if (reader.m_definition.m_engineCode == kEngineInnoDB) {
    // Offsets inside a 16 KB page.
    uint64_t offset = b.offset % 65536;
    if (reader.m_innoRowsInTableFile && reader.m_tableFile.IsOpen()) {
      reader.m_blobsFromTableFile = true;
      reader.ReadRowsFromTableFile(b.page, offset);
      reader.m_blobsFromTableFile = false;
    } else if (!reader.m_innoRowsInTableFile && reader.m_systemFile.IsOpen()) {
      reader.ReadRowsFromSystemFile(b.page, offset);
    }
  }
}

bool NextBatchExists(const CTableReader& reader) {
  const std::deque<RowBookmark>& marks = reader.m_bookmarks;
  if (marks.size() < 2 || IsEndMarker(marks.back())) return false;
  return !(static_cast<int64_t>(marks.size()) == reader.m_nPageBookmarkCount &&
           SameBookmark(marks.back(), reader.m_pageBookmark));
}

void FillRecordList(IDisplay& display, const CTableReader& reader, bool saveMode) {
  display.ListDeleteAllRows();
  std::vector<std::string> cells;
  for (const ValueRow& row : reader.m_rows) {
    if (row.empty()) continue;
    cells.clear();
    for (const Value& v : row) cells.push_back(PreviewText(v, saveMode));
    display.ListAddRow(cells);
  }
}

std::string PageCaption(int64_t first, int64_t last) {
  char text[64];
  std::snprintf(text, sizeof text, "%" PRId64 " rows to %" PRId64, first, last);
  return text;
}

void RecordPager::ReadAndShow(const RowBookmark& b) {
  ReadBatch(m_reader, b);
  FillRecordList(m_display, m_reader, m_app.m_bSaveAsScript || m_app.m_bSaveInDatabase);
}

bool RecordPager::Begin() {
  if (m_running != 0) {
    m_display.ShowMessage(kWaitForRunning);
    return false;
  }
  m_running = 1;
  m_display.ShowBusy(true);
  return true;
}

void RecordPager::Finish() {
  m_running = 0;
  m_display.ShowBusy(false);
}

int RecordPager::OnNextRecords() {
  if (!Begin()) return 0;
  std::deque<RowBookmark>& marks = m_reader.m_bookmarks;
  size_t n = marks.size();
  if (n < 2) {
    m_display.EnableNext(false);
    Finish();
    return 1;
  }
  RowBookmark b = marks.back();
  if ((static_cast<int64_t>(n) == m_reader.m_nPageBookmarkCount && SameBookmark(b, m_reader.m_pageBookmark)) ||
      IsEndMarker(b)) {
    // One end marker is enough: a second one would break the queue's
    // invariant for the moves back.
    if (!IsEndMarker(b)) marks.push_back(RowBookmark{kEndMarkerPage, 0});
    m_display.ShowMessage(kNoMoreRecords);
    m_display.EnableNext(false);
    Finish();
    return 0;
  }
  m_display.EnablePrevious(true);
  m_reader.m_pageBookmark = b;
  m_reader.m_nPageBookmarkCount = static_cast<int64_t>(n);
  m_reader.m_suppressBookmarks = false;

  ReadAndShow(b);
  int64_t r = static_cast<int64_t>(m_reader.m_rows.size());
  if (!(r >= static_cast<int64_t>(maxRowsPerBatch) && m_reader.m_moreRows)) {
    marks.push_back(RowBookmark{kEndMarkerPage, 0});
    m_display.ShowMessage(kNoMoreRecords);
    m_display.EnableNext(false);
  }
  m_reader.m_nPageFirstRow = m_reader.m_nPageLastRow;
  m_reader.m_nPageLastRow = m_reader.m_nPageFirstRow + r;
  m_reader.m_nRowsListed += r;
  m_display.SetCaption(PageCaption(m_reader.m_nPageFirstRow, m_reader.m_nPageLastRow));
  Finish();
  return 1;
}

int RecordPager::OnPreviousRecords() {
  if (!Begin()) return 0;
  std::deque<RowBookmark>& marks = m_reader.m_bookmarks;
  size_t n = marks.size();
  if (n < 2) {
    m_display.EnablePrevious(false);
    Finish();
    return 1;
  }
  m_display.EnableNext(true);
  m_display.EnablePrevious(true);
  RowBookmark s;
  if (n == 2) {
    // Back to the first batch: the queue stays as it is.
    m_reader.m_nPageBookmarkCount = 2;
    s = marks.front();
    m_display.EnablePrevious(false);
  } else {
    marks.pop_back();  // the start of the batch after the shown one
    RowBookmark x = marks.back();  // the start of the shown batch
    marks.pop_back();
    s = marks.back();  // the start of the batch before it
    marks.push_back(x);
    if (marks.size() == 2) m_display.EnablePrevious(false);
  }
  m_reader.m_pageBookmark = s;
  m_reader.m_suppressBookmarks = true;
  ReadAndShow(s);
  int64_t r = static_cast<int64_t>(m_reader.m_rows.size());
  m_reader.m_nPageFirstRow -= static_cast<int64_t>(maxRowsPerBatch);
  if (m_reader.m_nPageFirstRow < 0) m_reader.m_nPageFirstRow = 0;
  m_reader.m_nPageLastRow = m_reader.m_nPageFirstRow + r;
  m_reader.m_nRowsListed -= r;
  m_display.SetCaption(PageCaption(m_reader.m_nPageFirstRow, m_reader.m_nPageLastRow));
  Finish();
  return 1;
}

}  // namespace qm
