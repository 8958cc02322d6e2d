// Tables altered instantly. Adding a column writes a metadata record at the
// head of the leftmost leaf that holds the new columns' default values, and
// later records say how many fields they hold; dropping or moving a column
// also stores a field map in a BLOB referenced from that record: for each
// field after DB_ROLL_PTR, the table column it holds or the storage of a
// dropped column.
#ifndef QUARRIMEND_INNODB_INSTANT_H_
#define QUARRIMEND_INNODB_INSTANT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/byte_view.h"
#include "innodb/column_desc.h"

namespace qm {

// A field map entry.
constexpr uint16_t kFieldMapDropped = 0x8000;
constexpr uint16_t kFieldMapNotNull = 0x4000;
constexpr uint16_t kFieldMapIndex = 0x3FF;

// The value a record that predates a column gets for it.
struct InnoDefault {
  bool known = false;
  bool null = true;
  std::string bytes;
};

// The field map of a metadata BLOB: a 4-byte count, then 2 bytes per field.
// False when the BLOB is shorter than its count says.
bool ParseFieldMap(ByteView blob, std::vector<uint16_t>* map);

// The fields of the clustered index after a field map: the key and system
// fields of physical (up to firstUserField), then per map entry the column
// columns[index] or a dropped field. False when an entry names no column.
bool ApplyFieldMap(const std::vector<InnoColumnDesc>& physical, size_t firstUserField,
                   const std::vector<InnoColumnDesc>& columns, const std::vector<uint16_t>& map,
                   std::vector<InnoColumnDesc>* out);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_INSTANT_H_
