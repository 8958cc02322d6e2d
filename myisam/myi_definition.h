// A table's definition from its .MYI field definitions alone, for a MyISAM
// table whose .frm file is lost. The .MYI keeps each field's storage type
// (plain, spaces or zeros left out, VARCHAR, BLOB), its length in the
// record and its null flag: not the column names (c1, c2, ... are given),
// nor SQL types, nor character sets. The reading chosen:
//   BLOB fields: BLOB of the size their length prefix names (bytes as
//     stored; TEXT is not told apart);
//   VARCHAR fields: VARCHAR of utf8mb4 (the common case today; text of
//     other character sets shows as such bytes would in UTF-8);
//   fields whose trailing spaces may be left out (CHAR of a packed record):
//     CHAR of utf8mb4, whose trailing spaces are not part of the value;
//   fields of 1, 2, 3, 4 or 8 bytes otherwise: signed integers of that
//     width (DATE, TIME, YEAR, ENUM, SET, FLOAT and unsigned integers are
//     not told apart from them);
//   the rest: BINARY of their length.
// A field a key covers is read by the key segment's type: signed and
// unsigned integers, FLOAT, DOUBLE, and the collation of CHAR, VARCHAR and
// TEXT; the text columns no key covers take the collation most text keys
// name (utf8mb4_general_ci when none does). Unsigned TINYINT, DATE, TIME,
// DATETIME, TIMESTAMP, YEAR, ENUM, SET and DECIMAL keys compare bytes: they
// tell nothing more.
#ifndef QUARRIMEND_MYISAM_MYI_DEFINITION_H_
#define QUARRIMEND_MYISAM_MYI_DEFINITION_H_

#include <string>

#include "engine/collations.h"
#include "engine/table_definition.h"
#include "myisam/myi_format.h"

namespace qm {

// The definition the .MYI image myi describes. False, with *error saying
// why, when it holds no field definitions.
bool DefinitionFromMyi(const MyiImage& myi, const CollationTable& collations, TableDefinition* def,
                       std::string* error);

// Reads the .MYI file at path and gives its definition (as above).
bool ReadMyiDefinition(const std::string& path, const CollationTable& collations, TableDefinition* def,
                       std::string* error);

}  // namespace qm

#endif  // QUARRIMEND_MYISAM_MYI_DEFINITION_H_
