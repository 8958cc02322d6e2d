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
#include "innodb/column_desc.h"
#include "innodb/dictionary.h"
#include "innodb/instant.h"
#include "innodb/page.h"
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
  // InnoDB: external BLOB/TEXT values are read in full from their page
  // chains into the rows (the exact output); false leaves them as kExternal.
  bool m_loadExternalValues = false;
  int64_t m_nRowsListed = 0;
  int64_t m_nPageFirstRow = 0;
  int64_t m_nPageLastRow = 0;
  RowBookmark m_pageBookmark;
  int64_t m_nPageBookmarkCount = 0;

  // Resets the paging state for a new selection.
  void ResetPaging();

  // ---- InnoDB (innodb/) ----

  // Opens ibdata1 read-only and sets m_systemPageCount. False when it cannot
  // be opened.
  bool OpenSystemTablespace(const std::string& path);
  // Opens the table's .ibd read-only and sets m_tablePageCount.
  bool OpenTableTablespace(const std::string& path);
  // The space id in the FIL header of the .ibd's page 0 (0 when not open).
  uint32_t TableFileSpaceId() const;

  // The table id of a "database\table" (or "database/table") name in the
  // loaded dictionary; 0 when not found.
  uint64_t FindTableId(const std::string& name) const;
  // The dictionary entry of a table id, or null.
  const SysTableEntry* FindSysTable(uint64_t tableId) const;
  // The root page of a table's clustered index; 0 when not found.
  uint32_t FindClusteredIndexRoot(uint64_t tableId) const;

  // Describe the fields of the selected table's clustered index into
  // m_innoColumns, from the .frm definition alone or with the dictionary's
  // column types and key. True when m_innoColumns was filled.
  bool DescribeColumnsFromDefinition();
  bool DescribeColumnsFromDictionary(uint64_t tableId);

  // Descend from the clustered index root to its leftmost leaf (0: none);
  // an instantly altered table's metadata record is read on the way.
  uint32_t FindLeftmostLeafInTableFile(uint32_t root);
  uint32_t FindLeftmostLeafInSystemFile(uint32_t root);

  // Read a batch of at most maxRowsPerBatch rows into m_rows, starting at
  // the record at offset of page (offset 0: the page's first record), from
  // the .ibd or from ibdata1. Sets m_moreRows and, unless
  // m_suppressBookmarks is set, appends the next batch's bookmark (the next
  // live record) when the batch is full and rows follow. Always true.
  bool ReadRowsFromTableFile(uint64_t page, uint64_t offset);
  bool ReadRowsFromSystemFile(uint64_t page, uint64_t offset);
  // The batch of either: from the record at offset of page of space.
  void ReadInnoDbBatch(const Tablespace& space, uint64_t page, uint64_t offset);

  // The whole start of an InnoDB selection: chooses the dictionary or the
  // .frm-only path (also when the dictionary lacks the table or places it in
  // another tablespace than the open .ibd), describes the columns, finds
  // the leaf, pushes the bookmark (leaf, 0) and reads the first batch. The
  // table's .ibd, when there is one, must be open (OpenTableTablespace).
  // dictionaryName is "database\table" in the file-name encoding. Returns
  // false when no leaf was found (no rows can be read).
  bool StartInnoDbTable(const std::string& dictionaryName);

  uint64_t m_systemPageCount = 0;
  uint64_t m_tablePageCount = 0;
  // The FIL header of the page a descent or walk read last.
  FilHeader m_pageHeader;
  // The dictionary lists (appended to by every load).
  Dictionary m_dictionary;
  // The fields of the selected table's clustered index in record order.
  std::vector<InnoColumnDesc> m_innoColumns;
  // Its stored columns in definition order (what a field map refers to).
  std::vector<InnoColumnDesc> m_innoColumnsByDefinition;
  // The compact-format view of m_innoColumns, with the core fields of an
  // instantly altered table.
  CompactIndexLayout m_innoLayout;
  // Per field of m_innoColumns: the value of records that lack it.
  std::vector<InnoDefault> m_innoDefaults;
  // Where the rows are read from: true for the .ibd, false for ibdata1.
  bool m_innoRowsInTableFile = true;
};

}  // namespace qm

#endif  // QUARRIMEND_ENGINE_TABLE_READER_H_
