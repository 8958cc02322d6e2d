// The texts the record list's commands hand out for rows of a page: SQL
// INSERT statements (the save layer's literals) and CSV records (RFC 4180:
// CRLF line ends, a field with a comma, quote or line break in quotes, a
// quote inside doubled). No Qt here: the commands only pass the texts on.
#ifndef QUARRIMEND_SHELL_ROW_TEXTS_H_
#define QUARRIMEND_SHELL_ROW_TEXTS_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/table_definition.h"
#include "values/value.h"

namespace qm {

// One INSERT statement per row, each on its own line and ended by ";":
// the columns the server does not compute, every value a literal that
// reads back as the same value. Values must be read in full (a kExternal
// value would be written as NULL).
std::string InsertStatements(const TableDefinition& def, const std::string& table, const std::vector<ValueRow>& rows);

// A CSV field: as it is when it needs no quotes, else quoted.
void AppendCsvField(std::string_view text, std::string* out);
// A CSV file of rows: the heading record, then per row the exact text of
// each value (as the server's SELECT returns it). NULL is an empty field
// without quotes; an empty text is "" so the two stay apart.
std::string RowsAsCsv(const std::vector<std::string>& headings, const std::vector<ValueRow>& rows);

}  // namespace qm

#endif  // QUARRIMEND_SHELL_ROW_TEXTS_H_
