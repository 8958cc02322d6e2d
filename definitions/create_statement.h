// Table definitions from CREATE TABLE statements in the form SHOW CREATE
// TABLE prints them: for a table whose .frm file is lost, the user supplies
// the statement and the rows are read through the definition it gives.
#ifndef QUARRIMEND_DEFINITIONS_CREATE_STATEMENT_H_
#define QUARRIMEND_DEFINITIONS_CREATE_STATEMENT_H_

#include <string>
#include <vector>

#include "engine/collations.h"
#include "engine/table_definition.h"

namespace qm {

struct StatementTable {
  std::string database;  // as qualified in the statement; empty when not
  std::string name;
  TableDefinition definition;
};

// Parses every CREATE TABLE statement of text (statements end with ';' or
// where the next CREATE begins; other statements are passed over) into a
// definition equal to the one the table's .frm file gives: columns with
// their type codes, lengths in bytes, collations, null flags and pack
// flags, keys, the engine, the default collation, the row format and the
// server's record layout. DEFAULT values are kept only as far as reading
// rows needs them (CURRENT_TIMESTAMP, expressions as text). False, with
// *error naming the statement and what was not understood, when a CREATE
// TABLE statement cannot be read; *tables then holds the ones before it.
bool ParseCreateStatements(const std::string& text, const CollationTable& collations,
                           std::vector<StatementTable>* tables, std::string* error);

// The table named name (case ignored; database too when both are given)
// among tables, or null.
const StatementTable* FindStatementTable(const std::vector<StatementTable>& tables, const std::string& database,
                                         const std::string& name);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_CREATE_STATEMENT_H_
