// The CREATE TABLE statement of a table, rebuilt from its .frm definition.
#ifndef QUARRIMEND_SAVE_CREATE_TABLE_H_
#define QUARRIMEND_SAVE_CREATE_TABLE_H_

#include <string>

#include "engine/collations.h"
#include "engine/table_definition.h"

namespace qm {

// "CREATE TABLE IF NOT EXISTS `name` (...) ENGINE=..." without a final
// semicolon: columns with their full types, character sets and collations,
// NULL/NOT NULL, defaults, AUTO_INCREMENT, generated columns, the keys, the
// engine, row format, next AUTO_INCREMENT value and comments.
//
// The statement is meant for a session that uses backslash escapes in
// strings (no NO_BACKSLASH_ESCAPES), the time zone '+00:00' (TIMESTAMP
// defaults are written in UTC) and explicit_defaults_for_timestamp on (a
// TIMESTAMP NOT NULL column declared without a default stays so). Columns
// the server adds by itself (the hash of a long UNIQUE, system versioning)
// are left out; it adds them again. Old-format TIME, DATETIME and TIMESTAMP
// columns come back in the current format.
std::string BuildCreateTable(const TableDefinition& def, const std::string& tableName,
                             const CollationTable& collations);

}  // namespace qm

#endif  // QUARRIMEND_SAVE_CREATE_TABLE_H_
