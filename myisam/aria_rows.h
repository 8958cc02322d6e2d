// The rows of an Aria table. Its .MAI names the data file type: fixed-length
// and variable-length records are laid out as MyISAM's and are read by the
// MyISAM record walks; ROW_FORMAT=PAGE rows are read from the data file's
// pages here.
//
// A PAGE data file (.MAD) is a run of pages of the .MAI's block size (8 KiB
// by default). Page 0, and every page a bitmap covers after it, is a bitmap;
// the others start with a 7-byte log position, a type byte (1 head, 2 tail,
// 3 full page of one long value), the directory's entry count, its first
// free entry and 2 bytes of free space. Head and tail pages end with a
// directory of 4-byte entries (row offset and length, low byte first),
// the first entry last, then a 4-byte checksum (CRC-32 of the rest, seeded
// with the page number) that every page has.
//
// A row on a head page: a flag byte (bit 0: transaction id, 6 bytes; bit 1:
// undo pointer, 7; bit 2: deleting transaction, 6; bit 3: one byte of NULL
// flags added since; bit 7: the row goes on in extents: their count as a
// packed length, then the first extent), the length of the field length
// array (packed length), a checksum byte when the table has row checksums,
// the NULL flags (as the unpacked record's), the empty bits, 2 bytes for
// every 32nd field; then the rest of the extents, the columns that can be
// neither NULL nor empty in full, the field length array, and the other
// columns in the .MAI's storage order, each left out when NULL or empty.
// An extent is a 5-byte page number and a 2-byte page count (0x8000: a
// tail, the low bits its directory entry; 0x4000: a new value starts).
#ifndef QUARRIMEND_MYISAM_ARIA_ROWS_H_
#define QUARRIMEND_MYISAM_ARIA_ROWS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/collations.h"
#include "engine/damage.h"
#include "engine/file.h"
#include "engine/table_definition.h"
#include "myisam/aria_index.h"
#include "myisam/myi_format.h"
#include "myisam/record_layout.h"
#include "values/row_source.h"

namespace qm {

class AriaRowStream;

// The MyISAM view of an Aria table of fixed-length or variable-length
// records: the same base information and field definitions (the null-flag
// bytes as the first field). False (*problem says why) when the columns do
// not lie one after another in the record.
bool AriaAsMyisam(const AriaIndex& index, MyiImage* out, std::string* problem);

class AriaPageRowSource : public RowSource {
 public:
  AriaPageRowSource(const TableDefinition& def, const AriaIndex& index, File mad, const CollationTable& collations,
                    DamageSink* sink);

  // The bookmark names a page and a directory entry on it.
  RowBookmark First() const override { return RowBookmark{1, 0}; }
  void ReadBatch(const RowBookmark& from, RowBatch* batch) override;
  // Ranges of whole pages.
  std::vector<RowBookmark> RangeStarts(size_t parts, uint64_t minBytes) const override;
  void ReadRangeBatch(const RowBookmark& from, const RowBookmark& end, RowBatch* batch) override;
  uint64_t AutoIncrementCounter() const override { return index_.autoIncrement; }
  std::optional<uint64_t> KnownRowCount() const override;
  std::optional<uint64_t> StoredBytes() const override { return mad_.Length(); }

  const MyisamLayout& layout() const { return layout_; }

 private:
  void Walk(const RowBookmark& from, uint64_t endPage, RowBatch* batch);
  bool IsBitmapPage(uint64_t page) const;
  // Reads a page into *out; false (and damage reported when it is not
  // simply past the end of the file) when it cannot be read or its checksum
  // is wrong.
  bool ReadPage(uint64_t page, std::vector<uint8_t>* out) const;
  // Rebuilds the unpacked record (record_, blobs_) of a row of a head
  // page; false with the reason in *problem.
  bool DecodeRow(ByteView row, std::string* problem);
  // One column that is neither NULL nor empty, with the length array read
  // up to *lengthsRead.
  bool DecodeColumn(const AriaColumnDef& c, AriaRowStream* data, size_t* lengthsRead, std::string* problem);
  void Damage(uint64_t offset, DamageUnit unit, const std::string& problem) const;

  const TableDefinition& def_;
  AriaIndex index_;
  File mad_;
  const CollationTable& collations_;
  DamageSink* sink_;
  MyisamLayout layout_;
  uint32_t blockSize_;
  uint64_t pages_;
  // Scratch of one row: its unpacked record, the bytes of its BLOBs and
  // where each lies; its extents, field lengths and the page of the extent
  // being read.
  struct BlobPlace {
    uint32_t offset;  // the column's offset in the record
    size_t start, length;  // in blobBytes_
  };
  std::vector<uint8_t> record_, blobBytes_, extents_, lengths_, piece_;
  std::vector<BlobData> blobs_;
  std::vector<BlobPlace> places_;
};

// The row source of an Aria table: its .MAI file is read for the data file
// type. Null when no rows can be read; the reason goes to sink as damage of
// the whole table.
std::unique_ptr<RowSource> OpenAriaRowSource(const TableDefinition& def, const std::string& maiPath,
                                             const std::string& madPath, const CollationTable& collations,
                                             DamageSink* sink, RowSelection selection);

}  // namespace qm

#endif  // QUARRIMEND_MYISAM_ARIA_ROWS_H_
