#include "innodb/field_value.h"

#include "innodb/external_value.h"

namespace qm {

Value InnoFieldToValue(const InnoColumnDesc& desc, const InnoField& field) {
  Value v;
  v.fieldType = desc.definition.type;
  v.collation = desc.definition.charset;
  if (field.null) return v;
  if (field.external) {
    v.kind = ValueKind::kExternal;
    v.u = field.bytes.size() - kExternalReferenceSize + ReadExternalReference(field.bytes).length;
    v.bytes = std::string(field.bytes.chars());
    return v;
  }
  v.kind = ValueKind::kBinary;
  v.bytes = std::string(field.bytes.chars());
  return v;
}

std::string NormalizeIntegerBytes(const InnoColumnDesc& desc, ByteView bytes) {
  std::string out(bytes.chars());
  if (desc.mainType != kMainInt || out.empty()) return out;
  std::string reversed(out.rbegin(), out.rend());
  if (!(desc.preciseType & kPreciseUnsigned))
    reversed.back() = static_cast<char>(static_cast<uint8_t>(reversed.back()) ^ 0x80);
  return reversed;
}

}  // namespace qm
