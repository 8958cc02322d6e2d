// Arbitrary bytes as the collation file: the loader must end, read no record
// it has not got whole, and a table written out again reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/byte_view.h"
#include "engine/collations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qm::CollationTable table;
  const size_t records = table.Parse(qm::ByteView(data, size));
  // A record is at least its five 4-byte fields.
  if (records > size / 20) __builtin_trap();
  if (table.size() > records) __builtin_trap();
  const std::vector<uint8_t> image = table.Serialize();
  qm::CollationTable again;
  if (again.Parse(qm::ByteView(image.data(), image.size())) != table.size()) __builtin_trap();
  if (again.Serialize() != image) __builtin_trap();
  // Lookups by the names the file gave.
  if (size >= 4) {
    const uint32_t number = qm::ByteView(data, size).u32le(0);
    const qm::CHARSETDEF& def = table.Lookup(number);
    // A name the file gives is found (as 0 only when a record numbered 0
    // has it too).
    if (table.Contains(number) && !def.collationName.empty() && table.FindCollation(def.collationName) == 0 &&
        !table.Contains(0))
      __builtin_trap();
    (void)table.DefaultCollationOf(def.charsetName);
  }
  return 0;
}
