// CTableReader: the engine object. It holds everything that belongs to the
// table being shown: its definition, the open data files, the rows of the
// batch on show and the paging state.
#ifndef QUARRIMEND_ENGINE_TABLE_READER_H_
#define QUARRIMEND_ENGINE_TABLE_READER_H_

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/app_values.h"
#include "engine/file.h"
#include "engine/table_definition.h"
#include "engine/value.h"
#include "myisam/myi_format.h"

namespace qm {

constexpr size_t maxRowsPerBatch = 1000;

// Where a batch of rows starts: an InnoDB page number and record offset, or
// page 0 and a .MYD file offset.
struct RowBookmark {
  uint64_t page = 0;
  uint64_t offset = 0;
};

class CTableReader {
 public:
  explicit CTableReader(AppValues& app) : m_app(app) {}
  CTableReader(const CTableReader&) = delete;
  CTableReader& operator=(const CTableReader&) = delete;

  // Reads the table definition of a .frm file, appending to the column and
  // value lists. Returns true when the definition was read. Implemented with
  // the .frm reader.
  bool ReadFrmFile(const std::string& path);

  // Opens the system tablespace and loads its dictionary. True when the file
  // could be opened. A set *stop abandons the load.
  bool LoadSystemDictionary(const std::string& path, const std::atomic<bool>* stop = nullptr);

  // MyISAM: reads the record format, base information and field definitions
  // of a .MYI file (appending to m_myiFields). True when the file was read
  // and held more than its 24 header bytes.
  bool ReadMyiFile(const std::string& path);
  // MyISAM: opens the .MYD file read-only (it stays open for paging), queues
  // the bookmark (0, 0) and reads the first batch of rows. Always true.
  bool ReadMydRows(const std::string& path);
  // MyISAM: append rows from the .MYD offset start until m_rows holds
  // maxRowsPerBatch rows (then m_moreRows and, unless m_suppressBookmarks,
  // the bookmark (0, next offset)) or the file ends.
  void WalkFixedRecords(uint64_t start);
  void WalkDynamicRecords(uint64_t start);

  // Empties the per-table lists (definition lists, rows).
  void ClearTableLists();
  // Closes the MyISAM data file and the table's own tablespace.
  void CloseTableFiles();
  // Closes every data file, the system tablespace included.
  void CloseAllFiles();

  AppValues& m_app;
  TableDefinition m_definition;
  // What went wrong in the last .frm read (empty after success).
  std::string m_lastFrmError;

  File m_mydFile;     // MyISAM data file
  File m_systemFile;  // system tablespace (ibdata1)
  File m_tableFile;   // the table's own tablespace (.ibd)

  // MyISAM: what the .MYI file says (the format and base information keep
  // the values of the last file read; the fields are emptied per table).
  RecordFormat m_recordFormat = RecordFormat::Fixed;
  MyiBaseInfo m_myiBase;
  std::vector<MyiFieldDef> m_myiFields;

  // The rows of the batch on show (at most maxRowsPerBatch).
  std::vector<ValueRow> m_rows;

  // Paging state.
  std::deque<RowBookmark> m_bookmarks;
  bool m_moreRows = false;
  bool m_suppressBookmarks = false;
  bool m_blobsFromTableFile = false;
  int64_t m_nRowsListed = 0;
  int64_t m_nPageFirstRow = 0;
  int64_t m_nPageLastRow = 0;
  RowBookmark m_pageBookmark;
  int64_t m_nPageBookmarkCount = 0;

  // Resets the paging state for a new selection.
  void ResetPaging();
};

}  // namespace qm

#endif  // QUARRIMEND_ENGINE_TABLE_READER_H_
