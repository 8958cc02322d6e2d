// The SQL type text of a column for the structure listing.
#include "definitions/sql_type_name.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Builds the collation table for the cases. Ids 8, 33, 45 and 63 are used as column or table
// charsets below. The second field is the bytes per character: 150 bytes in id 33 give
// VARCHAR(50), so that width is 3.
CollationTable Collations() {
  CollationTable t;
  t.Add(8, {1, 1, "latin1_swedish_ci", "latin1"});
  t.Add(33, {1, 3, "utf8mb3_general_ci", "utf8mb3"});
  t.Add(45, {1, 4, "utf8mb4_general_ci", "utf8mb4"});
  t.Add(63, {1, 1, "binary", "binary"});
  // Id 64 has a zero width, so its case in CharacterLengths expects VARCHAR(150): the length is
  // left undivided rather than divided by zero.
  t.Add(64, {1, 0, "broken", "broken"});  // a record without a width
  return t;
}

// One expected type text per case. The last four fields have defaults, so most cases list only the
// first six. Each loop copies over only the fields its test reads.
struct Case {
  const char* what;
  uint32_t type;
  uint32_t length;
  uint32_t charset;
  uint32_t tableCharset;
  const char* expected;
  uint32_t precision = 0;
  uint32_t decimals = 0;
  int32_t geometryKind = 0;
  const char* valueListText = "";
};

// Integer display widths and temporal fractional digits never show. FLOAT and DOUBLE get
// (precision,decimals) only when decimals is non-zero. TEXT and BLOB types differ only by charset
// 63. Type codes 6, 20 and 244 all give "UNKNOWN DATATYPE".
TEST(SqlTypeName, ByTypeCode) {
  const Case cases[] = {
      {"DECIMAL", kTypeNewDecimal, 12, 0, 8, "DECIMAL(10,2)", 10, 2},
      {"old DECIMAL", kTypeDecimalOld, 12, 0, 8, "DECIMAL(10,0)", 10, 0},
      {"TINYINT", kTypeTiny, 4, 0, 8, "TINYINT"},
      {"SMALLINT", kTypeShort, 6, 0, 8, "SMALLINT"},
      {"INT", kTypeLong, 11, 0, 8, "INT"},
      {"MEDIUMINT", kTypeInt24, 9, 0, 8, "MEDIUMINT"},
      {"BIGINT", kTypeLongLong, 20, 0, 8, "BIGINT"},
      {"FLOAT without scale", kTypeFloat, 12, 0, 8, "FLOAT"},
      {"FLOAT(7,3)", kTypeFloat, 7, 0, 8, "FLOAT(7,3)", 7, 3},
      {"DOUBLE without scale", kTypeDouble, 22, 0, 8, "DOUBLE"},
      {"DOUBLE(12,4)", kTypeDouble, 12, 0, 8, "DOUBLE(12,4)", 12, 4},
      {"TIMESTAMP old", kTypeTimestamp, 19, 0, 8, "TIMESTAMP"},
      {"TIMESTAMP(6)", kTypeTimestamp2, 26, 0, 8, "TIMESTAMP"},
      {"DATE old", kTypeDate, 10, 0, 8, "DATE"},
      {"DATE", kTypeNewDate, 10, 0, 8, "DATE"},
      {"TIME old", kTypeTime, 10, 0, 8, "TIME"},
      {"TIME(3)", kTypeTime2, 14, 0, 8, "TIME"},
      {"DATETIME old", kTypeDatetime, 19, 0, 8, "DATETIME"},
      {"DATETIME(6)", kTypeDatetime2, 26, 0, 8, "DATETIME"},
      {"YEAR", kTypeYear, 4, 0, 8, "YEAR"},
      {"BIT(10)", kTypeBit, 10, 0, 8, "BIT(10)"},
      {"JSON", kTypeJson, 4, 0, 8, "JSON"},
      {"TINYTEXT", kTypeTinyBlob, 255, 8, 8, "TINYTEXT"},
      {"TINYBLOB", kTypeTinyBlob, 255, 63, 8, "TINYBLOB"},
      {"MEDIUMTEXT", kTypeMediumBlob, 0, 45, 8, "MEDIUMTEXT"},
      {"MEDIUMBLOB", kTypeMediumBlob, 0, 63, 8, "MEDIUMBLOB"},
      {"LONGTEXT", kTypeLongBlob, 0, 8, 8, "LONGTEXT"},
      {"LONGBLOB", kTypeLongBlob, 0, 63, 8, "LONGBLOB"},
      {"TEXT", kTypeBlob, 0, 8, 8, "TEXT"},
      {"BLOB", kTypeBlob, 0, 63, 8, "BLOB"},
      {"unknown 6", kTypeNull, 0, 0, 8, "UNKNOWN DATATYPE"},
      {"unknown 20", 20, 0, 0, 8, "UNKNOWN DATATYPE"},
      {"unknown 244", 244, 0, 0, 8, "UNKNOWN DATATYPE"},
  };
  // Only type, length, charset, precision and decimals are set. Every other field stays as a
  // default-constructed COLUMNDEF has it.
  for (const Case& c : cases) {
    COLUMNDEF col;
    col.type = c.type;
    col.length = c.length;
    col.charset = c.charset;
    col.precision = c.precision;
    col.decimals = c.decimals;
    // Collations() is rebuilt for every case, so no case can see another's table.
    EXPECT_EQ(GetSqlTypeName(col, c.tableCharset, Collations()), c.expected) << c.what;
  }
}

