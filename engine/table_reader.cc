/*
 * Clears the reader's per-table lists, returns paging to its start state, and closes data files;
 * only CloseAllFiles also closes the system tablespace.
 */
#include "engine/table_reader.h"

namespace qm {

void CTableReader::ClearTableLists() {
  m_definition.ClearLists();
  m_rows.clear();
  m_myiFields.clear();
}

void CTableReader::ResetPaging() {
  m_bookmarks.clear();
  m_moreRows = false;
  m_suppressBookmarks = false;
  m_blobsFromTableFile = false;
  m_nRowsListed = 0;
  m_nPageFirstRow = 0;
  m_nPageLastRow = 0;
  m_pageBookmark = RowBookmark();
  m_nPageBookmarkCount = 0;
}

void CTableReader::CloseTableFiles() {
  m_mydFile.Close();
  m_tableFile.Close();
}

void CTableReader::CloseAllFiles() {
  // Reusing CloseTableFiles keeps the per-table file list in one place.
  CloseTableFiles();
  m_systemFile.Close();
}

}  // namespace qm
