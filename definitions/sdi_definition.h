// The definition of a table from its serialized dictionary information
// (SDI): the JSON document a MySQL 8 tablespace carries for each of its
// tables, in place of a .frm file.
#ifndef QUARRIMEND_DEFINITIONS_SDI_DEFINITION_H_
#define QUARRIMEND_DEFINITIONS_SDI_DEFINITION_H_

#include <string>

#include "engine/collations.h"
#include "engine/table_definition.h"

namespace qm {

// Fills *def from the table object document. Columns the storage engine
// adds (DB_ROW_ID, DB_TRX_ID, DB_ROLL_PTR, FTS_DOC_ID) and indexes hidden
// from the server are left out. False, with *error saying why, when the
// document is no table object or lists no column; *def then holds what was
// read.
bool ReadSdiDefinition(const std::string& document, const CollationTable& collations, TableDefinition* def,
                       std::string* error);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_SDI_DEFINITION_H_
