#include "innodb/checksum.h"

#include <isa-l/crc.h>

#include <string_view>

#include "innodb/page.h"

namespace qm {
namespace {

// Field offsets of the FIL header and trailer.
constexpr size_t kFirstChecksum = 0;  // the checksum or the space id
constexpr size_t kPageNumberField = 4;
constexpr size_t kLsnLow = 20;        // low 4 bytes of the page's LSN
constexpr size_t kFlushLsnField = 26;  // not covered by the checksums
constexpr size_t kTrailerChecksum = kInnoPageSize - 8;
constexpr size_t kTrailerLsn = kInnoPageSize - 4;
// What innodb_checksum_algorithm=none writes in both checksum fields.
constexpr uint32_t kNoChecksum = 0xDEADBEEF;

uint32_t Fold(std::string_view bytes) {
  // The low 32 bits depend on the low 32 bits of the inputs only.
  uint32_t fold = 0;
  for (char c : bytes) {
    const uint32_t b = static_cast<uint8_t>(c);
    fold = ((((fold ^ b ^ 1653893711u) << 8) + fold) ^ 1463735687u) + b;
  }
  return fold;
}

}  // namespace

uint32_t Crc32c(ByteView bytes) {
  const std::string_view b = bytes.chars();
  // The library's form: no final inversion, the initial value given.
  return ~crc32_iscsi(reinterpret_cast<unsigned char*>(const_cast<char*>(b.data())), static_cast<int>(b.size()),
                      0xFFFFFFFFu);
}

uint32_t InnodbBodyChecksum(ByteView page) {
  return Fold(page.chars(kPageNumberField, kFlushLsnField - kPageNumberField)) +
         Fold(page.chars(kFilHeaderSize, kTrailerChecksum - kFilHeaderSize));
}

uint32_t InnodbHeaderChecksum(ByteView page) { return Fold(page.chars(0, kFlushLsnField)); }

PageChecksum CheckPageChecksum(ByteView page) {
  if (page.size() != kInnoPageSize) return PageChecksum::kUnchecked;
  const uint32_t first = page.u32be(kFirstChecksum);
  const uint32_t lsn = page.u32be(kLsnLow);
  if (first == 0 && lsn == 0 && page.u64be(kTrailerChecksum) == 0) return PageChecksum::kUnchecked;
  // full_crc32: the LSN's low bytes, then the CRC-32C of all bytes before.
  if (lsn == page.u32be(kTrailerChecksum) && Crc32c(page.sub(0, kTrailerLsn)) == page.u32be(kTrailerLsn))
    return PageChecksum::kMatches;
  // The older forms: the checksum (again, or the header's) at the trailer,
  // then the LSN's low bytes; a page torn in writing has two LSNs.
  const uint32_t trailer = page.u32be(kTrailerChecksum);
  if (lsn != page.u32be(kTrailerLsn)) return PageChecksum::kMismatch;
  if (first == kNoChecksum && trailer == kNoChecksum) return PageChecksum::kMatches;
  const uint32_t crc = Crc32c(page.sub(kPageNumberField, kFlushLsnField - kPageNumberField)) ^
                       Crc32c(page.sub(kFilHeaderSize, kTrailerChecksum - kFilHeaderSize));
  if (first == crc && trailer == crc) return PageChecksum::kMatches;
  // The "innodb" form; the oldest servers kept the LSN at the trailer.
  if (first == InnodbBodyChecksum(page) && (trailer == InnodbHeaderChecksum(page) || trailer == lsn))
    return PageChecksum::kMatches;
  return PageChecksum::kMismatch;
}

}  // namespace qm
