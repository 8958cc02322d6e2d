// The rows of an InnoDB table: its clustered index, in the table's own
// tablespace (.ibd) or in the system tablespace, read leaf after leaf.
#ifndef QUARRIMEND_INNODB_INNODB_ROWS_H_
#define QUARRIMEND_INNODB_INNODB_ROWS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/collations.h"
#include "engine/damage.h"
#include "engine/file.h"
#include "engine/table_definition.h"
#include "innodb/btree.h"
#include "innodb/column_desc.h"
#include "innodb/instant.h"
#include "innodb/page.h"
#include "innodb/record.h"
#include "innodb/system_tablespace.h"
#include "values/row_source.h"

namespace qm {

// What becomes of values stored on BLOB pages outside their record.
enum class ExternalValues : uint8_t {
  kPlaceholder,  // kExternal values (the record list's "Large Size Blob Data")
  kReadInFull,   // read from their page chains into the row
};

class InnoDbRowSource : public RowSource {
 public:
  // Opens the rows of the table of def. ibdPath names its own tablespace
  // (it may be missing: then the rows are looked for in the system
  // tablespace). The dictionary of system, when loaded, describes the table
  // when it lists it in the same tablespace; else the table definition its
  // .ibd carries (SDI, MySQL 8) gives the clustered index's root and fields,
  // and def its columns; else def alone describes it, and the root is found
  // among the pages.
  // Null when no rows can be read; the reason goes to sink as damage of the
  // whole table. system and sink must outlive the source.
  static std::unique_ptr<InnoDbRowSource> Open(const TableDefinition& def, const CollationTable& collations,
                                               const std::string& ibdPath, const SystemTablespace* system,
                                               const std::string& dictionaryName, ExternalValues externals,
                                               DamageSink* sink);

  InnoDbRowSource(const TableDefinition& def, const CollationTable& collations, ExternalValues externals,
                  DamageSink* sink);

  // A page scan reads from the file's first page.
  RowBookmark First() const override {
    return scan_ ? RowBookmark{0, 0} : RowBookmark{firstLeaf_, 0};
  }
  void ReadBatch(const RowBookmark& from, RowBatch* batch) override;
  // Ranges of whole leaf pages, when the levels above list every leaf and
  // opening met no damage: the walk then goes through the listed pages in
  // their order, so a range is the rows of its pages.
  std::vector<RowBookmark> RangeStarts(size_t parts, uint64_t minBytes) const override;
  void ReadRangeBatch(const RowBookmark& from, const RowBookmark& end, RowBatch* batch) override;
  // MariaDB (from 10.2.4) keeps the counter in the clustered index root, in
  // the place where other index pages keep their highest transaction id
  // (IndexPageHeader::maxTrxId). Older servers leave 0 there.
  uint64_t AutoIncrementCounter() const override { return autoIncrement_; }
  // Only fields of more than 255 bytes (BLOB, TEXT, long strings) are ever
  // stored on BLOB pages.
  bool MayHaveExternalValues() const override;
  std::optional<uint64_t> StoredBytes() const override;

  // Save mode: with externals read in full, every value stored on BLOB pages
  // is also copied out with ExportExternalBlob into <saveFolder>/blobdata/
  // (which must exist). Empty: nothing is copied.
  void SetBlobExportFolder(std::string saveFolder) { blobExportFolder_ = std::move(saveFolder); }
  // The rows given from now on: live (the default) or deleted ones (the
  // delete-marked records of the leaves and those on their free lists).
  void SetRowSelection(RowSelection selection) { selection_ = selection; }
  // Page scan: the live rows are read from every leaf page of the
  // clustered index in the file, in page order - the pages the B-tree
  // reaches and those it no longer does (cut off by damage, or freed with
  // their rows still on them). A row of a page the tree does not reach is
  // given only when no reached page holds its key (one per key, the latest
  // transaction's), and those rows are reported. Taken on by itself when
  // the levels above the leaves are damaged. Deleted rows are read as
  // without it.
  void SetPageScan(bool scan) { scan_ = scan || scan_; }
  bool pageScan() const { return scan_; }

