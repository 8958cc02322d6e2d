/*
 * Decodes the FIL and INDEX page headers at fixed big-endian offsets, tells a page's record
 * format, and reads pages of a tablespace held in a file or in memory. OfFile and the image
 * constructor take the space flags from page 0 and count the stored pages. ReadPage gets the raw
 * bytes through ReadStoredPage. It then returns them as they are, with an optional checksum, or
 * replaces them with a decompressed 16 KiB page and reports why when that fails.
 */
#include "innodb/page.h"

#include <algorithm>

#include "innodb/zip_page.h"

namespace qm {

FilHeader ReadFilHeader(ByteView page) {
  FilHeader h;
  if (!page.has(0, kFilHeaderSize)) {
    // A view shorter than the FIL header gives page type 0 and links that name no page.
    h.previousPage = h.nextPage = kFilNull;
    return h;
  }
  h.pageNumber = page.u32be(4);
  h.previousPage = page.u32be(8);
  h.nextPage = page.u32be(12);
  h.pageType = page.u16be(24);
  h.flushLsn = page.u64be(26);
  h.spaceId = page.u32be(34);
  return h;
}

IndexPageHeader ReadIndexPageHeader(ByteView page) {
  IndexPageHeader h;
  // A view shorter than the header gives an all-zero header.
  if (!page.has(0, kPageHeaderEnd)) return h;
  h.directorySlots = page.u16be(38);
  h.heapTop = page.u16be(40);
  uint16_t heap = page.u16be(42);
  // Example: 0x8005 means compact format with 5 heap records.
  h.heapRecords = heap & 0x7FFF;
  h.compactFormat = (heap & 0x8000) != 0;
  h.firstFree = page.u16be(44);
  h.garbage = page.u16be(46);
  h.lastInsert = page.u16be(48);
  uint16_t direction = page.u16be(50);
  h.direction = direction & 7;
  // Example: 0x0052 gives direction 2 and 10 core fields.
  h.instantCoreFields = static_cast<uint16_t>(direction >> 3);
  h.directionInserts = page.u16be(52);
  h.userRecords = page.u16be(54);
  h.maxTrxId = page.u64be(56);
  h.level = page.u16be(64);
  h.indexId = page.u64be(66);
  return h;
}

bool IsIndexPageType(uint16_t type) {
  return type == kPageTypeIndex || type == kPageTypeInstant || type == kPageTypeSdi;
}

InnoRecordFormat DetectRecordFormat(ByteView page) {
  static constexpr char kInfimum[] = "infimum";  // with its zero byte: 8 bytes
  // The compared 8 bytes include the text's terminating zero.
  if (page.chars(kCompactInfimum, 8) == std::string_view(kInfimum, 8)) return InnoRecordFormat::kCompact;
  if (page.chars(kRedundantInfimum, 8) == std::string_view(kInfimum, 8)) return InnoRecordFormat::kRedundant;
  // Checked only when neither infimum text matches.
  if (page.u16be(24) == kPageTypeInstant)
    return ReadIndexPageHeader(page).compactFormat ? InnoRecordFormat::kCompact : InnoRecordFormat::kRedundant;
  return InnoRecordFormat::kNone;
}

Tablespace::Tablespace(ByteView image) : image_(image), inMemory_(true) {
  flags_ = ReadSpaceFlags(image.sub(0, kInnoPageSize));
  // Counts whole stored pages: a 65536-byte image of 8 KiB pages has 8.
  pageCount_ = image.size() / flags_.physicalPageSize;
}

Tablespace Tablespace::OfFile(const File* file) {
  Tablespace space(file, 0);
  if (!file || !file->IsOpen()) return space;
  // Zero-filled, so a short file still yields flags, from zeros.
  uint8_t head[kFilHeaderSize + 24] = {};
  file->ReadAt(0, head, sizeof head);
  space.flags_ = ReadSpaceFlags(ByteView(head, sizeof head));
  space.pageCount_ = file->Length() / space.flags_.physicalPageSize;
  return space;
}

bool Tablespace::ReadStoredPage(uint64_t page, std::vector<uint8_t>* buffer) const {
  const size_t size = flags_.physicalPageSize;
  // Whatever the page does not fill reads as zeros; the bytes read are not
  // cleared first (a page at a time, that was most of a page's cost).
  buffer->resize(size);
  size_t filled = 0;
  const bool present = HasPage(page);
  if (present && inMemory_) {
    ByteView v = image_.sub(static_cast<size_t>(page * size), size);
    // Copies what the image holds of the page; fewer bytes when the image ends early.
    for (; filled < v.size(); ++filled) (*buffer)[filled] = v.u8(filled);
  } else if (present) {
    filled = file_->ReadAt(page * size, buffer->data(), size);
  }
  // Zeros the rest, and the whole buffer when the page is absent.
  std::fill(buffer->begin() + static_cast<std::ptrdiff_t>(filled), buffer->end(), uint8_t{0});
  return present;
}

bool Tablespace::ReadPage(uint64_t page, std::vector<uint8_t>* buffer, std::string* problem,
                          PageChecksum* checksum) const {
  if (problem) problem->clear();
  if (checksum) *checksum = PageChecksum::kUnchecked;
  if (!ReadStoredPage(page, buffer)) {
    // A page past the count reads as 16 KiB of zeros.
    buffer->assign(kInnoPageSize, 0);
    return false;
  }
  // Pages of the older PAGE_COMPRESSED form say so by their type whatever
  // the flags say (servers of 10.1 wrote other flags).
  const bool zipIndex = flags_.zip && IsIndexPageType(ReadFilHeader(ByteView(*buffer)).pageType);
  const bool pageCompressed = IsPageCompressed(ByteView(*buffer), flags_);
  // Pages stored uncompressed at 16 KiB are returned as read; only these can be checksummed.
  if (flags_.logicalPageSize == kInnoPageSize && !zipIndex && !pageCompressed) {
    if (checksum && buffer->size() == kInnoPageSize && !flags_.zip) *checksum = CheckPageChecksum(ByteView(*buffer));
    buffer->resize(kInnoPageSize, 0);
    return true;
  }
  std::vector<uint8_t> stored;
  // The stored bytes move out so the decompressors write a fresh page into buffer.
  stored.swap(*buffer);
  ByteView view(stored);
  std::string why;
  if (flags_.logicalPageSize != kInnoPageSize) {
    buffer->assign(kInnoPageSize, 0);
    // Other logical sizes yield a zero page and a reason.
    why = "pages of " + std::to_string(flags_.logicalPageSize) + " bytes are not read";
  } else if (zipIndex) {
    DecompressZipPage(view, buffer, &why);
  } else {
    DecompressPageCompressed(view, flags_, buffer, &why);
  }
  if (problem) *problem = std::move(why);
  // True even when decompression failed; the reason goes to problem.
  return true;
}

// Assumes 16 KiB pages whatever the space flags say.
uint64_t PageCountOf(const File& file) { return file.IsOpen() ? file.Length() / kInnoPageSize : 0; }

}  // namespace qm
