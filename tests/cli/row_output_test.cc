#include "cli/row_output.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qm {
namespace {

Value Int(int64_t i) {
  Value v;
  v.kind = ValueKind::kSigned;
  v.fieldType = 3;
  v.i = i;
  return v;
}

Value Text(const std::string& s, uint32_t type = 253) {
  Value v;
  v.kind = ValueKind::kString;
  v.fieldType = type;
  v.collation = 45;
  v.bytes = s;
  v.u = s.size();
  return v;
}

Value Real(double d) {
  Value v;
  v.kind = ValueKind::kDouble;
  v.fieldType = 5;
  v.d = d;
  return v;
}

Value Binary(const std::string& s) {
  Value v;
  v.kind = ValueKind::kBinary;
  v.fieldType = 254;
  v.collation = 63;
  v.bytes = s;
  v.u = s.size();
  return v;
}

std::string Write(RowFormat format, bool exact, const std::vector<std::string>& headings,
                  const std::vector<ValueRow>& rows, bool saveMode = false) {
  std::ostringstream out;
  RowWriter writer(format, exact, saveMode, out);
  writer.Begin(headings);
  for (const ValueRow& row : rows) writer.Row(row);
  writer.End();
  return out.str();
}

TEST(RowFormat, Parse) {
  struct Case {
    const char* text;
    bool ok;
    RowFormat format;
  } cases[] = {
      {"table", true, RowFormat::kTable}, {"tsv", true, RowFormat::kTsv},
      {"json", true, RowFormat::kJson},   {"TSV", false, RowFormat::kTable},
      {"", false, RowFormat::kTable},     {"csv", false, RowFormat::kTable},
  };
  for (const Case& c : cases) {
    RowFormat format = RowFormat::kTable;
    EXPECT_EQ(ParseRowFormat(c.text, &format), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(format, c.format) << c.text;
    }
  }
}

// The batch form of the client: escapes inside values, NULL, heading line.
TEST(RowWriterTsv, EscapesAndNull) {
  std::vector<ValueRow> rows = {
      {Int(1), Text("a\\b\tc\nd"), Value::Null(253)},
      {Int(-2), Text(std::string("x\0y\rz", 5)), Text("NULL")},
      {Int(3), Text(""), Binary("\x01\xFF")},
  };
  EXPECT_EQ(Write(RowFormat::kTsv, true, {"id", "note", "extra"}, rows),
            "id\tnote\textra\n"
            "1\ta\\\\b\\tc\\nd\tNULL\n"
            "-2\tx\\0y\rz\tNULL\n"
            "3\t\t0x01FF\n");
  // Preview cells: "%f" reals, and the preview's own "NULL".
  EXPECT_EQ(Write(RowFormat::kTsv, false, {"d", "n"}, {{Real(1.5), Value::Null(5)}}),
            "d\tn\n1.500000\tNULL\n");
  // No rows: the heading line alone.
  EXPECT_EQ(Write(RowFormat::kTsv, true, {"a", "b"}, {}), "a\tb\n");
}

// A row gives one cell per heading.
TEST(RowWriterTsv, RowLengthFollowsTheHeadings) {
  EXPECT_EQ(Write(RowFormat::kTsv, true, {"a", "b", "c"}, {{Int(1)}, {Int(1), Int(2), Int(3), Int(4)}}),
            "a\tb\tc\n1\t\t\n1\t2\t3\n");
}

TEST(RowWriterJson, ObjectsNullAndEscapes) {
  std::vector<ValueRow> rows = {
      {Int(1), Text("say \"hi\"\\"), Value::Null(253)},
      {Int(2), Text(std::string("\x01\t\n\x7F\0", 5)), Text("gr\xC3\xBCn \xF0\x9F\x98\x80")},
  };
  EXPECT_EQ(Write(RowFormat::kJson, true, {"id", "t", "u"}, rows),
            "[\n"
            "{\"id\": \"1\", \"t\": \"say \\\"hi\\\"\\\\\", \"u\": null},\n"
            "{\"id\": \"2\", \"t\": \"\\u0001\\t\\n\x7F\\u0000\", \"u\": \"gr\xC3\xBCn \xF0\x9F\x98\x80\"}\n"
            "]\n");
  EXPECT_EQ(Write(RowFormat::kJson, true, {"a"}, {}), "[]\n");
  // Bytes that are no UTF-8 still give valid JSON; headings are escaped too.
  EXPECT_EQ(Write(RowFormat::kJson, true, {"a\"b"}, {{Text("x\xE9y\xC3")}}),
            "[\n{\"a\\\"b\": \"x\xEF\xBF\xBDy\xEF\xBF\xBD\"}\n]\n");
  // NULL is null in the preview as well.
  EXPECT_EQ(Write(RowFormat::kJson, false, {"n"}, {{Value::Null(3)}}), "[\n{\"n\": null}\n]\n");
}

// Objects are written as the rows come, before End.
TEST(RowWriterJson, Streams) {
  std::ostringstream out;
  RowWriter writer(RowFormat::kJson, true, false, out);
  writer.Begin({"a"});
  writer.Row({Int(7)});
  EXPECT_EQ(out.str(), "[\n{\"a\": \"7\"}");
  writer.End();
  EXPECT_EQ(out.str(), "[\n{\"a\": \"7\"}\n]\n");
}

TEST(RowWriterTable, AlignsByTerminalCells) {
  std::vector<ValueRow> rows = {
      {Int(1), Text("gr\xC3\xBCn"), Value::Null(3)},
      {Int(100), Text("\xE6\x97\xA5"), Int(-5)},
      {Int(7), Text("a\tb\nc"), Real(2.5)},
  };
  EXPECT_EQ(Write(RowFormat::kTable, true, {"id", "name", "n"}, rows),
            "+-----+---------+------+\n"
            "| id  | name    | n    |\n"
            "+-----+---------+------+\n"
            "|   1 | gr\xC3\xBCn    | NULL |\n"
            "| 100 | \xE6\x97\xA5      |   -5 |\n"  // a wide character takes two cells
            "|   7 | a\\tb\\nc |  2.5 |\n"
            "+-----+---------+------+\n");
  EXPECT_EQ(Write(RowFormat::kTable, true, {"only"}, {}),
            "+------+\n"
            "| only |\n"
            "+------+\n");
}

// A table segment holds at most kTableSegmentRows rows: the rows before it
// are written by then, and every segment is a whole table of its own widths.
TEST(RowWriterTable, WritesSegmentsOfBoundedSize) {
  std::ostringstream out;
  RowWriter writer(RowFormat::kTable, true, false, out);
  writer.Begin({"v"});
  for (size_t k = 0; k + 1 < RowWriter::kTableSegmentRows; ++k) writer.Row({Text("x")});
  EXPECT_EQ(out.str(), "");
  writer.Row({Text("x")});
  const std::string segment = "+---+\n| v |\n+---+\n";
  std::string first = segment;
  for (size_t k = 0; k < RowWriter::kTableSegmentRows; ++k) first += "| x |\n";
  first += "+---+\n";
  EXPECT_EQ(out.str(), first);
  writer.Row({Text("longer")});
  writer.End();
  EXPECT_EQ(out.str(), first +
                           "+--------+\n"
                           "| v      |\n"
                           "+--------+\n"
                           "| longer |\n"
                           "+--------+\n");
}

// Preview or exact cells, and the save mode's full values.
TEST(RowWriter, CellTexts) {
  std::string b100(100, '\x01');
  std::string hex = "0x";
  for (int k = 0; k < 100; ++k) hex += "01";
  struct Case {
    bool exact, save;
    std::string text;
  } cases[] = {
      {false, false, "v\n0x<Binarydata>\n"},
      {false, true, "v\n" + hex + "\n"},
      {true, false, "v\n" + hex + "\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Write(RowFormat::kTsv, c.exact, {"v"}, {{Binary(b100)}}, c.save), c.text);
}

}  // namespace
}  // namespace qm
