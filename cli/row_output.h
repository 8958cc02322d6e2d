// The output formats of `quarrimend-cli rows`: an aligned text table, the
// tab-separated form of `mariadb --batch`, and a JSON array of objects.
//
// Rows are written as they come, so any number of rows passes in bounded
// memory:
//   - tsv: a heading line, then one line per row. Columns are separated by a
//     tab; inside values a backslash, tab, newline and NUL are written as
//     \\, \t, \n and \0. NULL is written NULL. The heading line is written as
//     it is, as the client does.
//   - json: "[", one object {"heading": "text", ...} per row (NULL as null,
//     every other value as a JSON string), "]". Objects are written as the
//     rows arrive.
//   - table: the client's table of +---+ borders, with widths counted in
//     terminal cells (a character each, two for an East Asian wide one) and
//     numbers right-aligned. Widths can only be
//     known once the rows are: the writer keeps up to kTableSegmentRows rows
//     and then writes them as one complete table (borders, headings, rows),
//     so a listing of one page is a single table and a longer one is a run
//     of tables of kTableSegmentRows rows each. Inside the table a NUL, tab,
//     newline and carriage return are shown as \0, \t, \n and \r so that
//     every row stays on its line.
// Cells are the values' exact texts (the server's SELECT forms) or their
// preview texts. A row gives one cell per heading: missing values are empty
// cells and values beyond the headings are not written.
#ifndef QUARRIMEND_CLI_ROW_OUTPUT_H_
#define QUARRIMEND_CLI_ROW_OUTPUT_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "values/value.h"

namespace qm {

enum class RowFormat { kTable, kTsv, kJson };

// "table", "tsv" or "json"; false for anything else.
bool ParseRowFormat(std::string_view text, RowFormat* format);

class RowWriter {
 public:
  // Rows of one table segment (and the size of a batch of the row readers).
  static constexpr size_t kTableSegmentRows = 1000;

  // exact: cells are ExactText, else PreviewText(value, saveMode).
  RowWriter(RowFormat format, bool exact, bool saveMode, std::ostream& out);

  void Begin(const std::vector<std::string>& headings);
  void Row(const ValueRow& row);
  // Writes what is kept back and closes the output (the JSON bracket).
  void End();

  // The tsv format: the line of a row, appended to out. It reads nothing
  // the writer changes after Begin, so other threads may call it.
  void AppendTsvLine(const ValueRow& row, std::string* out) const;
  // The tsv format: lines of `rows` rows made by AppendTsvLine, written as
  // Row would have written them.
  void TsvLines(std::string_view lines, size_t rows);

 private:
  struct Cell {
    std::string text;
    bool null = false;
    bool number = false;
  };
  std::vector<Cell> Cells(const ValueRow& row) const;
  void WriteTsvRow(const ValueRow& row);
  void WriteIfLarge();
  void WriteJsonRow(const std::vector<Cell>& cells);
  void FlushTable();

  RowFormat format_;
  bool exact_;
  bool saveMode_;
  std::ostream& out_;
  std::vector<std::string> headings_;
  size_t rowsWritten_ = 0;
  std::vector<std::vector<Cell>> pending_;  // table rows not yet written
  bool tableWritten_ = false;
  std::string buffer_;  // tsv lines not yet written, up to about kBufferBytes
  static constexpr size_t kBufferBytes = size_t{1} << 20;
};

}  // namespace qm

#endif  // QUARRIMEND_CLI_ROW_OUTPUT_H_
