#include "innodb/field_value.h"

#include <string>

#include "innodb/external_value.h"
#include "values/field_decoder.h"

namespace qm {
namespace {

// InnoDB stores the fields of main type INT big-endian, the sign bit of a
// signed value inverted so that the bytes sort as the numbers do.
constexpr IntegerEncoding kSortableIntegers{ByteOrder::kBigEndian, true};

// Signedness of an integer column: the dictionary's unsigned flag (a .frm
// description sets it from the column's pack flags).
Value DecodeByType(const InnoColumnDesc& desc, ByteView b, const CollationTable& collations) {
  IntegerEncoding integers = desc.mainType == kMainInt ? kSortableIntegers : IntegerEncoding();
  return DecodeFieldValue(desc.definition, b, !(desc.preciseType & kPreciseUnsigned), 0, collations, integers);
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
  return DecodeByType(desc, field.bytes, collations);
}

}  // namespace qm
