#include "innodb/lob.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace qm {
namespace {

// The first page: after the FIL header a version byte, a flags byte, the
// LOB version (4), the last transaction id (6) and undo number (4), the
// length of the data on this page (4), the creating transaction (6), the
// base node of the index entry list (16: length 4, first and last address
// 6 each) and that of the free entries (16); then room for ten index
// entries, then the data.
constexpr size_t kFirstIndexList = 64;
constexpr size_t kFirstDataStart = 96 + 10 * 60;
// A data page: after the FIL header a version byte, the length of its data
// (4), the creating transaction (6), then the data.
constexpr size_t kDataLength = kFilHeaderSize + 1;
constexpr size_t kDataStart = kFilHeaderSize + 11;
// An index entry: previous and next entry addresses (page 4, byte 2), the
// base node of older versions (16), creator and modifier transactions (6
// each) and undo numbers (4 each), the page it names (4), the length of
// the data there (2 of 4 bytes used), the LOB version (4).
constexpr size_t kEntryNext = 6;
constexpr size_t kEntryPage = 48;
constexpr size_t kEntryDataLength = 52;
constexpr size_t kEntrySize = 60;
constexpr size_t kPageTrailerSize = 8;

}  // namespace

uint64_t ReadLobValue(const Tablespace& space, uint32_t firstPage, uint64_t length, const ExternalSink& sink) {
  std::vector<uint8_t> entryBuffer;
  std::vector<uint8_t> dataBuffer;
  if (!space.ReadPage(firstPage, &entryBuffer) ||
      ReadFilHeader(ByteView(entryBuffer)).pageType != kPageTypeLobFirst)
    return 0;
  uint32_t entryPage = ByteView(entryBuffer).u32be(kFirstIndexList + 4);
  size_t entryOffset = ByteView(entryBuffer).u16be(kFirstIndexList + 8);
  uint32_t heldPage = firstPage;
  uint64_t delivered = 0;
  std::set<std::pair<uint32_t, size_t>> seen;
  const size_t dataEnd = kInnoPageSize - kPageTrailerSize;
  // Each turn takes an entry not seen before; entries lie on pages of the
  // file, so there are finitely many.
  while (delivered < length && entryPage != kFilNull && seen.insert({entryPage, entryOffset}).second) {
    if (entryPage != heldPage) {
      if (!space.ReadPage(entryPage, &entryBuffer)) break;
      uint16_t type = ReadFilHeader(ByteView(entryBuffer)).pageType;
      if (type != kPageTypeLobFirst && type != kPageTypeLobIndex) break;
      heldPage = entryPage;
    }
    ByteView entries(entryBuffer);
    if (entryOffset < kFilHeaderSize || !entries.has(entryOffset, kEntrySize) || entryOffset + kEntrySize > dataEnd)
      break;
    ByteView entry = entries.sub(entryOffset, kEntrySize);
    const uint32_t page = entry.u32be(kEntryPage);
    uint64_t part = entry.u16be(kEntryDataLength);
    ByteView data;
    if (page == heldPage && ReadFilHeader(entries).pageType == kPageTypeLobFirst) {
      data = entries.sub(kFirstDataStart, dataEnd - kFirstDataStart);
    } else {
      if (!space.ReadPage(page, &dataBuffer)) break;
      ByteView view(dataBuffer);
      uint16_t type = ReadFilHeader(view).pageType;
      if (type == kPageTypeLobFirst) {
        data = view.sub(kFirstDataStart, dataEnd - kFirstDataStart);
      } else if (type == kPageTypeLobData) {
        part = std::min<uint64_t>(part, view.u32be(kDataLength));
        data = view.sub(kDataStart, dataEnd - kDataStart);
      } else {
        break;
      }
    }
    part = std::min<uint64_t>({part, data.size(), length - delivered});
    if (part > 0) {
      delivered += part;
      if (!sink(data.sub(0, static_cast<size_t>(part)))) break;
    }
    entryPage = entry.u32be(kEntryNext);
    entryOffset = entry.u16be(kEntryNext + 4);
  }
  return delivered;
}

}  // namespace qm
