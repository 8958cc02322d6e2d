// InnoDB tablespace pages: geometry, the FIL header, the INDEX page header,
// the two system records, and reading one page of a tablespace file.
//
// Every page is 16 KiB; page n starts at n * 16384. Numbers inside pages are
// big-endian. Nothing here writes to a tablespace file.
#ifndef QUARRIMEND_INNODB_PAGE_H_
#define QUARRIMEND_INNODB_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/byte_view.h"
#include "engine/file.h"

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
class Tablespace {
 public:
  Tablespace() = default;
  Tablespace(const File* file, uint64_t pageCount) : file_(file), pageCount_(pageCount) {}
  // A tablespace image held in memory (the fuzz targets read these).
  explicit Tablespace(ByteView image) : image_(image), inMemory_(true), pageCount_(image.size() / kInnoPageSize) {}

  bool IsOpen() const { return inMemory_ || (file_ && file_->IsOpen()); }
  uint64_t pageCount() const { return pageCount_; }
  bool HasPage(uint64_t page) const { return IsOpen() && page < pageCount_; }

  // Reads page into *buffer (resized to 16 KiB; a short read leaves zeros).
  // False when the page number is not below the page count.
  bool ReadPage(uint64_t page, std::vector<uint8_t>* buffer) const;

 private:
  const File* file_ = nullptr;
  ByteView image_;
  bool inMemory_ = false;
  uint64_t pageCount_ = 0;
};

// File length / 16384.
uint64_t PageCountOf(const File& file);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_PAGE_H_
