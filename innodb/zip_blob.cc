/*
 * Reads a value of a compressed table that is stored outside its record by inflating one zlib
 * stream that runs across a chain of BLOB pages, and passes each inflated piece to the sink. The
 * first page's next-page number and data position come from the reference; each later page holds
 * both at fixed places.
 */
#include "innodb/zip_blob.h"

#include <zlib.h>

#include <unordered_set>
#include <vector>

namespace qm {
namespace {

// Where each later chain page holds its next-page number; its compressed bytes start at kDataAt.
constexpr uint32_t kNextLinkAt = 12;
constexpr size_t kDataAt = 38;

}  // namespace

uint64_t ReadZipExternalValue(const Tablespace& space, const ExternalReference& reference,
                              const ExternalSink& sink) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return 0;
  std::vector<uint8_t> page;
  std::vector<uint8_t> out(16384);
  // Page numbers already read, so a chain that loops back ends.
  std::unordered_set<uint32_t> visited;
  uint64_t delivered = 0;
  uint32_t number = reference.page;
  size_t at = reference.offset;
  uint16_t type = kPageTypeZipBlob;
  bool ended = false;
  // Each turn reads a page not read before.
  while (!ended && delivered < reference.length && number != kFilNull && number != 0 && space.HasPage(number) &&
         visited.insert(number).second) {
    space.ReadStoredPage(number, &page);
    ByteView view(page);
    // Offset 24 is the FIL page type: kPageTypeZipBlob on the first page, kPageTypeZipBlob2 on
    // every later one.
    if (view.u16be(24) != type || at + 4 > page.size()) break;
    const uint32_t next = view.u32be(at);
    const size_t start = at == kNextLinkAt ? kDataAt : at + 4;
    if (start >= page.size()) break;
    stream.next_in = page.data() + start;
    stream.avail_in = static_cast<uInt>(page.size() - start);
    // Each turn fills the output buffer or uses up the page's input.
    bool stop = false;
    while (!stop && stream.avail_in > 0 && delivered < reference.length) {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      const int r = inflate(&stream, Z_NO_FLUSH);
      size_t got = out.size() - stream.avail_out;
      // Only bytes up to the reference's length are delivered; with 40 bytes left and 16384
      // inflated, 40 go to the sink.
      if (got > reference.length - delivered) got = static_cast<size_t>(reference.length - delivered);
      if (got > 0) {
        delivered += got;
        if (!sink(ByteView(out.data(), got))) stop = ended = true;
      }
      if (r == Z_STREAM_END) stop = ended = true;
      else if (r != Z_OK) stop = ended = true;
      else if (got == 0 && stream.avail_out != 0) stop = true;  // the page's input is used up
    }
    number = next;
    at = kNextLinkAt;
    type = kPageTypeZipBlob2;
  }
  inflateEnd(&stream);
  return delivered;
}

}  // namespace qm
