// The rows of a MyISAM table: the .MYI header (record format, base
// information, field definitions) and the .MYD walks over fixed-length
// slots, variable-length records in linked blocks, or the records of a data
// file packed by the compression tool.
#ifndef QUARRIMEND_MYISAM_MYISAM_ROWS_H_
#define QUARRIMEND_MYISAM_MYISAM_ROWS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/collations.h"
#include "engine/damage.h"
#include "engine/file.h"
#include "engine/table_definition.h"
#include "myisam/myi_format.h"
#include "myisam/packed_records.h"
#include "myisam/record_layout.h"
#include "values/row_source.h"
#include "values/value_profile.h"

namespace qm {

// Reads the record format, base information and field definitions of a
// .MYI file. False when the file cannot be opened or holds no more than its
// 24 header bytes (*out is then left as it was).
bool ReadMyiFile(const std::string& path, MyiImage* out);

// Bytes of a data file as read: bytes[0] is the byte at offset start.
struct MydBytesRead {
  uint64_t start = 0;
  std::vector<uint8_t> bytes;
};

class MyisamRowSource : public RowSource {
 public:
  // The table of def whose .MYI says myi and whose .MYD is open in myd.
  // sink receives what the walks pass over; it must outlive the source.
  MyisamRowSource(const TableDefinition& def, const MyiImage& myi, File myd, const CollationTable& collations,
                  DamageSink* sink);

  // Opens the .MYD of a table (myiPath may name a missing file: the
  // definition then describes fixed-length slots) and reads the header of a
  // compressed one. Null when no rows can be read; the reason goes to sink
  // as damage of the whole table.
  static std::unique_ptr<MyisamRowSource> Open(const TableDefinition& def, const std::string& myiPath,
                                                const std::string& mydPath, const CollationTable& collations,
                                                DamageSink* sink);

  RowBookmark First() const override { return RowBookmark{0, 0}; }
  void ReadBatch(const RowBookmark& from, RowBatch* batch) override;
  // Fixed-length records: ranges of whole slots. Dynamic records: ranges
  // that start where the walk from the file's start meets a record's first
  // block (found by a walk over the block headers alone). Compressed
  // records: one range (a record's start is known only from the one before).
  std::vector<RowBookmark> RangeStarts(size_t parts, uint64_t minBytes) const override;
  void FindRangeStarts(size_t parts, uint64_t minBytes,
                       const std::function<bool(const RowBookmark&)>& found) const override;
  void ReadRangeBatch(const RowBookmark& from, const RowBookmark& end, RowBatch* batch) override;
  uint64_t AutoIncrementCounter() const override { return myi_.autoIncrement; }
  // The .MYI state's row count, when the table was closed since its last
  // change.
  std::optional<uint64_t> KnownRowCount() const override;
  std::optional<uint64_t> StoredBytes() const override { return myd_.Length(); }

  // The rows given from now on: live (the default) or deleted ones.
  void SetRowSelection(RowSelection selection) { selection_ = selection; }

  RecordFormat format() const { return myi_.format; }
  const MyisamLayout& layout() const { return layout_; }

 private:
  // The slot length of fixed-length records; 0 when there is none.
  uint64_t FixedSlotLength(uint64_t fileLength) const;
  // end: where the records end (at most the file's length).
  void WalkFixedRecords(uint64_t start, uint64_t end, RowBatch* batch);
  void WalkDynamicRecords(uint64_t start, uint64_t end, RowBatch* batch);
  // The deleted blocks of a dynamic-record file, each record rebuilt from
  // what its deletion left.
  void WalkDeletedDynamicRecords(uint64_t start, uint64_t end, RowBatch* batch);
  // What the live rows look like (the first kLiveSample of them), learnt
  // once, to choose among the readings of a deleted record.
  const ValueProfile& LiveProfile();
  void WalkPackedRecords(uint64_t start, uint64_t end, RowBatch* batch);
  void Walk(uint64_t start, uint64_t end, RowBatch* batch);
  // The range starts of a dynamic-record file, each handed to found as the
  // walk over its blocks meets it (false from found ends the walk).
  void DynamicRangeStarts(size_t parts, uint64_t minBytes, const std::function<bool(uint64_t)>& found) const;
  void Damage(uint64_t offset, DamageUnit unit, const std::string& problem);
  // Reports the stretch of unreadable block headers that began at *stretch
  // (kNoStretch: none) and ends at `at`, and clears it.
  static constexpr uint64_t kNoStretch = ~uint64_t{0};
  void EndStretch(uint64_t* stretch, uint64_t at);
  // A deleted fixed-length record: the bytes its deletion wrote over, and
  // whether a slot holds one (slots: the slots of the file).
  size_t DeletedSlotLostBytes() const;
  bool IsDeletedSlot(ByteView record, uint64_t slots) const;
  // The slots of a fixed-length file that hold deleted records, from the
  // chain the .MYI state starts, when the state and the chain agree (the
  // table was closed, the chain ends after as many slots as the state
  // counts, each marked deleted, and the slots count the rows and deleted
  // records); else none are known. Read once, by the first live walk.
  void ReadDeletedChain(uint64_t fileLength, uint64_t step);
  bool deletedChainRead_ = false;
  bool deletedChainKnown_ = false;
  std::vector<bool> deletedSlots_;

  const TableDefinition& def_;
  MyiImage myi_;
  File myd_;
  const CollationTable& collations_;
  DamageSink* sink_;
  MyisamLayout layout_;
  size_t unpackedLength_;  // of a dynamic record, every field at its full length
  RowSelection selection_ = RowSelection::kLive;
  // The header of a compressed data file (set by Open); without it a
  // compressed table gives no rows.
  std::shared_ptr<const PackedFileHeader> packed_;
  std::unique_ptr<ValueProfile> liveProfile_;
  // The part of the data file read last, kept from batch to batch: a batch
  // mostly starts where the one before ended, inside it.
  MydBytesRead lastRead_;
};

}  // namespace qm

#endif  // QUARRIMEND_MYISAM_MYISAM_ROWS_H_
