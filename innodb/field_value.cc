#include "innodb/field_value.h"

#include <string>

#include "innodb/external_value.h"
#include "values/field_decoder.h"

namespace qm {
namespace {

// InnoDB stores the fields of main type INT big-endian, the sign bit of a
// signed value inverted so that the bytes sort as the numbers do.
constexpr IntegerEncoding kSortableIntegers{ByteOrder::kBigEndian, true};

}  // namespace

// Signedness of an integer column: the dictionary's unsigned flag (a .frm
// description sets it from the column's pack flags).
void DecodeInnoFieldInto(const InnoColumnDesc& desc, const InnoField& field, const CollationTable& collations,
                         Value* out) {
  if (field.null || field.external) {
    out->Reset(desc.definition.type);
    out->collation = desc.definition.charset;
    if (field.null) return;
    out->kind = ValueKind::kExternal;
    size_t local = field.bytes.size() >= kExternalReferenceSize ? field.bytes.size() - kExternalReferenceSize : 0;
    out->u = local + ReadExternalReference(field.bytes).length;
    out->bytes.assign(field.bytes.chars());
    return;
  }
  IntegerEncoding integers = desc.mainType == kMainInt ? kSortableIntegers : IntegerEncoding();
  DecodeFieldValueInto(desc.definition, field.bytes, !(desc.preciseType & kPreciseUnsigned), 0, collations,
                       integers, out);
}

}  // namespace qm
