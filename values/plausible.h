// Whether a decoded value is one the server could have written. Records
// found by their layout alone (pages no dictionary names) are accepted only
// when their values pass: bytes that merely look like a record give dates
// with month 14, text with control characters or invalid sequences, and
// the like.
#ifndef QUARRIMEND_VALUES_PLAUSIBLE_H_
#define QUARRIMEND_VALUES_PLAUSIBLE_H_

#include "engine/collations.h"
#include "engine/table_definition.h"
#include "values/value.h"

namespace qm {

bool PlausibleValue(const Value& v);

// Whether a decoded CHAR or VARCHAR value of column c holds no more
// characters than the column was declared with (its stored length counts
// the longest characters of its character set).
bool WithinDeclaredLength(const COLUMNDEF& c, const Value& v, const CollationTable& collations);

}  // namespace qm

#endif  // QUARRIMEND_VALUES_PLAUSIBLE_H_
