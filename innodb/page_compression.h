// The tablespace flags of page 0 (the physical page size, ROW_FORMAT=
// COMPRESSED, PAGE_COMPRESSED and its algorithm) and the decompression of
// PAGE_COMPRESSED pages.
//
// A PAGE_COMPRESSED tablespace keeps 16 KiB pages at 16 KiB strides, each
// page (but page 0 and the extent descriptor pages) compressed on its own
// when that saves space. Two forms:
// - full_crc32 tablespaces (bit 4 of the flags) name the algorithm in the
//   flags (bits 5..7). A compressed page has bit 15 set in its page type,
//   whose low byte is its stored size / 256; the compressed stream starts
//   at byte 26. For lz4, lzo and snappy the byte 5 before the stored end
//   gives the exact length.
// - older tablespaces (bit 16 of the flags) mark each compressed page with
//   page type 34354; the algorithm is in bytes 26..33, the stream length
//   in bytes 38..39 and the stream starts at 40. Type 37401 marks a page
//   that was also encrypted.
// MySQL (5.7 and later, COMPRESSION='zlib' or 'lz4') marks a compressed page
// with page type 14: at 26 a version (1), the algorithm (1 zlib, 2 lz4),
// the page's own type (2 bytes), the length of its bytes after the FIL
// header and the stream's length (2 bytes each); the stream starts at 38.
// Types 15, 16 and 17 mark its encrypted pages.
#ifndef QUARRIMEND_INNODB_PAGE_COMPRESSION_H_
#define QUARRIMEND_INNODB_PAGE_COMPRESSION_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/byte_view.h"

namespace qm {

constexpr uint16_t kPageTypePageCompressed = 34354;
constexpr uint16_t kPageTypePageCompressedEncrypted = 37401;
constexpr uint16_t kPageTypeMySqlCompressed = 14;
constexpr uint16_t kPageTypeMySqlEncrypted = 15;
constexpr uint16_t kPageTypeMySqlCompressedEncrypted = 16;
constexpr uint16_t kPageTypeMySqlEncryptedRtree = 17;

// The algorithms' numbers, as both forms store them.
enum class PageAlgorithm : uint8_t {
  kNone = 0,
  kZlib = 1,
  kLz4 = 2,
  kLzo = 3,
  kLzma = 4,
  kBzip2 = 5,
  kSnappy = 6,
};

// "zlib", "lz4", ...; "algorithm N" for a number that names none.
std::string PageAlgorithmName(unsigned algorithm);

// What the flags of page 0 (FSP_SPACE_FLAGS, bytes 54..57) say.
struct SpaceFlags {
  uint32_t raw = 0;
  bool fullCrc32 = false;
  // Bytes per page in the file: the compressed page size of a
  // ROW_FORMAT=COMPRESSED tablespace (1, 2, 4, 8 or 16 KiB), else 16 KiB.
  size_t physicalPageSize = 16384;
  // Bytes per page in memory; other sizes than 16 KiB are not read.
  size_t logicalPageSize = 16384;
  bool zip = false;             // ROW_FORMAT=COMPRESSED pages
  bool pageCompressed = false;  // PAGE_COMPRESSED pages (either form)
  unsigned algorithm = 0;       // full_crc32 PAGE_COMPRESSED: its algorithm
};

// The flags of page 0 (at least its first 58 bytes). Flags that make no
// sense give the plain 16 KiB layout.
SpaceFlags ReadSpaceFlags(ByteView page0);

// Whether page (read at its 16 KiB stride) is a PAGE_COMPRESSED page of a
// tablespace with flags: in full_crc32 form when the flags name an
// algorithm, in the older form and MySQL's (encrypted ones included) by its
// page type alone.
bool IsPageCompressed(ByteView page, const SpaceFlags& flags);

// Decompresses a PAGE_COMPRESSED page into *out (16 KiB). False, with the
// reason in *problem, when it does not decompress to a whole page.
bool DecompressPageCompressed(ByteView page, const SpaceFlags& flags, std::vector<uint8_t>* out,
                              std::string* problem);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_PAGE_COMPRESSION_H_
