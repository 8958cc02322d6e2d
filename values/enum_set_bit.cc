/*
 * Turns the stored numbers of ENUM, SET and BIT columns into values, each keeping its number in u
 * beside any labels.
 */
#include "values/enum_set_bit.h"

namespace qm {

Value EnumValue(const COLUMNDEF& c, uint64_t number) {
  Value v;
  v.kind = ValueKind::kEnum;
  v.fieldType = c.type;
  v.u = number;
  // Number 0, or one past the member count, leaves the label empty.
  if (number >= 1 && number <= c.values.size()) v.bytes = c.values[number - 1];
  return v;
}

Value SetValue(const COLUMNDEF& c, uint64_t mask) {
  Value v;
  v.kind = ValueKind::kSet;
  v.fieldType = c.type;
  v.u = mask;
  // At most 64 members: one bit each.
  for (size_t i = 0; i < c.values.size() && i < 64; ++i) {
    if (!(mask & (uint64_t{1} << i))) continue;
    if (!v.bytes.empty()) v.bytes += ',';
    v.bytes += c.values[i];
  }
  return v;
}

Value BitValue(const COLUMNDEF& c, uint64_t bits) {
  Value v;
  v.kind = ValueKind::kBit;
  v.fieldType = c.type;
  v.width = c.length > 64 ? 64 : c.length;
  // Width 64 skips the mask, as a 64-bit shift is undefined; width 3 keeps bits & 7.
  v.u = v.width >= 64 ? bits : bits & ((uint64_t{1} << v.width) - 1);
  return v;
}

}  // namespace qm
