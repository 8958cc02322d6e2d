// The one place where a field of an InnoDB record becomes a Value. The row
// walks hand every column's field here; today it keeps the raw bytes (the
// typed decoding of the storage engines' shared decoders plugs in here).
#ifndef QUARRIMEND_INNODB_FIELD_VALUE_H_
#define QUARRIMEND_INNODB_FIELD_VALUE_H_

#include <string>

#include "engine/byte_view.h"
#include "engine/value.h"
#include "innodb/column_desc.h"

namespace qm {

// One column's field of one record.
struct InnoField {
  ByteView bytes;  // for an external field: the local prefix and the 20-byte reference
  bool null = false;
  bool external = false;
};

// kNull for NULL, kExternal (u = the full length) for an external field,
// otherwise kBinary with the field's bytes.
Value InnoFieldToValue(const InnoColumnDesc& desc, const InnoField& field);

// An integer field (main type INT) as little-endian bytes, its sign bit
// turned back for signed columns: InnoDB stores integers big-endian with the
// sign bit inverted so that they sort as bytes. Other fields come back as
// they are.
std::string NormalizeIntegerBytes(const InnoColumnDesc& desc, ByteView bytes);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_FIELD_VALUE_H_
