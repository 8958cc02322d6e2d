// The one place where a field of an InnoDB record becomes a Value. The row
// walks hand every column's field here with the column's storage; the
// shared decoders read it in place, integers big-endian with the sign bit
// of signed columns inverted.
#ifndef QUARRIMEND_INNODB_FIELD_VALUE_H_
#define QUARRIMEND_INNODB_FIELD_VALUE_H_

#include "engine/byte_view.h"
#include "engine/collations.h"
#include "innodb/column_desc.h"
#include "values/value.h"

namespace qm {

// One column's field of one record.
struct InnoField {
  ByteView bytes;  // for an external field: the local prefix and the 20-byte reference
  bool null = false;
  bool external = false;
};

// The typed value of a field: kNull for NULL; kExternal (u = the full
// length, bytes = the field as stored) for an external field; otherwise the
// value of the column's type. Strings carry their stored length in u.
// The Into form writes over *out and reuses its memory.
void DecodeInnoFieldInto(const InnoColumnDesc& desc, const InnoField& field, const CollationTable& collations,
                         Value* out);
inline Value DecodeInnoField(const InnoColumnDesc& desc, const InnoField& field, const CollationTable& collations) {
  Value v;
  DecodeInnoFieldInto(desc, field, collations, &v);
  return v;
}

}  // namespace qm

#endif  // QUARRIMEND_INNODB_FIELD_VALUE_H_
