/*
 * Walks the two singly linked lists of an index page: the user records, starting from the
 * infimum's link, and the free list, starting from PAGE_FREE. Both read each link through
 * NextOrigin, which decodes the compact or the redundant header. A visited bitmap the size of a
 * page, together with bounds on the record area, makes sure each walk ends.
 */
#include "innodb/page_records.h"

#include "innodb/record.h"

namespace qm {
namespace {

// The page trailer (8 bytes) holds no record.
constexpr uint16_t kRecordAreaEnd = kInnoPageSize - 8;

// Both header readers return an absolute origin, with 0 meaning the list ends; for compact
// records, ReadCompactHeader has already added the stored relative offset.
uint16_t NextOrigin(ByteView page, InnoRecordFormat format, uint16_t origin) {
  return format == InnoRecordFormat::kCompact ? ReadCompactHeader(page, origin).next
                                          : ReadRedundantHeader(page, origin).next;
}

}  // namespace

uint16_t SupremumOrigin(InnoRecordFormat format) {
  return format == InnoRecordFormat::kCompact ? kCompactSupremum : kRedundantSupremum;
}

std::vector<uint16_t> ListRecordOrigins(ByteView page, InnoRecordFormat format, bool* complete) {
  std::vector<uint16_t> origins;
  if (complete) *complete = false;
  // A page shorter than 16 KiB yields no origins, and *complete stays false.
  if (format == InnoRecordFormat::kNone || !page.has(0, kInnoPageSize)) return origins;
  const uint16_t infimum = format == InnoRecordFormat::kCompact ? kCompactInfimum : kRedundantInfimum;
  const uint16_t supremum = SupremumOrigin(format);
  std::vector<bool> visited(kInnoPageSize, false);
  uint16_t o = NextOrigin(page, format, infimum);
  // Each step visits a new origin below 16384: the visited set bounds the loop.
  while (o != 0 && o != supremum) {
    // Origins below kFirstUserOrigin cannot be user records, and origins at or past the trailer
    // lie outside the record area; both end the walk, as does a revisit.
    if (o < kFirstUserOrigin || o >= kRecordAreaEnd || visited[o]) break;
    visited[o] = true;
    origins.push_back(o);
    o = NextOrigin(page, format, o);
  }
  // The list counts as complete only when the walk reached the supremum; a 0 link or any early
  // stop leaves it false.
  if (complete) *complete = o == supremum;
  return origins;
}

std::vector<uint16_t> ListFreeOrigins(ByteView page, InnoRecordFormat format) {
  std::vector<uint16_t> origins;
  if (format == InnoRecordFormat::kNone || !page.has(0, kInnoPageSize)) return origins;
  // PAGE_FREE is 6 bytes into the page header, which follows the FIL header.
  constexpr size_t kPageFree = kFilHeaderSize + 6;
  std::vector<bool> visited(kInnoPageSize, false);
  uint16_t o = page.u16be(kPageFree);
  // Each step visits a new origin below 16384: the visited set bounds the loop.
  while (o != 0) {
    if (o < kFirstUserOrigin || o >= kRecordAreaEnd || visited[o]) break;
    visited[o] = true;
    origins.push_back(o);
    o = NextOrigin(page, format, o);
  }
  return origins;
}

}  // namespace qm
