// The .frm reader: a base table's definition file to a TableDefinition.
#ifndef QUARRIMEND_DEFINITIONS_FRM_READER_H_
#define QUARRIMEND_DEFINITIONS_FRM_READER_H_

#include <string>

#include "engine/byte_view.h"
#include "engine/collations.h"
#include "engine/table_definition.h"

namespace qm {

// Parses the image of a .frm file and appends its columns, values and keys to
// *def, setting the other members. Returns true when the definition was read;
// on failure *error says what and where, and *def holds what was set so far
// (see the reader for which members those are).
bool ParseFrm(ByteView file, const CollationTable& collations, TableDefinition* def,
              std::string* error);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_FRM_READER_H_
