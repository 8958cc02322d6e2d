#include "innodb/field_value.h"

#include "innodb/external_value.h"
#include "myisam/field_decoder.h"

namespace qm {
namespace {

// Signedness of an integer column: the dictionary's unsigned flag (a .frm
// description sets it from the column's pack flags). The field's bytes are
// normalized: integer-stored types little-endian, as in a MyISAM record.
Value DecodeByType(const InnoColumnDesc& desc, ByteView b, const CollationTable& collations) {
  return DecodeFieldValue(desc.definition, b, !(desc.preciseType & kPreciseUnsigned), 0, collations);
}

}  // namespace

Value DecodeInnoField(const InnoColumnDesc& desc, const InnoField& field, const CollationTable& collations) {
  if (field.null) {
    Value v = Value::Null(desc.definition.type);
    v.collation = desc.definition.charset;
    return v;
  }
  if (field.external) {
    Value v;
    v.kind = ValueKind::kExternal;
    v.fieldType = desc.definition.type;
    v.collation = desc.definition.charset;
    size_t local = field.bytes.size() >= kExternalReferenceSize ? field.bytes.size() - kExternalReferenceSize : 0;
    v.u = local + ReadExternalReference(field.bytes).length;
    v.bytes = std::string(field.bytes.chars());
    return v;
  }
  if (desc.mainType != kMainInt) return DecodeByType(desc, field.bytes, collations);
  std::string le = NormalizeIntegerBytes(desc, field.bytes);
  return DecodeByType(desc, ByteView(le), collations);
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
