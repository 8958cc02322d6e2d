#include "innodb/zlob.h"

#include <zlib.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

// The first page, after the FIL header: version (1), flags (1), LOB
// version (4), last transaction id (6) and undo number (4), the length of
// the stream bytes on this page (4), the creating transaction (6), the
// first index page (4) and fragment-entry page (4), then the base nodes of
// the free entries, the index entries, the free and the used fragment
// entries (16 each: length 4, first and last address 6 each), then the
// index entries (66 bytes each) and the fragment entries (24 each), a
// number of each that depends on the page size, then the stream bytes.
constexpr size_t kFirstDataLength = 54;
constexpr size_t kFirstIndexList = 88;
constexpr size_t kFirstEntriesStart = 136;
constexpr size_t kFragmentEntrySize = 24;
// An index entry: previous and next addresses (page 4, byte 2), the base
// node of older versions (16), creator and modifier transactions (6 each)
// and undo numbers (4 each), the stream's first page (4) and fragment id
// (2), the inflated and the compressed lengths (4 each), the LOB version.
constexpr size_t kEntryNext = 6;
constexpr size_t kEntryStreamPage = 48;
constexpr size_t kEntryFragment = 52;
constexpr size_t kEntryLength = 54;
constexpr size_t kEntryStreamLength = 58;
constexpr size_t kEntrySize = 66;
// A data page: version (1), the length of its stream bytes (4), the
// creating transaction (6), the bytes.
constexpr size_t kDataLength = kFilHeaderSize + 1;
constexpr size_t kDataStart = kFilHeaderSize + 11;
// A fragment page ends, before the 8-byte trailer, with the number of its
// directory entries (2) and the directory: per fragment id the offset of
// its fragment, from the end down. A fragment: list links (4), its length
// with this header (2), its id (2), the bytes.
constexpr size_t kPageTrailerSize = 8;
constexpr size_t kFragmentDirectoryFromEnd = 12;
constexpr size_t kFragmentHeaderSize = 8;
// A chunk inflates to at most 128 KiB; a stream longer than this is not
// believed.
constexpr uint64_t kLongestStream = 1u << 20;

// The stream bytes the page holds: the first page's data area, a data
// page's bytes, or a fragment. Empty when the page is of another type or
// its lengths reach outside it.
ByteView StreamBytesOf(ByteView page, uint16_t fragment) {
  const size_t size = page.size();
  switch (ReadFilHeader(page).pageType) {
    case kPageTypeZlobFirst: {
      // The entries the first page has room for, by page size.
      size_t indexEntries = 0, fragmentEntries = 0;
      switch (size) {
        case 16384: indexEntries = 100; fragmentEntries = 200; break;
        case 8192: indexEntries = 80; fragmentEntries = 100; break;
        case 4096: indexEntries = 40; fragmentEntries = 40; break;
        case 2048: indexEntries = 20; fragmentEntries = 20; break;
        case 1024: indexEntries = 5; fragmentEntries = 5; break;
        default: return ByteView();
      }
      const size_t start = kFirstEntriesStart + indexEntries * kEntrySize + fragmentEntries * kFragmentEntrySize;
      const size_t length = page.u32be(kFirstDataLength);
      if (start + length + kPageTrailerSize > size) return ByteView();
      return page.sub(start, length);
    }
    case kPageTypeZlobData: {
      const size_t length = page.u32be(kDataLength);
      if (kDataStart + length + kPageTrailerSize > size) return ByteView();
      return page.sub(kDataStart, length);
    }
    case kPageTypeZlobFragment: {
      if (size < kPageTrailerSize + kFragmentDirectoryFromEnd) return ByteView();
      const size_t count = page.u16be(size - kPageTrailerSize - 2);
      if (fragment >= count || kFragmentDirectoryFromEnd + size_t{fragment} * 2 + 2 > size) return ByteView();
      const size_t at = page.u16be(size - kFragmentDirectoryFromEnd - size_t{fragment} * 2);
      if (at < kFilHeaderSize || at + kFragmentHeaderSize > size) return ByteView();
      const size_t total = page.u16be(at + 4);
      if (total < kFragmentHeaderSize || at + total > size - kPageTrailerSize) return ByteView();
      return page.sub(at + kFragmentHeaderSize, total - kFragmentHeaderSize);
    }
    default:
      return ByteView();
  }
}