// Character lengths are stored in bytes: divided by the column collation's
// maximum bytes per character when the table has a collation.
TEST(SqlTypeName, CharacterLengths) {
  // Worked numbers: 150 bytes in id 33 (width 3) give 50. 10 bytes in id 45 (width 4) give 2,
  // rounded down. A table charset of 0, an unknown id 99 or the zero-width id 64 leave the bytes
  // undivided. CHAR with column id 45 and table id 8 gives 40/4 = 10, so the column's collation
  // decides.
  const Case cases[] = {
      {"VARCHAR(50) utf8", kTypeVarchar, 150, 33, 33, "VARCHAR(50)"},
      {"VARCHAR table without collation", kTypeVarchar, 150, 33, 0, "VARCHAR(150)"},
      {"VARCHAR unknown collation", kTypeVarchar, 150, 99, 33, "VARCHAR(150)"},
      {"VARCHAR collation of width 0", kTypeVarchar, 150, 64, 33, "VARCHAR(150)"},
      {"VARCHAR length 0", kTypeVarchar, 0, 45, 8, "VARCHAR(0)"},
      {"VARCHAR rounds down", kTypeVarchar, 10, 45, 8, "VARCHAR(2)"},
      {"VARBINARY", kTypeVarchar, 300, 63, 8, "VARBINARY(300)"},
      {"VARBINARY, table without collation", kTypeVarchar, 300, 63, 0, "VARBINARY(300)"},
      {"CHAR uses the column's collation", kTypeString, 40, 45, 8, "CHAR(10)"},
      {"CHAR latin1", kTypeString, 10, 8, 45, "CHAR(10)"},
      {"BINARY(16)", kTypeString, 16, 63, 45, "BINARY(16)"},
      {"VAR_STRING", kTypeVarString, 30, 33, 8, "CHAR(10)"},
      {"VAR_STRING binary", kTypeVarString, 30, 63, 8, "BINARY(30)"},
  };
  // precision and decimals stay at their defaults here; only the length and the two charsets
  // matter.
  for (const Case& c : cases) {
    COLUMNDEF col;
    col.type = c.type;
    col.length = c.length;
    col.charset = c.charset;
    EXPECT_EQ(GetSqlTypeName(col, c.tableCharset, Collations()), c.expected) << c.what;
  }
}

// Gives the binary collation a width of 4 on purpose. BINARY(16) must still come out, so charset
// 63 is never divided, whatever width its record holds.
TEST(SqlTypeName, BinaryLengthIsNeverDivided) {
  CollationTable odd;
  odd.Add(63, {1, 4, "binary", "binary"});
  COLUMNDEF col;
  col.type = kTypeString;
  col.length = 16;
  col.charset = 63;
  EXPECT_EQ(GetSqlTypeName(col, 8, odd), "BINARY(16)");
}

// ENUM and SET print valueListText inside the parentheses as given. An empty list gives the bare
// name. Geometry kinds 1 to 7 name the subtypes, while kinds 0 and 8 both fall back to GEOMETRY.
TEST(SqlTypeName, EnumSetAndGeometry) {
  const Case cases[] = {
      {"ENUM", kTypeEnum, 1, 45, 8, "ENUM('a','it's')", 0, 0, 0, "'a','it's'"},
      {"ENUM all empty", kTypeEnum, 1, 45, 8, "ENUM"},
      {"SET", kTypeSet, 1, 8, 8, "SET('x')", 0, 0, 0, "'x'"},
      {"SET empty", kTypeSet, 1, 8, 8, "SET"},
      {"geometry kind 0", kTypeGeometry, 0, 0, 8, "GEOMETRY"},
      {"POINT", kTypeGeometry, 0, 0, 8, "POINT", 0, 0, 1},
      {"LINESTRING", kTypeGeometry, 0, 0, 8, "LINESTRING", 0, 0, 2},
      {"POLYGON", kTypeGeometry, 0, 0, 8, "POLYGON", 0, 0, 3},
      {"MULTIPOINT", kTypeGeometry, 0, 0, 8, "MULTIPOINT", 0, 0, 4},
      {"MULTILINESTRING", kTypeGeometry, 0, 0, 8, "MULTILINESTRING", 0, 0, 5},
      {"MULTIPOLYGON", kTypeGeometry, 0, 0, 8, "MULTIPOLYGON", 0, 0, 6},
      {"GEOMETRYCOLLECTION", kTypeGeometry, 0, 0, 8, "GEOMETRYCOLLECTION", 0, 0, 7},
      {"kind 8", kTypeGeometry, 0, 0, 8, "GEOMETRY", 0, 0, 8},
  };
  // Unlike the other loops, this one sets geometryKind and valueListText, and leaves precision and
  // decimals unset.
  for (const Case& c : cases) {
    COLUMNDEF col;
    col.type = c.type;
    col.length = c.length;
    col.charset = c.charset;
    col.geometryKind = c.geometryKind;
    col.valueListText = c.valueListText;
    EXPECT_EQ(GetSqlTypeName(col, c.tableCharset, Collations()), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace qm
