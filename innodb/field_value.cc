/*
 * Turns a NULL or externally stored InnoDB field into a Value that carries its column's type and
 * collation, with an external field's full length and stored bytes.
 */
#include "innodb/field_value.h"

#include <string>

#include "innodb/external_value.h"
#include "values/field_decoder.h"

namespace qm {

void DecodeInnoNullOrExternalInto(const InnoColumnDesc& desc, const InnoField& field, Value* out) {
  out->Reset(desc.definition.type);
  out->collation = desc.definition.charset;
  if (field.null) return;
  out->kind = ValueKind::kExternal;
  // The local prefix lies before the reference, so 788 stored bytes leave 768 local. A field
  // shorter than the reference counts no prefix rather than wrapping below zero.
  size_t local = field.bytes.size() >= kExternalReferenceSize ? field.bytes.size() - kExternalReferenceSize : 0;
  out->u = local + ReadExternalReference(field.bytes).length;
  out->bytes.assign(field.bytes.chars());
}

}  // namespace qm
