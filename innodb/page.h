// InnoDB tablespace pages: geometry, the FIL header, the INDEX page header,
// the two system records, and reading one page of a tablespace file.
//
// Pages are read as 16 KiB pages; page n of an uncompressed tablespace
// starts at n * 16384. Numbers inside pages are big-endian. Nothing here
// writes to a tablespace file.
#ifndef QUARRIMEND_INNODB_PAGE_H_
#define QUARRIMEND_INNODB_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/byte_view.h"
#include "innodb/checksum.h"
#include "engine/file.h"
#include "innodb/page_compression.h"

namespace qm {

constexpr size_t kInnoPageSize = 16384;
// A previous/next link (or a BLOB chain link) that names no page.
constexpr uint32_t kFilNull = 0xFFFFFFFF;

// Page types of the FIL header.
constexpr uint16_t kPageTypeIndex = 17855;  // a B-tree page
// The root page of a clustered index altered instantly (columns added,
// dropped or moved without rebuilding the table).
constexpr uint16_t kPageTypeInstant = 18;
// A page of the index of a tablespace's own table definitions (MySQL 8).
constexpr uint16_t kPageTypeSdi = 17853;

// Offsets of the FIL header and the INDEX page header.
constexpr size_t kFilHeaderSize = 38;
constexpr size_t kPageHeaderEnd = 94;  // first byte after the INDEX page header

// System records. Compact pages: infimum origin 99, supremum origin 112, the
// link to the first record at 97, relative. Redundant pages: infimum origin
// 101, supremum origin 116, the link at 99, absolute.
constexpr uint16_t kCompactInfimum = 99;
constexpr uint16_t kCompactSupremum = 112;
constexpr uint16_t kRedundantInfimum = 101;
constexpr uint16_t kRedundantSupremum = 116;
// Lowest origin a user record can have in either format (after the supremum).
constexpr uint16_t kFirstUserOrigin = 120;

struct FilHeader {
  uint32_t pageNumber = 0;
  uint32_t previousPage = kFilNull;
  uint32_t nextPage = kFilNull;
  uint16_t pageType = 0;
  uint64_t flushLsn = 0;
  uint32_t spaceId = 0;
};

// Decodes the first 38 bytes; a short view gives zeros (page type 0).
FilHeader ReadFilHeader(ByteView page);

struct IndexPageHeader {
  uint16_t directorySlots = 0;
  uint16_t heapTop = 0;
  uint16_t heapRecords = 0;  // without the compact-format flag
  bool compactFormat = false;  // bit 15 of the heap record count
  uint16_t firstFree = 0;
  uint16_t garbage = 0;
  uint16_t lastInsert = 0;
  uint16_t direction = 0;  // low 3 bits of the field
  // An instantly altered root keeps its clustered index's number of core
  // fields (those every record holds) above the direction bits.
  uint16_t instantCoreFields = 0;
  uint16_t directionInserts = 0;
  uint16_t userRecords = 0;
  uint64_t maxTrxId = 0;
  uint16_t level = 0;
  uint64_t indexId = 0;
};

IndexPageHeader ReadIndexPageHeader(ByteView page);

enum class InnoRecordFormat : uint8_t { kNone, kRedundant, kCompact };

// The record format of an index page: the "infimum" text at its place in
// either format; an instantly altered root, whose system records are
// rewritten, by the compact flag of its heap count.
InnoRecordFormat DetectRecordFormat(ByteView page);

// True when the page's type makes it a B-tree page (an instant root and an
// SDI index page count).
bool IsIndexPageType(uint16_t type);

// A tablespace file and its page count. Does not own the file.
//
// Pages of compressed tablespaces (ROW_FORMAT=COMPRESSED, PAGE_COMPRESSED)
// are read as the 16 KiB pages they decompress to; their numbers and
// file offsets are those of the stored pages.
class Tablespace {
 public:
  Tablespace() = default;
  // A tablespace of 16 KiB pages, uncompressed (the system tablespace).
  Tablespace(const File* file, uint64_t pageCount) : file_(file), pageCount_(pageCount) {}
  // A tablespace image held in memory (the fuzz targets read these); its
  // page 0 tells how its pages are stored.
  explicit Tablespace(ByteView image);
  // A tablespace file whose page 0 tells how its pages are stored.
  static Tablespace OfFile(const File* file);

  bool IsOpen() const { return inMemory_ || (file_ && file_->IsOpen()); }
  uint64_t pageCount() const { return pageCount_; }
  bool HasPage(uint64_t page) const { return IsOpen() && page < pageCount_; }
  const SpaceFlags& flags() const { return flags_; }
  // Bytes per stored page (a ROW_FORMAT=COMPRESSED tablespace's are fewer
  // than 16 KiB).
  size_t physicalPageSize() const { return flags_.physicalPageSize; }
  // Where page starts in the file.
  uint64_t PageOffset(uint64_t page) const { return page * flags_.physicalPageSize; }
  // Where the record at origin of page lies in the file: the page's start
  // when pages are stored compressed (the record has no place of its own).
  uint64_t RecordOffset(uint64_t page, uint16_t origin) const {
    return PageOffset(page) + (flags_.zip || flags_.pageCompressed ? 0 : origin);
  }

  // Reads page into *buffer (resized to 16 KiB; a short read leaves zeros),
  // decompressed when it is stored compressed. A page that does not
  // decompress reads as zeros and *problem (when given) says why; else
  // *problem is emptied. False when the page number is not below the page
  // count. *checksum (when given) tells whether a page stored as it is
  // read agrees with its checksum; compressed pages are not checked.
  bool ReadPage(uint64_t page, std::vector<uint8_t>* buffer, std::string* problem = nullptr,
                PageChecksum* checksum = nullptr) const;
  // The page as stored: physicalPageSize() bytes.
  bool ReadStoredPage(uint64_t page, std::vector<uint8_t>* buffer) const;

 private:
  const File* file_ = nullptr;
  ByteView image_;
  bool inMemory_ = false;
  uint64_t pageCount_ = 0;
  SpaceFlags flags_;
};

// File length / 16384.
uint64_t PageCountOf(const File& file);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_PAGE_H_
