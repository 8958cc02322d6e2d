// Arbitrary bytes as compressed InnoDB pages. Byte 0 picks what the rest
// is:
// - 0: four bytes of tablespace flags (as page 0 holds them, big-endian),
//   then a PAGE_COMPRESSED page, which is inflated when the flags or its
//   type say it is compressed;
// - 1: a ROW_FORMAT=COMPRESSED index page, rebuilt as a 16 KiB page;
// - 2: a tablespace image whose pages, each taken as the first of a
//   compressed BLOB chain, are inflated through their chains.
// Each must end and touch nothing outside its input; a page that inflates
// is 16 KiB, one that does not says why; a chain gives no more than asked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/byte_view.h"
#include "innodb/page.h"
#include "innodb/page_compression.h"
#include "innodb/zip_blob.h"
#include "innodb/zip_page.h"

namespace {

void PageCompressed(qm::ByteView input) {
  if (!input.has(0, 4)) return;
  uint8_t page0[58] = {};
  for (size_t i = 0; i < 4; ++i) page0[54 + i] = input.u8(i);
  const qm::SpaceFlags flags = qm::ReadSpaceFlags(qm::ByteView(page0, sizeof page0));
  const qm::ByteView page = input.sub(4);
  if (!qm::IsPageCompressed(page, flags)) return;
  std::vector<uint8_t> out;
  std::string problem;
  if (qm::DecompressPageCompressed(page, flags, &out, &problem)) {
    if (out.size() != 16384) __builtin_trap();
  } else if (problem.empty()) {
    __builtin_trap();
  }
}

void ZipPage(qm::ByteView zip) {
  std::vector<uint8_t> page;
  std::string problem;
  if (qm::DecompressZipPage(zip, &page, &problem)) {
    if (page.size() != 16384) __builtin_trap();
  } else {
    if (problem.empty()) __builtin_trap();
    for (uint8_t b : page)
      if (b != 0) __builtin_trap();
  }
}

void ZipBlobChains(qm::ByteView image) {
  const qm::Tablespace space(image);
  for (uint32_t page = 1; page < 64 && page < space.pageCount(); ++page) {
    qm::ExternalReference reference;
    reference.page = page;
    reference.offset = 12;
    reference.length = uint64_t{1} << 20;
    uint64_t parts = 0;
    const uint64_t delivered = qm::ReadZipExternalValue(space, reference, [&parts](qm::ByteView part) {
      parts += part.size();
      return true;
    });
    if (delivered != parts || delivered > reference.length) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const qm::ByteView rest = qm::ByteView(data, size).sub(1);
  switch (data[0] % 3) {
    case 0: PageCompressed(rest); break;
    case 1: ZipPage(rest); break;
    case 2: ZipBlobChains(rest); break;
  }
  return 0;
}