// The compressed stream of one entry, gathered from its pages. False when
// it ends before its stated length.
bool GatherStream(const Tablespace& space, uint32_t page, uint16_t fragment, uint64_t streamLength,
                  std::string* stream) {
  stream->clear();
  std::vector<uint8_t> buffer;
  std::set<uint32_t> visited;
  // Each turn reads a page not read before.
  while (stream->size() < streamLength && page != kFilNull && space.HasPage(page) && visited.insert(page).second) {
    space.ReadStoredPage(page, &buffer);
    ByteView view(buffer);
    ByteView bytes = StreamBytesOf(view, fragment);
    if (bytes.size() == 0) return false;
    const size_t take = static_cast<size_t>(std::min<uint64_t>(bytes.size(), streamLength - stream->size()));
    stream->append(bytes.chars(0, take));
    page = ReadFilHeader(view).nextPage;
  }
  return stream->size() == streamLength;
}

}  // namespace

uint64_t ReadZlobValue(const Tablespace& space, uint32_t firstPage, uint64_t length, const ExternalSink& sink) {
  std::vector<uint8_t> entryBuffer;
  if (!space.ReadStoredPage(firstPage, &entryBuffer) ||
      ReadFilHeader(ByteView(entryBuffer)).pageType != kPageTypeZlobFirst)
    return 0;
  uint32_t entryPage = ByteView(entryBuffer).u32be(kFirstIndexList + 4);
  size_t entryOffset = ByteView(entryBuffer).u16be(kFirstIndexList + 8);
  uint32_t heldPage = firstPage;
  uint64_t delivered = 0;
  std::set<std::pair<uint32_t, size_t>> seen;
  std::string stream;
  std::vector<uint8_t> out(16384);
  bool stop = false;
  // Each turn takes an entry not seen before; entries lie on pages of the
  // file, so there are finitely many.
  while (!stop && delivered < length && entryPage != kFilNull && seen.insert({entryPage, entryOffset}).second) {
    if (entryPage != heldPage) {
      if (!space.ReadStoredPage(entryPage, &entryBuffer)) break;
      uint16_t type = ReadFilHeader(ByteView(entryBuffer)).pageType;
      if (type != kPageTypeZlobFirst && type != kPageTypeZlobIndex) break;
      heldPage = entryPage;
    }
    ByteView entries(entryBuffer);
    if (entryOffset < kFilHeaderSize || entryOffset + kEntrySize + kPageTrailerSize > entries.size()) break;
    ByteView entry = entries.sub(entryOffset, kEntrySize);
    const uint32_t streamPage = entry.u32be(kEntryStreamPage);
    const uint16_t fragment = entry.u16be(kEntryFragment);
    const uint64_t chunk = entry.u32be(kEntryLength);
    const uint64_t streamLength = entry.u32be(kEntryStreamLength);
    entryPage = entry.u32be(kEntryNext);
    entryOffset = entry.u16be(kEntryNext + 4);
    if (streamPage == kFilNull || chunk == 0) continue;
    if (streamLength == 0 || streamLength > kLongestStream ||
        !GatherStream(space, streamPage, fragment, streamLength, &stream))
      break;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) break;
    z.next_in = reinterpret_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    uint64_t fromChunk = 0;
    int r = Z_OK;
    // Each turn inflates into the whole buffer, or ends the stream.
    while (r == Z_OK && fromChunk < chunk && delivered < length) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      r = inflate(&z, Z_NO_FLUSH);
      uint64_t got = out.size() - z.avail_out;
      got = std::min<uint64_t>({got, chunk - fromChunk, length - delivered});
      if (got > 0) {
        fromChunk += got;
        delivered += got;
        if (!sink(ByteView(out.data(), static_cast<size_t>(got)))) stop = true;
      } else if (r == Z_OK) {
        r = Z_BUF_ERROR;  // no progress: the stream ends early
      }
      if (stop) break;
    }
    inflateEnd(&z);
    if (fromChunk < chunk && delivered < length) break;  // the chunk did not inflate in full
  }
  return delivered;
}

}  // namespace qm