  // True when the rows come from the table's own .ibd file.
  bool InTableFile() const { return tableFile_.IsOpen(); }
  const std::vector<InnoColumnDesc>& columns() const { return columns_; }
  const Tablespace& space() const { return space_; }
  const std::string& fileName() const { return fileName_; }

 private:
  bool Start(const std::string& ibdPath, const SystemTablespace* system, const std::string& dictionaryName);
  // The fields of the clustered index of the table's own tablespace, from
  // the file's table definition (SDI) when it carries one, else from the
  // definition; returns its root page (from the SDI, else found among the
  // pages; 0 when none is).
  uint32_t DescribeFromTableFile(const std::string& ibdPath, ClusteredFields* fields);
  void Damage(uint64_t offset, DamageUnit unit, const std::string& problem);
  // The rows of ReadBatch, into a batch being refilled.
  // endPlace: the place in leaves_ of the page the rows end before (npos:
  // none).
  void ReadRows(const RowBookmark& from, size_t endPlace, RowBatch* batch);
  // Whether a record of a free list still holds the deleted row.
  bool HoldsDeletedRow(const LeafRecord& record) const;
  // Makes walk deliver the deleted records, those found past a page's heap
  // top only when their values are plausible.
  void DeliverDeleted(LeafWalk* walk) const;
  // Whether every value of a record found by its header alone is one the
  // server could have written (probe: scratch space for the values).
  bool PlausibleRecord(const LeafRecord& record, ValueRow* probe) const;
  // Hands each live record the B-tree reaches to visit (reports to sink,
  // when given).
  void ForEachTreeRecord(DamageSink* sink, const std::function<void(const LeafRecord&)>& visit) const;
  // A leaf page of the table's index that the tree does not reach (after
  // PrepareScan), read into buffer.
  bool IsStrayLeaf(uint32_t page, std::vector<uint8_t>* buffer) const;
  // A hash of the clustered key of a record, and its DB_TRX_ID (0: none).
  uint64_t KeyHash(const LeafRecord& record) const;
  uint64_t TrxId(const LeafRecord& record) const;
  // Page scan: finds, once, the pages the tree reaches and the records of
  // other leaf pages of the index that stand for their keys; then reads a
  // batch in page order (of deleted rows too).
  void PrepareScan();
  // The columns with no field in the records (fieldless_).
  void FindFieldless();
  // The index whose leaf pages hold records that fit the table's layout
  // (a table the dictionary no longer lists); 0 when none does.
  uint64_t FindIndexByLayout();
  void ScanRows(const RowBookmark& from, RowBatch* batch);
  // Deleted rows: picks, once, the records that stand for them (into
  // chosenDeleted_, as page << 16 | origin, sorted): deleted records whose
  // key no live row has, one per key.
  void ChooseDeletedRecords();

  const TableDefinition& def_;
  const CollationTable& collations_;
  ExternalValues externals_;
  std::string blobExportFolder_;
  DamageSink* sink_;
  File tableFile_;
  Tablespace space_;
  std::string fileName_;
  // The fields of the clustered index in record order, its stored columns
  // in definition order, the compact-format view with the core fields of
  // an instantly altered table, and per field the value of records that
  // lack it.
  std::vector<InnoColumnDesc> columns_;
  std::vector<InnoColumnDesc> byDefinition_;
  CompactIndexLayout layout_;
  std::vector<InnoDefault> defaults_;
  // The leaf pages in key order as the levels above name them: where the
  // walk goes on when a leaf's next link is broken.
  LeafOrder leaves_;
  uint32_t firstLeaf_ = 0;
  uint64_t autoIncrement_ = 0;
  bool damageOnOpening_ = false;
  RowSelection selection_ = RowSelection::kLive;
  bool deletedChosen_ = false;
  bool scan_ = false;
  bool scanPrepared_ = false;
  uint64_t scanIndexId_ = 0;  // the index to scan when no root names it
  std::vector<bool> treePages_;        // leaf pages the tree walk reaches
  std::vector<uint64_t> strayChosen_;  // page << 16 | origin, sorted
  std::vector<uint64_t> chosenDeleted_;
  std::vector<size_t> fieldless_;  // columns with no field in the records
};

}  // namespace qm

#endif  // QUARRIMEND_INNODB_INNODB_ROWS_H_
