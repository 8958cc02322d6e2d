// BuildCreateTable on handmade definitions: the type texts, defaults from a
// default record, keys, table options, and names, comments and members whose
// bytes could end a quoted text early.
#include "save/create_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/collations.h"
#include "engine/table_definition.h"

namespace qm {
namespace {

// Collation ids of the small table that Collations builds; columns and tables name their character
// sets by these ids.
constexpr uint32_t kLatin1 = 8;
constexpr uint32_t kUtf8mb3 = 33;
constexpr uint32_t kUtf8mb4 = 45;
constexpr uint32_t kUtf8mb4Bin = 46;

// The second number of each entry is the most bytes one character takes. A char of 40 bytes in
// utf8mb4 prints as char(10), and a varchar of 60 bytes in utf8mb3 as varchar(20). A collation
// missing from the table leaves the length in bytes, as id 999 does.
CollationTable Collations() {
  CollationTable t;
  t.Add(kLatin1, {1, 1, "latin1_swedish_ci", "latin1"});
  t.Add(kUtf8mb3, {1, 3, "utf8mb3_general_ci", "utf8mb3"});
  t.Add(kUtf8mb4, {1, 4, "utf8mb4_general_ci", "utf8mb4"});
  t.Add(kUtf8mb4Bin, {1, 4, "utf8mb4_bin", "utf8mb4"});
  t.Add(kBinaryCollation, {1, 1, "binary", "binary"});
  return t;
}

// A column declared NOT NULL without a default: its line is the name and
// the type (and what a case adds).
COLUMNDEF Column(std::string name, uint32_t type, uint32_t length, uint32_t charset = 0) {
  COLUMNDEF c;
  c.name = std::move(name);
  c.type = type;
  c.length = length;
  c.charset = charset;
  // With both flags, the column is signed and gets no DEFAULT clause. Clearing kPackFlagSigned
  // makes it print as unsigned.
  c.packFlags = kPackFlagSigned | kPackFlagNoDefault;
  c.noDefault = true;
  c.position = 2;
  return c;
}

// The table's collation is utf8mb4_general_ci, so columns in it print no CHARACTER SET.
// m_nullFlagsLead reserves the first null bit of the default record.
TableDefinition Table(std::vector<COLUMNDEF> columns) {
  TableDefinition def;
  def.m_columns = std::move(columns);
  def.m_engineCode = kEngineInnoDB;
  def.m_tableCharset = kUtf8mb4;
  def.m_nullFlagsLead = true;
  return def;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // One pass over the text.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The line of the statement after the first (the first column's, or the
// first key's when there are no columns).
std::string SecondLine(const TableDefinition& def) {
  std::vector<std::string> lines = Lines(BuildCreateTable(def, "t", Collations()));
  // An empty string comes back when the statement has only one line.
  return lines.size() > 1 ? lines[1] : "";
}

// The statement's last line: ") ENGINE=...".
std::string LastLine(const TableDefinition& def) {
  return Lines(BuildCreateTable(def, "t", Collations())).back();
}

// Walks the statement as the server's scanner would: quoted strings with
// backslash escapes and doubled quotes, identifiers in backticks with doubled
// backticks. Outside both no text read from a file may appear, so the
// statement must end outside them and hold no terminator, comment start or
// NUL there.
::testing::AssertionResult StaysQuoted(const std::string& statement) {
  char open = 0;
  // One pass over the statement.
  for (size_t i = 0; i < statement.size(); ++i) {
    char ch = statement[i];
    if (open == '\'') {
      if (ch == '\\') {
        // The character after the backslash is skipped, so \' does not close the string.
        ++i;
      } else if (ch == '\'') {
        if (i + 1 < statement.size() && statement[i + 1] == '\'')
          ++i;
        else
          open = 0;
      }
      continue;
    }
    if (open == '`') {
      if (ch == '`') {
        if (i + 1 < statement.size() && statement[i + 1] == '`')
          ++i;
        else
          open = 0;
      }
      continue;
    }
    if (ch == '\'' || ch == '`') {
      open = ch;
    } else if (ch == ';' || ch == '#' || ch == '\0' || statement.compare(i, 2, "/*") == 0 ||
               statement.compare(i, 2, "*/") == 0 || statement.compare(i, 2, "--") == 0) {
      return ::testing::AssertionFailure() << "unquoted '" << statement.substr(i, 2) << "' at " << i
                                           << " in:\n"
                                           << statement;
    }
  }
  if (open) return ::testing::AssertionFailure() << "ends inside " << open << " in:\n" << statement;
  return ::testing::AssertionSuccess();
}

// A lone NOT NULL int with no keys: the options come from Table, and the collation follows the
// character set.
TEST(CreateTable, StatementShape) {
  TableDefinition def = Table({Column("id", kTypeLong, 11)});
  EXPECT_EQ(BuildCreateTable(def, "t", Collations()),
            "CREATE TABLE IF NOT EXISTS `t` (\n"
            "  `id` int(11) NOT NULL\n"
            ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci");
}

// Each case starts from Column and may change it. The expected line has no comma because the
// column is the table's only one. Type lengths are in bytes.
TEST(CreateTable, TypeTexts) {
  struct Case {
    const char* what;
    COLUMNDEF column;
    std::function<void(COLUMNDEF*)> change;
    const char* line;
  };
  // Clearing only the signed flag keeps NOT NULL without a default.
  auto unsignedType = [](COLUMNDEF* c) { c->packFlags &= static_cast<uint16_t>(~kPackFlagSigned); };
  auto scaled = [](uint32_t precision, uint32_t decimals) {
    return [=](COLUMNDEF* c) {
      c->precision = precision;
      c->decimals = decimals;
    };
  };
  auto members = [](std::vector<std::string> values) {
    return [=](COLUMNDEF* c) { c->values = values; };
  };
  // Several rules show in these cases. A decimal's digits come from precision and decimals, not
  // length, so decimal of length 12 with 10 and 2 prints decimal(10,2). A float with no precision
  // prints no digits. Fractional seconds are the length past the base width less one: time of 14
  // gives 14 - 10 - 1 = 3, datetime of 26 gives 26 - 19 - 1 = 6, and lengths 10 and 19 give none.
  // A type code with no rule prints longblob.
  const std::vector<Case> cases = {
      {"tinyint", Column("c", kTypeTiny, 4), nullptr, "  `c` tinyint(4) NOT NULL"},
      {"unsigned mediumint", Column("c", kTypeInt24, 8), unsignedType, "  `c` mediumint(8) unsigned NOT NULL"},
      {"zerofill int",
       Column("c", kTypeLong, 8),
       [](COLUMNDEF* c) { c->packFlags = kPackFlagZerofill; },
       "  `c` int(8) unsigned zerofill NOT NULL"},
      {"bigint", Column("c", kTypeLongLong, 20), nullptr, "  `c` bigint(20) NOT NULL"},
      {"decimal", Column("c", kTypeNewDecimal, 12), scaled(10, 2), "  `c` decimal(10,2) NOT NULL"},
      {"unsigned decimal", Column("c", kTypeNewDecimal, 5),
       [](COLUMNDEF* c) {
         c->precision = 5;
         c->packFlags = 0;
       },
       "  `c` decimal(5,0) unsigned NOT NULL"},
      {"float", Column("c", kTypeFloat, 12), nullptr, "  `c` float NOT NULL"},
      {"float with scale", Column("c", kTypeFloat, 7), scaled(7, 3), "  `c` float(7,3) NOT NULL"},
      {"double with scale 0", Column("c", kTypeDouble, 12), scaled(12, 0), "  `c` double(12,0) NOT NULL"},
      {"date", Column("c", kTypeNewDate, 10), nullptr, "  `c` date NOT NULL"},
      {"time(3)", Column("c", kTypeTime2, 14), nullptr, "  `c` time(3) NOT NULL"},
      {"old time", Column("c", kTypeTime, 10), nullptr, "  `c` time NOT NULL"},
      {"datetime(6)", Column("c", kTypeDatetime2, 26), nullptr, "  `c` datetime(6) NOT NULL"},
      {"timestamp", Column("c", kTypeTimestamp2, 19), nullptr, "  `c` timestamp NOT NULL"},
      {"year", Column("c", kTypeYear, 4), nullptr, "  `c` year(4) NOT NULL"},
      {"char in characters", Column("c", kTypeString, 40, kUtf8mb4), nullptr, "  `c` char(10) NOT NULL"},
      {"binary", Column("c", kTypeString, 16, kBinaryCollation), nullptr, "  `c` binary(16) NOT NULL"},
      {"varchar of another character set", Column("c", kTypeVarchar, 60, kUtf8mb3), nullptr,
       "  `c` varchar(20) CHARACTER SET utf8mb3 COLLATE utf8mb3_general_ci NOT NULL"},
      {"varbinary", Column("c", kTypeVarchar, 300, kBinaryCollation), nullptr, "  `c` varbinary(300) NOT NULL"},
      {"bit", Column("c", kTypeBit, 10), nullptr, "  `c` bit(10) NOT NULL"},
      {"text", Column("c", kTypeBlob, 65535, kUtf8mb4), nullptr, "  `c` text NOT NULL"},
      {"tinyblob", Column("c", kTypeTinyBlob, 255, kBinaryCollation), nullptr, "  `c` tinyblob NOT NULL"},
      {"mediumtext of another collation", Column("c", kTypeMediumBlob, 1, kUtf8mb4Bin), nullptr,
       "  `c` mediumtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL"},
      {"longblob", Column("c", kTypeLongBlob, 1, kBinaryCollation), nullptr, "  `c` longblob NOT NULL"},
      {"enum with an empty member", Column("c", kTypeEnum, 1, kLatin1), members({"a", "", "it's"}),
       "  `c` enum('a','','it\\'s') CHARACTER SET latin1 COLLATE latin1_swedish_ci NOT NULL"},
      {"set", Column("c", kTypeSet, 1, kUtf8mb4), members({"x", "y"}), "  `c` set('x','y') NOT NULL"},
      {"enum without its list", Column("c", kTypeEnum, 1, kUtf8mb4), nullptr, "  `c` enum('') NOT NULL"},
      {"point", Column("c", kTypeGeometry, 4, kBinaryCollation), [](COLUMNDEF* c) { c->geometryKind = 1; },
       "  `c` point NOT NULL"},
      {"geometry", Column("c", kTypeGeometry, 4, kBinaryCollation), nullptr, "  `c` geometry NOT NULL"},
      {"json of MySQL", Column("c", kTypeJson, 4), nullptr, "  `c` json NOT NULL"},
      {"a type without a rule", Column("c", 200, 4), nullptr, "  `c` longblob NOT NULL"},
      {"collation not in the table", Column("c", kTypeVarchar, 10, 999), nullptr, "  `c` varchar(10) NOT NULL"},
  };
  // The change runs on a copy, so the shared case stays as built.
  for (const Case& k : cases) {
    COLUMNDEF c = k.column;
    if (k.change) k.change(&c);
    EXPECT_EQ(SecondLine(Table({c})), k.line) << k.what;
  }
}

// Single-column tables with a default record of null flags (the first bit
// reserved) and the column's bytes at offset 1.
TEST(CreateTable, ColumnAttributesAndDefaults) {
  struct Case {
    const char* what;
    COLUMNDEF column;
    std::function<void(COLUMNDEF*)> change;
    std::vector<uint8_t> record;  // empty: no default record
    const char* line;
  };
  // withDefault clears noDefault so that a DEFAULT clause can be written, and sets whether the
  // column may be NULL.
  auto withDefault = [](bool nullable) {
    return [=](COLUMNDEF* c) {
      c->noDefault = false;
      c->nullable = nullable ? 1 : 0;
    };
  };
  auto then = [](std::function<void(COLUMNDEF*)> a, std::function<void(COLUMNDEF*)> b) {
    return [=](COLUMNDEF* c) {
      a(c);
      b(c);
    };
  };
  // Records start with the null byte; bit 0 is reserved, so 0x02 marks the value NULL. An int is
  // read little-endian from offset 1, so FE FF FF FF gives -2. A varchar starts with its one-byte
  // length, 3 here. A BIT of 5 prints b'101' and 0 prints b'0'. An ENUM byte of 2 picks the second
  // member, y. noDefault or a TEXT type prints no DEFAULT whatever the record holds. With no
  // record, a nullable column prints only NULL.
  const std::vector<Case> cases = {
      {"a value", Column("c", kTypeLong, 11), withDefault(false), {0, 7, 0, 0, 0},
       "  `c` int(11) NOT NULL DEFAULT 7"},
      {"a negative value", Column("c", kTypeLong, 11), withDefault(false), {0, 0xFE, 0xFF, 0xFF, 0xFF},
       "  `c` int(11) NOT NULL DEFAULT -2"},
      {"NULL", Column("c", kTypeLong, 11), withDefault(true), {0x02, 0, 0, 0, 0},
       "  `c` int(11) NULL DEFAULT NULL"},
      {"nullable with a value", Column("c", kTypeLong, 11), withDefault(true), {0x00, 1, 0, 0, 0},
       "  `c` int(11) NULL DEFAULT 1"},
      {"declared without a default", Column("c", kTypeLong, 11), nullptr, {0, 7, 0, 0, 0},
       "  `c` int(11) NOT NULL"},
      {"no default record", Column("c", kTypeLong, 11), withDefault(true), {}, "  `c` int(11) NULL"},
      {"AUTO_INCREMENT",
       Column("c", kTypeLong, 11),
       then(withDefault(false), [](COLUMNDEF* c) { c->autoIncrement = true; }),
       {0, 0, 0, 0, 0},
       "  `c` int(11) NOT NULL AUTO_INCREMENT"},
      {"a string with a quote", Column("c", kTypeVarchar, 10, kUtf8mb4), withDefault(false),
       {0, 3, 'a', '\'', 'b', 0, 0, 0, 0, 0, 0, 0}, "  `c` varchar(2) NOT NULL DEFAULT 'a\\'b'"},
      {"BIT", Column("c", kTypeBit, 8), withDefault(false), {0, 5}, "  `c` bit(8) NOT NULL DEFAULT b'101'"},
      {"BIT zero", Column("c", kTypeBit, 8), withDefault(false), {0, 0}, "  `c` bit(8) NOT NULL DEFAULT b'0'"},
      {"ENUM member",
       Column("c", kTypeEnum, 1, kUtf8mb4),
       then(withDefault(false), [](COLUMNDEF* c) { c->values = {"x", "y"}; }),
       {0, 2},
       "  `c` enum('x','y') NOT NULL DEFAULT 'y'"},
      {"CURRENT_TIMESTAMP with fractional digits",
       Column("c", kTypeTimestamp2, 23),
       then(withDefault(false),
            [](COLUMNDEF* c) {
              // Both use the column's fractional digits, 23 - 19 - 1 = 3. A datetime of length 19
              // has none and prints current_timestamp().
              c->defaultNow = true;
              c->onUpdateNow = true;
            }),
       {0, 0, 0, 0, 0, 0, 0},
       "  `c` timestamp(3) NOT NULL DEFAULT current_timestamp(3) ON UPDATE current_timestamp(3)"},
      {"ON UPDATE only",
       Column("c", kTypeDatetime2, 19),
       then(withDefault(true), [](COLUMNDEF* c) { c->onUpdateNow = true; }),
       {0x02, 0, 0, 0, 0, 0},
       "  `c` datetime NULL DEFAULT NULL ON UPDATE current_timestamp()"},
      {"an expression",
       Column("c", kTypeLong, 11),
       then(withDefault(true), [](COLUMNDEF* c) { c->defaultExpression = "`a` + 1"; }),
       {0x02, 0, 0, 0, 0},
       "  `c` int(11) NULL DEFAULT (`a` + 1)"},
      {"TEXT: only an expression gives a default", Column("c", kTypeBlob, 65535, kUtf8mb4), withDefault(false),
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "  `c` text NOT NULL"},
      {"VIRTUAL",
       Column("c", kTypeLong, 11),
       then(withDefault(true),
            [](COLUMNDEF* c) {
              // A generated column prints no NULL, NOT NULL or DEFAULT, even though withDefault
              // made it nullable. Without isVirtual it is STORED.
              c->isGenerated = c->isVirtual = true;
              c->generatedExpression = "`a` * 2";
            }),
       {0x02, 0, 0, 0, 0},
       "  `c` int(11) GENERATED ALWAYS AS (`a` * 2) VIRTUAL"},
      {"STORED",
       Column("c", kTypeLong, 11),
       then(withDefault(true),
            [](COLUMNDEF* c) {
              c->isGenerated = true;
              c->generatedExpression = "`a` * 2";
            }),
       {0x02, 0, 0, 0, 0},
       "  `c` int(11) GENERATED ALWAYS AS (`a` * 2) STORED"},
      {"INVISIBLE, comment and CHECK",
       Column("c", kTypeLong, 11),
       then(withDefault(true),
            [](COLUMNDEF* c) {
              // The expected order on the line is INVISIBLE, nullability, DEFAULT, COMMENT, then
              // CHECK.
              c->visibility = kInvisibleUser;
              c->comment = "note";
              c->checkExpression = "`c` > 0";
            }),
       {0x00, 3, 0, 0, 0},
       "  `c` int(11) INVISIBLE NULL DEFAULT 3 COMMENT 'note' CHECK (`c` > 0)"},
      {"an expression reaching past its parentheses",
       Column("c", kTypeLong, 11),
       then(withDefault(true), [](COLUMNDEF* c) { c->defaultExpression = "1), `x` int DEFAULT (2"; }),
       {0x02, 0, 0, 0, 0},
       "  `c` int(11) NULL"},
      {"a generated expression ending the statement",
       Column("c", kTypeLong, 11),
       then(withDefault(true),
            [](COLUMNDEF* c) {
              // A generated expression with a semicolon outside quotes is dropped, and GENERATED
              // ALWAYS with it, leaving the plain column line. The same happens to a default
              // expression that would close its parentheses, and to a CHECK with an open string or
              // a comment start. A CHECK whose ; and -- sit inside quotes is kept as written.
              c->isGenerated = c->isVirtual = true;
              c->generatedExpression = "1; DROP TABLE `t`";
            }),
       {0x02, 0, 0, 0, 0},
       "  `c` int(11) NULL"},
      {"a CHECK with a string left open",
       Column("c", kTypeLong, 11),
       [](COLUMNDEF* c) { c->checkExpression = "`c` <> 'a"; },
       {0, 0, 0, 0, 0},
       "  `c` int(11) NOT NULL"},
      {"a CHECK with a comment start",
       Column("c", kTypeLong, 11),
       [](COLUMNDEF* c) { c->checkExpression = "`c` > 0 /* x"; },
       {0, 0, 0, 0, 0},
       "  `c` int(11) NOT NULL"},
      {"a CHECK with quotes and a semicolon inside its strings",
       Column("c", kTypeLong, 11),
       [](COLUMNDEF* c) { c->checkExpression = "`c` <> ';' and `c` <> 'it\\'s' and `c``d` <> \"--\""; },
       {0, 0, 0, 0, 0},
       "  `c` int(11) NOT NULL CHECK (`c` <> ';' and `c` <> 'it\\'s' and `c``d` <> \"--\")"},
      {"an engine-defined option", Column("c", kTypeLong, 11),
       [](COLUMNDEF* c) { c->options = {{"ENCRYPTED", "YES", false}}; }, {0, 0, 0, 0, 0},
       "  `c` int(11) NOT NULL `ENCRYPTED`=YES"},
  };
  for (const Case& k : cases) {
    COLUMNDEF c = k.column;
    if (k.change) k.change(&c);
    TableDefinition def = Table({c});
    // The record length follows the record, so an empty record means no default record at all.
    def.m_defaultRecord = k.record;
    def.m_recordLength = static_cast<uint32_t>(k.record.size());
    EXPECT_EQ(SecondLine(def), k.line) << k.what;
  }
}

// Columns with full or system invisibility are left out. That leaves the CREATE line, column a
// without a comma, and the closing line.
TEST(CreateTable, ColumnsTheServerMakesAreLeftOut) {
  COLUMNDEF hash = Column("DB_ROW_HASH_1", kTypeLongLong, 20);
  hash.visibility = kInvisibleFull;
  COLUMNDEF period = Column("row_start", kTypeTimestamp2, 26);
  period.visibility = kInvisibleSystem;
  TableDefinition def = Table({Column("a", kTypeLong, 11), hash, period});
  std::vector<std::string> lines = Lines(BuildCreateTable(def, "t", Collations()));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "  `a` int(11) NOT NULL");
}

TEST(CreateTable, Keys) {
  struct Case {
    const char* what;
    std::function<void(KEYDEF*)> change;
    const char* line;  // "" when the key is left out
  };
  // Field numbers count from 1 over the four columns the loop builds: 1 id, 2 vc, 3 tx, 4 pt. Both
  // 0 and numbers past 4 name no column.
  auto part = [](uint16_t field, uint16_t prefix = 0, uint8_t flags = 0) {
    KEYPARTDEF p;
    p.fieldNumber = field;
    p.prefixLength = prefix;
    p.flags = flags;
    return p;
  };
  // A unique key named PRIMARY prints as PRIMARY KEY. BTREE and the long hash print USING BTREE
  // and USING HASH, while the fulltext and R-tree algorithms print no USING.
  const std::vector<Case> cases = {
      {"primary",
       [&](KEYDEF* k) {
         k->name = "PRIMARY";
         k->flags = kKeyFlagUnique;
         k->parts = {part(1)};
       },
       "  PRIMARY KEY (`id`)"},
      {"unique with a prefix and a descending part",
       [&](KEYDEF* k) {
         k->name = "u";
         k->flags = kKeyFlagUnique;
         k->parts = {part(2, 10), part(1, 0, kKeyPartDescending)};
       },
       "  UNIQUE KEY `u` (`vc`(10),`id` DESC)"},
      {"plain, USING BTREE, a comment",
       [&](KEYDEF* k) {
         k->name = "k";
         k->parts = {part(2)};
         k->algorithm = kKeyAlgorithmBtree;
         k->flags = kKeyFlagHasComment;
         k->comment = "why";
       },
       "  KEY `k` (`vc`) USING BTREE COMMENT 'why'"},
      {"a long unique kept as a hash",
       [&](KEYDEF* k) {
         k->name = "h";
         k->flags = kKeyFlagUnique;
         k->algorithm = kKeyAlgorithmLongHash;
         k->parts = {part(3)};
       },
       "  UNIQUE KEY `h` (`tx`) USING HASH"},
      {"FULLTEXT with a parser",
       [&](KEYDEF* k) {
         k->name = "f";
         k->flags = kKeyFlagFulltext | kKeyFlagHasParser;
         k->algorithm = kKeyAlgorithmFulltext;
         k->parser = "ngram";
         k->parts = {part(3), part(2)};
       },
       "  FULLTEXT KEY `f` (`tx`,`vc`) WITH PARSER `ngram`"},
      {"SPATIAL",
       [&](KEYDEF* k) {
         k->name = "s";
         k->flags = kKeyFlagSpatial;
         k->algorithm = kKeyAlgorithmRtree;
         k->parts = {part(4)};
       },
       "  SPATIAL KEY `s` (`pt`)"},
      {"its own block size, IGNORED",
       [&](KEYDEF* k) {
         k->name = "b";
         k->flags = kKeyFlagHasBlockSize;
         k->blockSize = 2048;
         k->ignored = true;
         k->parts = {part(1)};
       },
       "  KEY `b` (`id`) KEY_BLOCK_SIZE=2048 IGNORED"},
      {"the table's block size",
       [&](KEYDEF* k) {
         k->name = "b";
         k->flags = kKeyFlagHasBlockSize;
         k->blockSize = 8;
         // A key block size equal to the table's m_keyBlockSize, 8 here, is not written.
         k->parts = {part(1)};
       },
       "  KEY `b` (`id`)"},
      {"a part outside the columns",
       [&](KEYDEF* k) {
         k->name = "x";
         // The part outside the columns is dropped and the key keeps the rest. When no part is
         // left, the whole key is dropped.
         k->parts = {part(9), part(1)};
       },
       "  KEY `x` (`id`)"},
      {"no part names a column",
       [&](KEYDEF* k) {
         k->name = "x";
         k->parts = {part(0), part(77)};
       },
       ""},
  };
  for (const Case& k : cases) {
    TableDefinition def = Table({Column("id", kTypeLong, 11), Column("vc", kTypeVarchar, 40, kUtf8mb4),
                                 Column("tx", kTypeBlob, 65535, kUtf8mb4),
                                 Column("pt", kTypeGeometry, 4, kBinaryCollation)});
    def.m_keyBlockSize = 8;
    KEYDEF key;
    k.change(&key);
    def.m_keys = {key};
    std::vector<std::string> lines = Lines(BuildCreateTable(def, "t", Collations()));
    // Seven lines are CREATE, four columns, the key and the closing line. Without the key there
    // are six, and pt then has no comma.
    ASSERT_EQ(lines.size(), k.line[0] ? 7u : 6u) << k.what;
    if (k.line[0]) {
      EXPECT_EQ(lines[4], "  `pt` geometry NOT NULL,") << k.what;
      EXPECT_EQ(lines[5], k.line) << k.what;
    } else {
      EXPECT_EQ(lines[4], "  `pt` geometry NOT NULL") << k.what;
    }
  }
}

// An unknown engine code falls back to m_engineName. With neither, ENGINE= is left out, and a zero
// m_tableCharset drops DEFAULT CHARSET and COLLATE. The options come in a fixed order after them.
TEST(CreateTable, TableOptions) {
  struct Case {
    const char* what;
    std::function<void(TableDefinition*)> change;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"engine by its code", [](TableDefinition* d) { d->m_engineCode = kEngineMyISAM; },
       ") ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"},
      {"engine by the name the file gives",
       [](TableDefinition* d) {
         d->m_engineCode = 42;
         d->m_engineName = "Aria";
       },
       ") ENGINE=Aria DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"},
      {"an engine nobody knows", [](TableDefinition* d) { d->m_engineCode = 200; },
       ") DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"},
      {"no character set", [](TableDefinition* d) { d->m_tableCharset = 0; }, ") ENGINE=InnoDB"},
      {"AUTO_INCREMENT", [](TableDefinition* d) { d->m_autoIncrement = 1000; },
       ") ENGINE=InnoDB AUTO_INCREMENT=1000 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"},
      {"MyISAM options",
       [](TableDefinition* d) {
         d->m_tableCharset = 0;
         d->m_minRows = 10;
         d->m_maxRows = 1000;
         d->m_avgRowLength = 50;
         // Together these three bits print as PACK_KEYS=1, CHECKSUM=1 and DELAY_KEY_WRITE=1.
         d->m_createOptions = 0x0002 | 0x0020 | 0x0040;
         d->m_rowFormat = kRowFormatFixed;
       },
       ") ENGINE=InnoDB MIN_ROWS=10 MAX_ROWS=1000 AVG_ROW_LENGTH=50 PACK_KEYS=1 CHECKSUM=1 "
       "DELAY_KEY_WRITE=1 ROW_FORMAT=FIXED"},
      {"InnoDB options",
       [](TableDefinition* d) {
         d->m_tableCharset = 0;
         d->m_createOptions = 0x0080 | 0x2000;
         // A stored 2 prints as STATS_AUTO_RECALC=0. With it, the two bits above give PACK_KEYS=0
         // and STATS_PERSISTENT=0.
         d->m_statsAutoRecalc = 2;
         d->m_statsSamplePages = 25;
         d->m_rowFormat = kRowFormatCompressed;
         d->m_keyBlockSize = 8;
       },
       ") ENGINE=InnoDB PACK_KEYS=0 STATS_PERSISTENT=0 STATS_AUTO_RECALC=0 STATS_SAMPLE_PAGES=25 "
       "ROW_FORMAT=COMPRESSED KEY_BLOCK_SIZE=8"},
      {"Aria options",
       [](TableDefinition* d) {
         d->m_tableCharset = 0;
         d->m_pageChecksum = kChoiceYes;
         d->m_transactional = kChoiceNo;
         d->m_rowFormat = kRowFormatPage;
       },
       ") ENGINE=InnoDB PAGE_CHECKSUM=1 ROW_FORMAT=PAGE TRANSACTIONAL=0"},
      {"engine-defined options, comment and connection",
       [](TableDefinition* d) {
         d->m_tableCharset = 0;
         // The third field picks how the value is written: false prints it bare, true in quotes,
         // as ENCRYPTION_KEY_ID='2' shows.
         d->m_options = {{"PAGE_COMPRESSED", "1", false}, {"ENCRYPTION_KEY_ID", "2", true}};
         d->m_comment = "c";
         d->m_connection = "mysql://h/db/t";
       },
       ") ENGINE=InnoDB `PAGE_COMPRESSED`=1 `ENCRYPTION_KEY_ID`='2' COMMENT='c' CONNECTION='mysql://h/db/t'"},
  };
  for (const Case& k : cases) {
    TableDefinition def = Table({Column("id", kTypeLong, 11)});
    k.change(&def);
    EXPECT_EQ(LastLine(def), k.line) << k.what;
  }
}

// Names, comments, members, expressions' neighbours and option texts with a
// backtick, a quote, a backslash, a comment end and a NUL: each stays inside
// its quotes, written so that it reads back as itself.
TEST(CreateTable, HostileTextsStayQuoted) {
  // The text holds each character that could end a quoted text early or start a comment or a new
  // statement. The NUL needs concatenation to be kept in the std::string.
  const std::string nasty = std::string("a`b'c\\d */ e\"f;--g#") + '\0' + "h";
  struct Case {
    const char* what;
    std::function<void(TableDefinition*)> change;
    std::string expected;  // a part of the statement
  };
  // In identifiers only the back quote is doubled, and everything else, the NUL included, stays
  // raw. In strings the quote and the backslash get a backslash, and the NUL becomes \0.
  const std::vector<Case> cases = {
      {"column name", [&](TableDefinition* d) { d->m_columns[0].name = nasty; },
       std::string("`a``b'c\\d */ e\"f;--g#") + '\0' + "h` int(11)"},
      {"column comment", [&](TableDefinition* d) { d->m_columns[0].comment = nasty; },
       std::string("COMMENT 'a`b\\'c\\\\d */ e\"f;--g#\\0h'")},
      {"ENUM members",
       [&](TableDefinition* d) {
         d->m_columns[0].type = kTypeEnum;
         d->m_columns[0].charset = kUtf8mb4;
         d->m_columns[0].values = {nasty, "*/", "'"};
       },
       std::string("enum('a`b\\'c\\\\d */ e\"f;--g#\\0h','*/','\\'')")},
      {"key name and comment",
       [&](TableDefinition* d) {
         KEYDEF k;
         k.name = nasty;
         k.flags = kKeyFlagHasComment;
         k.comment = nasty;
         k.parts = {KEYPARTDEF{1, 0, 0, 0, 0, 0}};
         d->m_keys = {k};
       },
       std::string("KEY `a``b'c\\d */ e\"f;--g#") + '\0' + "h` (`id`) COMMENT 'a`b\\'c\\\\d */ e\"f;--g#\\0h'"},
      {"CHECK constraint name", [&](TableDefinition* d) { d->m_checks = {{nasty, "1"}}; },
       std::string("CONSTRAINT `a``b'c\\d */ e\"f;--g#") + '\0' + "h` CHECK (1)"},
      {"CHECK constraint expressions",
       [&](TableDefinition* d) {
         // The first two expressions would close their parentheses or end the statement, so they
         // are dropped. The kept one gets one more pair of parentheses, so (1) prints as CHECK
         // ((1)).
         d->m_checks = {{"open", "1) OR (1"}, {"end", "1); DROP TABLE `t`; --"}, {"ok", "(1)"}};
       },
       std::string("  `id` int(11) NOT NULL,\n  CONSTRAINT `ok` CHECK ((1))\n)")},
      {"table comment", [&](TableDefinition* d) { d->m_comment = nasty; },
       std::string("COMMENT='a`b\\'c\\\\d */ e\"f;--g#\\0h'")},
      {"engine name", [&](TableDefinition* d) { d->m_engineName = nasty; },
       std::string("ENGINE=`a``b'c\\d */ e\"f;--g#") + '\0' + "h`"},
      {"engine option name and value",
       [&](TableDefinition* d) { d->m_options = {{nasty, nasty, false}}; },
       std::string("`a``b'c\\d */ e\"f;--g#") + '\0' + "h`='a`b\\'c\\\\d */ e\"f;--g#\\0h'"},
      {"connection", [&](TableDefinition* d) { d->m_connection = nasty; },
       std::string("CONNECTION='a`b\\'c\\\\d */ e\"f;--g#\\0h'")},
  };
  for (const Case& k : cases) {
    TableDefinition def = Table({Column("id", kTypeLong, 11)});
    k.change(&def);
    // The table name is the same text, so every case also checks the quoted name on the CREATE
    // line.
    const std::string statement = BuildCreateTable(def, nasty, Collations());
    EXPECT_NE(statement.find(k.expected), std::string::npos) << k.what << ":\n" << statement;
    EXPECT_EQ(statement.rfind("CREATE TABLE IF NOT EXISTS `a``b'c\\d */ e\"f;--g#", 0), 0u) << k.what;
    // This walk over the whole statement also catches text that leaves its quotes somewhere other
    // than the expected part.
    EXPECT_TRUE(StaysQuoted(statement)) << k.what;
  }
}

}  // namespace
}  // namespace qm
