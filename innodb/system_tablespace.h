// The system tablespace (ibdata1) of a run and the dictionary it holds:
// opened and loaded once per scan, then asked about each InnoDB table.
#ifndef QUARRIMEND_INNODB_SYSTEM_TABLESPACE_H_
#define QUARRIMEND_INNODB_SYSTEM_TABLESPACE_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/collations.h"
#include "engine/file.h"
#include "engine/table_definition.h"
#include "innodb/column_desc.h"
#include "innodb/dictionary.h"
#include "innodb/page.h"

namespace qm {

class SystemTablespace {
 public:
  // Opens path read-only and loads its dictionary, replacing whatever an
  // earlier load held. False when the file cannot be opened (the object is
  // then empty). A set *stop abandons the load.
  bool Load(const std::string& path, const CollationTable& collations, const std::atomic<bool>* stop = nullptr);
  // Closes the file and forgets the dictionary.
  void Close();

  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& path() const { return file_.path(); }
  uint64_t pageCount() const { return pageCount_; }
  Tablespace space() const { return Tablespace(&file_, pageCount_); }
  const Dictionary& dictionary() const { return dictionary_; }

  // The table id of a "database/table" (or "database\table") name; 0 when
  // the dictionary does not list it.
  uint64_t FindTableId(const std::string& name) const;
  // The dictionary entry of a table id, or null.
  const SysTableEntry* FindSysTable(uint64_t tableId) const;
  // The root page of a table's clustered index; 0 when not found.
  uint32_t FindClusteredIndexRoot(uint64_t tableId) const;
  // The id of the table's clustered index; 0 when the dictionary lists none.
  uint64_t FindClusteredIndexId(uint64_t tableId) const;

 private:
  File file_;
  uint64_t pageCount_ = 0;
  Dictionary dictionary_;
};

// The stored columns of def in definition order (what a field map refers
// to) and the fields of its clustered index in record order.
struct ClusteredFields {
  std::vector<InnoColumnDesc> byDefinition;
  std::vector<InnoColumnDesc> physical;
};

// From the .frm definition alone.
ClusteredFields DescribeColumnsFromDefinition(const TableDefinition& def, const CollationTable& collations);
// With the dictionary's column types and clustered key of tableId.
ClusteredFields DescribeColumnsFromDictionary(const TableDefinition& def, const Dictionary& dictionary,
                                              uint64_t tableId, const CollationTable& collations);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_SYSTEM_TABLESPACE_H_
