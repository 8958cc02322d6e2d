// The one place where a field of an InnoDB record becomes a Value. The row
// walks hand every column's field here with the column's storage; the
// bytes are brought back to the forms the shared decoders read (integers
// little-endian with their sign bit restored) and decoded by the column's
// type code.
#ifndef QUARRIMEND_INNODB_FIELD_VALUE_H_
#define QUARRIMEND_INNODB_FIELD_VALUE_H_

#include <string>

#include "engine/byte_view.h"
#include "engine/collations.h"
#include "engine/value.h"
#include "innodb/column_desc.h"

namespace qm {

// One column's field of one record.
struct InnoField {
  ByteView bytes;  // for an external field: the local prefix and the 20-byte reference
  bool null = false;
  bool external = false;
};

// The typed value of a field: kNull for NULL; kExternal (u = the full
// length, bytes = the field as stored) for an external field; otherwise the
// value of the column's type. Strings carry their stored length in u.
Value DecodeInnoField(const InnoColumnDesc& desc, const InnoField& field, const CollationTable& collations);

// An integer field (main type INT) as little-endian bytes, its sign bit
// turned back for signed columns: InnoDB stores integers big-endian with the
// sign bit inverted so that they sort as bytes. Other fields come back as
// they are.
std::string NormalizeIntegerBytes(const InnoColumnDesc& desc, ByteView bytes);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_FIELD_VALUE_H_
