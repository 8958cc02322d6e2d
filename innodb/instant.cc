/*
 * Turns the field map of an instantly altered table's metadata BLOB into the clustered index's
 * field list: ParseFieldMap reads the big-endian entries, and ApplyFieldMap keeps the physical key
 * and system fields, then adds per entry a table column or a dropped field.
 */
#include "innodb/instant.h"

namespace qm {

bool ParseFieldMap(ByteView blob, std::vector<uint16_t>* map) {
  // Cleared first, so a BLOB that fails the length check leaves the map empty.
  map->clear();
  uint32_t count = blob.u32be(0);
  if (!blob.has(4, size_t{count} * 2)) return false;
  // count is bounded by the BLOB's size (checked above).
  for (uint32_t i = 0; i < count; ++i) map->push_back(blob.u16be(4 + size_t{i} * 2));
  return true;
}

bool ApplyFieldMap(const std::vector<InnoColumnDesc>& physical, size_t firstUserField,
                   const std::vector<InnoColumnDesc>& columns, const std::vector<uint16_t>& map,
                   std::vector<InnoColumnDesc>* out) {
  if (firstUserField > physical.size()) return false;
  out->assign(physical.begin(), physical.begin() + static_cast<std::ptrdiff_t>(firstUserField));
  for (uint16_t entry : map) {
    uint16_t index = entry & kFieldMapIndex;
    // Example: entry 0xC005 is dropped, NOT NULL, index 5, so a fixed field of 4 bytes.
    if (entry & kFieldMapDropped) {
      InnoColumnDesc d;
      d.role = FieldRole::kDropped;
      d.name = "(dropped)";
      d.mainType = kMainBinary;
      // 0: variable, short; 1: variable, long; 1 + n: fixed, n bytes.
      d.length = index == 0 ? 255 : index == 1 ? 65535 : index - 1u;
      d.fixedLength = index > 1 ? index - 1u : 0;
      d.preciseType = (entry & kFieldMapNotNull) ? kPreciseNotNull : 0;
      out->push_back(d);
      continue;
    }
    // On false, out keeps the fields appended so far.
    if (index >= columns.size()) return false;
    out->push_back(columns[index]);
  }
  return true;
}

}  // namespace qm
