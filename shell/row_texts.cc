/*
 * Builds the export texts for a page of rows: INSERT statements sharing one prefix, and CSV with a
 * heading record followed by one record per row.
 */
#include "shell/row_texts.h"

#include "save/export.h"
#include "save/sql_text.h"
#include "values/value_text.h"

namespace qm {

std::string InsertStatements(const TableDefinition& def, const std::string& table, const std::vector<ValueRow>& rows) {
  const std::vector<size_t> columns = InsertedColumns(def, true);
  // The prefix is built once and repeated for every row.
  const std::string prefix = InsertPrefix(def, table, columns);
  std::string text;
  for (const ValueRow& row : rows) {
    text += prefix;
    AppendSqlTuple(row, columns, &text);
    text += ";\n";
  }
  return text;
}

void AppendCsvField(std::string_view text, std::string* out) {
  // A field with no comma, quote, CR or LF is written bare; otherwise it is quoted, so a"b becomes
  // "a""b".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out->append(text);
    return;
  }
  out->push_back('"');
  for (char c : text) {
    if (c == '"') out->push_back('"');
    out->push_back(c);
  }
  out->push_back('"');
}

std::string RowsAsCsv(const std::vector<std::string>& headings, const std::vector<ValueRow>& rows) {
  std::string text;
  for (size_t k = 0; k < headings.size(); ++k) {
    if (k) text += ',';
    AppendCsvField(headings[k], &text);
  }
  text += "\r\n";
  std::string exact;
  for (const ValueRow& row : rows) {
    for (size_t k = 0; k < headings.size(); ++k) {
      if (k) text += ',';
      // Missing trailing cells and NULL leave the field empty after its comma.
      if (k >= row.size() || row[k].IsNull()) continue;
      exact.clear();
      AppendExactText(row[k], &exact);
      if (exact.empty()) {
        text += "\"\"";
      } else {
        AppendCsvField(exact, &text);
      }
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace qm
