// Whether a decoded value is one the server could have written. Records
// found by their layout alone (pages no dictionary names) are accepted only
// when their values pass: bytes that merely look like a record give dates
// with month 14, text with control characters or invalid sequences, and
// the like.
#ifndef QUARRIMEND_VALUES_PLAUSIBLE_H_
#define QUARRIMEND_VALUES_PLAUSIBLE_H_

#include "values/value.h"

namespace qm {

bool PlausibleValue(const Value& v);

}  // namespace qm

#endif  // QUARRIMEND_VALUES_PLAUSIBLE_H_
