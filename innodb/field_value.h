// The one place where a field of an InnoDB record becomes a Value. The row
// walks hand every column's field here with the column's storage; the
// shared decoders read it in place, integers big-endian with the sign bit
// of signed columns inverted.
#ifndef QUARRIMEND_INNODB_FIELD_VALUE_H_
#define QUARRIMEND_INNODB_FIELD_VALUE_H_

#include "engine/byte_view.h"
#include "engine/collations.h"
#include "innodb/column_desc.h"
#include "values/field_decoder.h"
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
void DecodeInnoNullOrExternalInto(const InnoColumnDesc& desc, const InnoField& field, Value* out);
// InnoDB stores the fields of main type INT big-endian, the sign bit of a
// signed value inverted so that the bytes sort as the numbers do.
// Signedness of an integer column: the dictionary's unsigned flag (a .frm
// description sets it from the column's pack flags).
inline void DecodeInnoFieldInto(const InnoColumnDesc& desc, const InnoField& field, const CollationTable& collations,
                                Value* out) {
  if (field.null || field.external) return DecodeInnoNullOrExternalInto(desc, field, out);
  constexpr IntegerEncoding kSortableIntegers{ByteOrder::kBigEndian, true};
  DecodeFieldValueInto(desc.definition, field.bytes, !(desc.preciseType & kPreciseUnsigned), 0, collations,
                       desc.mainType == kMainInt ? kSortableIntegers : IntegerEncoding(), out);
}
inline Value DecodeInnoField(const InnoColumnDesc& desc, const InnoField& field, const CollationTable& collations) {
  Value v;
  DecodeInnoFieldInto(desc, field, collations, &v);
  return v;
}

}  // namespace qm

#endif  // QUARRIMEND_INNODB_FIELD_VALUE_H_
