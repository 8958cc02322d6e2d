/*
 * Builds 16 KiB page images in memory, writing every multi-byte field big-endian through `PutBe`.
 * The constructor writes the FIL and page headers and the infimum and supremum records for the
 * compact or redundant format. `AddCompact` and `AddRedundant` lay each record at the first free
 * byte `heap_` and give it the next heap number, counting up from 2. Each then calls `Chain`,
 * which links the new record in front of the supremum, so records are listed in the order they
 * were added. `BlobPage` and `Tablespace` build a BLOB page and a file image without a
 * `PageImage`.
 */
#include "tests/innodb/page_image.h"

#include <cstring>

namespace qm {
namespace testing_util {

// Writes the low `width` bytes of `value`, most significant first: 0x8002 at width 2 gives 0x80,
// 0x02. `at + width` must lie within the vector.
void PutBe(std::vector<uint8_t>* page, size_t at, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) (*page)[at + i] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

// Both neighbour links (8 and 12, the fields that `SetPrevious` and `SetNext` rewrite) start as
// 0xFFFFFFFF. The word at 42 holds 2, with the top bit set only for compact pages, and the level
// sits at 64.
PageImage::PageImage(uint32_t number, bool compact, uint16_t level, uint16_t type)
    : page_(16384, 0), compact_(compact) {
  PutBe(&page_, 4, number, 4);
  PutBe(&page_, 8, 0xFFFFFFFF, 4);
  PutBe(&page_, 12, 0xFFFFFFFF, 4);
  PutBe(&page_, 24, type, 2);
  PutBe(&page_, 42, compact ? 0x8002 : 2, 2);
  PutBe(&page_, 64, level, 2);
  if (compact) {
    // infimum: header 94..98, origin 99; supremum: header 107..111, origin 112.
    page_[96] = 2;  // status infimum
    std::memcpy(&page_[99], "infimum", 8);
    page_[109] = 3;  // status supremum
    std::memcpy(&page_[112], "supremum", 8);
    // The new record's link field lies at origin - 2, so the first record's header begins just
    // above 120.
    last_ = 99;
    heap_ = 120;
    // Compact links are relative: 112 - 99 = 13 leads the infimum to the supremum.
    PutBe(&page_, 97, 112 - 99, 2);
  } else {
    // infimum: 6 extra bytes and 1 offset byte at 94..100, origin 101;
    // supremum: 109..115, origin 116, 9 bytes.
    page_[94] = 8;
    std::memcpy(&page_[101], "infimum", 8);
    page_[109] = 9;
    std::memcpy(&page_[116], "supremum", 9);
    last_ = 101;
    heap_ = 125;
    // Redundant links are absolute, and 116 + 9 gives the first free byte 125.
    PutBe(&page_, 99, 116, 2);
  }
}

void PageImage::SetNext(uint32_t next) { PutBe(&page_, 12, next, 4); }
void PageImage::SetPrevious(uint32_t previous) { PutBe(&page_, 8, previous, 4); }
void PageImage::SetIndexId(uint64_t id) { PutBe(&page_, 66, id, 8); }

// In compact form the stored value is target - origin, wrapped to 16 bits, so a link backwards
// stores a large number. In redundant form the target is stored as it is.
void PageImage::Link(uint16_t origin, uint16_t target) {
  if (compact_)
    PutBe(&page_, origin - 2u, static_cast<uint16_t>(target - origin), 2);
  else
    PutBe(&page_, origin - 2u, target, 2);
}

// The new record points at the supremum and the former last record points at the new one. The
// order matters only because `last_` must still name the former last record when it is relinked.
void PageImage::Chain(uint16_t origin) {
  Link(origin, compact_ ? 112 : 116);
  Link(last_, origin);
  last_ = origin;
}

uint16_t PageImage::AddCompact(const std::vector<uint8_t>& extraDownwards, uint8_t info, uint8_t status,
                               const std::string& data) {
  // On a fresh compact page with two extra bytes: origin = 120 + 2 + 5 = 127. The extra bytes go
  // to 121 and 120, the info byte to 122, heap number and status to 123..124, and the next link to
  // 125..126.
  size_t origin = heap_ + extraDownwards.size() + 5;
  for (size_t i = 0; i < extraDownwards.size(); ++i) page_[origin - 6 - i] = extraDownwards[i];
  page_[origin - 5] = info;
  // The heap number shifted left 3, ORed with the 3-bit status: the first record gets 2 << 3 = 16.
  PutBe(&page_, origin - 4, static_cast<uint16_t>(heapNo_++ << 3 | status), 2);
  std::memcpy(&page_[origin], data.data(), data.size());
  heap_ = origin + data.size();
  Chain(static_cast<uint16_t>(origin));
  return static_cast<uint16_t>(origin);
}

uint16_t PageImage::AddRedundant(const std::vector<std::string>& fields, uint8_t info,
                                 const std::vector<bool>& nulls) {
  size_t total = 0;
  for (const std::string& f : fields) total += f.size();
  // One-byte ends hold values below 128, because their top bit is the NULL flag.
  bool one_byte = total < 128;
  size_t width = one_byte ? 1 : 2;
  // The end offsets, then 6 header bytes: info at origin - 6, 3 bytes of bits, and a 2-byte next
  // link.
  size_t origin = heap_ + fields.size() * width + 6;
  size_t end = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    end += fields[i].size();
    bool is_null = i < nulls.size() && nulls[i];
    // The ends are cumulative and stored downwards from origin - 7. For "ab", "", "cdef" at origin
    // 134 (125 + 3 + 6), the ends 2, 2 and 6 go to 127, 126 and 125.
    size_t at = origin - 6 - (i + 1) * width;
    if (one_byte)
      page_[at] = static_cast<uint8_t>(end | (is_null ? 0x80 : 0));
    else
      PutBe(&page_, at, end | (is_null ? 0x8000 : 0), 2);
  }
  page_[origin - 6] = info;
  // The heap number sits above bit 11, the field count at bits 1..10, and bit 0 marks one-byte
  // ends. The example above gives 2 << 11 | 3 << 1 | 1 = 4103.
  uint32_t bits = static_cast<uint32_t>(heapNo_++) << 11 | static_cast<uint32_t>(fields.size()) << 1 | (one_byte ? 1 : 0);
  PutBe(&page_, origin - 5, bits, 3);
  size_t at = origin;
  for (const std::string& f : fields) {
    std::memcpy(&page_[at], f.data(), f.size());
    at += f.size();
  }
  heap_ = at;
  Chain(static_cast<uint16_t>(origin));
  return static_cast<uint16_t>(origin);
}

// Page type 10 at 24, then the part's length at `offset` and its next page at `offset + 4`. The
// bytes follow from `offset + 8`, cut at the page end.
std::vector<uint8_t> BlobPage(uint32_t number, size_t offset, uint32_t partLength, uint32_t next,
                              const std::string& bytes) {
  std::vector<uint8_t> page(16384, 0);
  PutBe(&page, 4, number, 4);
  PutBe(&page, 24, 10, 2);
  PutBe(&page, offset, partLength, 4);
  PutBe(&page, offset + 4, next, 4);
  std::memcpy(&page[offset + 8], bytes.data(), std::min(bytes.size(), page.size() - offset - 8));
  return page;
}

// Pages are concatenated in order, so page n starts at n times its size only when every page has
// the same size.
std::string Tablespace(const std::vector<std::vector<uint8_t>>& pages) {
  std::string out;
  for (const std::vector<uint8_t>& p : pages) out.append(p.begin(), p.end());
  return out;
}

}  // namespace testing_util
}  // namespace qm
