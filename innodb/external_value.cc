#include "innodb/external_value.h"

#include "innodb/zip_blob.h"

#include <unordered_set>
#include <vector>

#include "innodb/lob.h"
#include "innodb/zlob.h"

namespace qm {
namespace {

constexpr size_t kPartHeaderSize = 8;
constexpr size_t kPageTrailerSize = 8;
constexpr uint32_t kLaterPartOffset = 38;

}  // namespace

ExternalReference ReadExternalReference(ByteView field) {
  ExternalReference r;
  if (field.size() < kExternalReferenceSize) return r;
  ByteView ref = field.sub(field.size() - kExternalReferenceSize);
  r.spaceId = ref.u32be(0);
  r.page = ref.u32be(4);
  r.offset = ref.u32be(8);
  // The high half carries the owner and inherited flags; values are below 4 GiB.
  r.length = ref.u32be(16);
  return r;
}

uint64_t ReadExternalValue(const Tablespace& space, const ExternalReference& reference,
                           const ExternalSink& sink) {
  std::vector<uint8_t> buffer;
  if (space.flags().zip) {
    // MySQL 8 writes the compressed LOB format (a first page with index
    // entries, one zlib stream each) instead of the chain of one stream.
    if (space.ReadStoredPage(reference.page, &buffer) &&
        ReadFilHeader(ByteView(buffer)).pageType == kPageTypeZlobFirst)
      return ReadZlobValue(space, reference.page, reference.length, sink);
    return ReadZipExternalValue(space, reference, sink);
  }
  // MySQL 8 writes the LOB format (a first page with index entries) instead
  // of the chain.
  if (space.ReadPage(reference.page, &buffer) && ReadFilHeader(ByteView(buffer)).pageType == kPageTypeLobFirst)
    return ReadLobValue(space, reference.page, reference.length, sink);
  std::unordered_set<uint32_t> visited;
  uint64_t delivered = 0;
  uint32_t page = reference.page;
  size_t offset = reference.offset;
  // The visited set ends a chain that returns to a page; each turn reads a
  // new page of the file.
  while (delivered < reference.length && page != kFilNull && page != 0 && space.HasPage(page) &&
         visited.insert(page).second) {
    space.ReadPage(page, &buffer);
    ByteView view(buffer);
    const size_t data_end = kInnoPageSize - kPageTrailerSize;
    if (offset + kPartHeaderSize > data_end) break;
    uint64_t part = view.u32be(offset);
    uint32_t next = view.u32be(offset + 4);
    size_t start = offset + kPartHeaderSize;
    part = std::min<uint64_t>({part, data_end - start, reference.length - delivered});
    if (part > 0) {
      delivered += part;
      if (!sink(view.sub(start, static_cast<size_t>(part)))) break;
    }
    page = next;
    offset = kLaterPartOffset;
  }
  return delivered;
}

}  // namespace qm
