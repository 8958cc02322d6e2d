// Whether a stored InnoDB page agrees with its checksum. Servers write one
// of several checksums: MariaDB's full_crc32 (a CRC-32C of the whole page
// in its last 4 bytes, when the tablespace's flags say so), the crc32 form
// of MySQL 5.6+ and MariaDB before 10.5 (a CRC-32C of two ranges in the
// first 4 bytes and again at the trailer), the older "innodb" fold
// checksums, or the "none" marker. A page matching any of them is taken as
// whole (the system tablespace's flags are not at hand where its pages are
// read): a page that matches none was changed after the server wrote it.
#ifndef QUARRIMEND_INNODB_CHECKSUM_H_
#define QUARRIMEND_INNODB_CHECKSUM_H_

#include <cstdint>

#include "engine/byte_view.h"

namespace qm {

enum class PageChecksum : uint8_t {
  kMatches,
  kUnchecked,  // no checksum to check: a page never written (zeros in the
               // checksum and LSN fields), or not of 16 KiB
  kMismatch,
};

// page: a stored 16 KiB page, not compressed.
PageChecksum CheckPageChecksum(ByteView page);

// CRC-32C of bytes (the standard form: initial value and final value
// inverted).
uint32_t Crc32c(ByteView bytes);

// The "innodb" checksums: of the page body (stored in the first 4 bytes)
// and of its first 26 bytes (stored at the trailer).
uint32_t InnodbBodyChecksum(ByteView page);
uint32_t InnodbHeaderChecksum(ByteView page);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_CHECKSUM_H_
