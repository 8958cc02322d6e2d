// ENUM, SET and BIT values from their stored numbers: an ENUM member number,
// a SET member mask, the bits of a BIT column. The stored sizes are rules of
// values/sql_type.h.
#ifndef QUARRIMEND_VALUES_ENUM_SET_BIT_H_
#define QUARRIMEND_VALUES_ENUM_SET_BIT_H_

#include <cstdint>

#include "engine/table_definition.h"
#include "values/value.h"

namespace qm {

// Member number (1 = the first member, 0 = the empty member) to its label.
Value EnumValue(const COLUMNDEF& c, uint64_t number);
// The labels of the members whose bits the mask sets, joined by ",".
Value SetValue(const COLUMNDEF& c, uint64_t mask);
// The low c.length bits (at most 64).
Value BitValue(const COLUMNDEF& c, uint64_t bits);

}  // namespace qm

#endif  // QUARRIMEND_VALUES_ENUM_SET_BIT_H_
