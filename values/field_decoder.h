// The one place where the bytes of a stored field become a qm::Value, for
// the row readers of both storage engines. The callers cut the bytes out of
// their own record layouts; the rules of each family of types live in the
// headers included here, which a reader gets with this one.
#ifndef QUARRIMEND_VALUES_FIELD_DECODER_H_
#define QUARRIMEND_VALUES_FIELD_DECODER_H_

#include <cstdint>

#include "engine/byte_view.h"
#include "engine/collations.h"
#include "engine/table_definition.h"
#include "values/character.h"
#include "values/decimal.h"
#include "values/enum_set_bit.h"
#include "values/integer.h"
#include "values/sql_type.h"
#include "values/temporal.h"
#include "values/value.h"

namespace qm {

// The value of column c from its field bytes. The types stored as integers
// (the integer types, YEAR, ENUM, SET, DATE and the old temporal numbers)
// are read as `integers` says: little-endian unless told otherwise; FLOAT
// and DOUBLE as stored (little-endian); DECIMAL, TIME2, DATETIME2,
// TIMESTAMP2 and BIT big-endian; for VARCHAR, the BLOB family, JSON and
// GEOMETRY b holds the value's bytes without their length prefix. isSigned
// decides integer columns and whether an inverted sign bit is turned back;
// bitHighBits are the bits of a BIT column kept outside its field (MyISAM
// keeps them among the null flags), above the field's bits. The Into form
// writes over *out and reuses its memory.
void DecodeFieldValueInto(const COLUMNDEF& c, const ByteView& b, bool isSigned, uint64_t bitHighBits,
                          const CollationTable& collations, IntegerEncoding integers, Value* out);
inline Value DecodeFieldValue(const COLUMNDEF& c, ByteView b, bool isSigned, uint64_t bitHighBits,
                              const CollationTable& collations, IntegerEncoding integers = IntegerEncoding()) {
  Value v;
  DecodeFieldValueInto(c, b, isSigned, bitHighBits, collations, integers, &v);
  return v;
}

}  // namespace qm

#endif  // QUARRIMEND_VALUES_FIELD_DECODER_H_
