// Arbitrary bytes as a .MYI image: the header reader must end, touch nothing
// outside the image, and keep its field list within what the image holds.
#include <cstddef>
#include <cstdint>

#include "engine/byte_view.h"
#include "myisam/myi_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qm::MyiImage myi;
  bool ok = qm::ParseMyi(qm::ByteView(data, size), &myi);
  if (ok != (size > qm::kMyiHeaderSize)) __builtin_trap();
  if (myi.fields.size() * qm::kMyiFieldDefSize > size) __builtin_trap();
  return 0;
}
