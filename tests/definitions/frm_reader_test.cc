// The .frm reader on small handmade images (tests/definitions/frm_image.h).
#include "definitions/frm_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/collations.h"
#include "engine/table_definition.h"
#include "preview/table_reader.h"
#include "tests/definitions/frm_image.h"
#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::FrmColumnSpec;
using testing_util::FrmImage;
using testing_util::FrmKeySpec;

// Bit 15 of the column flags; Build also counts columns carrying it into the nullable count at
// form offset 282.
constexpr uint16_t kNullable = 0x8000;

// Only these collation ids are known in the parse tests; id 999 in the label test is absent, so
// that case shows the handling of an unknown collation.
CollationTable Collations() {
  CollationTable t;
  t.Add(8, {1, 1, "latin1_swedish_ci", "latin1"});
  t.Add(33, {1, 3, "utf8mb3_general_ci", "utf8mb3"});
  t.Add(35, {2, 2, "ucs2_general_ci", "ucs2"});
  t.Add(45, {1, 4, "utf8mb4_general_ci", "utf8mb4"});
  t.Add(54, {2, 4, "utf16_general_ci", "utf16"});
  t.Add(56, {2, 4, "utf16le_general_ci", "utf16le"});
  t.Add(60, {4, 4, "utf32_general_ci", "utf32"});
  t.Add(63, {1, 1, "binary", "binary"});
  return t;
}

struct Parsed {
  bool ok = false;
  std::string error;
  FrmReadProgress progress;
  TableDefinition def;
};

// Parses into a definition whose engine code is already 77, so a test can tell whether the reader
// wrote it: refused headers keep 77, accepted ones replace it with the image's engine byte.
Parsed Parse(const std::string& image) {
  Parsed p;
  p.def.m_engineCode = 77;  // a value left by an earlier table
  p.ok = ParseFrm(ByteView(image), Collations(), &p.def, &p.error, &p.progress);
  return p;
}

// Other fields keep the FrmColumnSpec defaults: position 1, collation 8, value list 0, no comment.
FrmColumnSpec Column(std::string name, uint8_t type, uint16_t length, uint16_t flags = 0) {
  FrmColumnSpec c;
  c.name = std::move(name);
  c.type = type;
  c.length = length;
  c.flags = flags;
  return c;
}

// id INT NOT NULL PRIMARY KEY, name VARCHAR(20) NULL.
FrmImage TwoColumnTable() {
  FrmImage f;
  f.columns = {Column("id", kTypeLong, 11), Column("name", kTypeVarchar, 20, kNullable)};
  // Stored flags 0 make the key unique, and key field numbers count from 1, so field 1 is id.
  f.keys = {{0, {1}}};
  f.keyNames = {"PRIMARY"};
  return f;
}

TEST(FrmReader, ReadsColumnsKeysAndTableValues) {
  // Engine 12 and the two-byte table collation 0x1E0 check both header reads; 0x1E0 lands as E0 at
  // header offset 38 and 01 at 41, and the column's 224 as 0 and 224 in record bytes 11 and 14.
  FrmImage f = TwoColumnTable();
  f.engine = 12;
  f.tableCollation = 0x1E0;
  f.columns[1].collation = 224;
  f.columns[1].position = 6;
  Parsed p = Parse(f.Build());
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_TRUE(p.error.empty());
  ASSERT_EQ(p.def.m_columns.size(), 2u);
  const COLUMNDEF& id = p.def.m_columns[0];
  const COLUMNDEF& name = p.def.m_columns[1];
  EXPECT_EQ(id.name, "id");
  // Column indexes count from 0 while the key named field 1, so the primary flag lands on index 0.
  EXPECT_EQ(id.index, 0u);
  EXPECT_EQ(id.type, kTypeLong);
  EXPECT_EQ(id.primary, 1);
  EXPECT_EQ(id.nullable, 0);
  EXPECT_EQ(name.name, "name");
  EXPECT_EQ(name.index, 1u);
  EXPECT_EQ(name.nullable, 1);
  EXPECT_EQ(name.primary, 0);
  EXPECT_EQ(name.charset, 224u);
  EXPECT_EQ(name.position, 6u);
  EXPECT_EQ(name.length, 20u);
  EXPECT_EQ(p.def.m_engineCode, 12);
  EXPECT_EQ(p.def.m_tableCharset, 0x1E0u);
  // 100 is the record length Build writes at form offset 266.
  EXPECT_EQ(p.def.m_recordLength, 100u);
  EXPECT_EQ(p.def.m_frmVersion, 10);
  EXPECT_EQ(p.def.m_serverVersion, 101119u);
  // Leading null flags follow from header byte 32 being 0; the NullBytes cases cover a nonzero
  // value.
  EXPECT_TRUE(p.def.m_nullFlagsLead);
  ASSERT_EQ(p.def.m_keys.size(), 1u);
  EXPECT_EQ(p.def.m_keys[0].name, "PRIMARY");
  EXPECT_TRUE(p.def.m_keys[0].IsUnique());
  ASSERT_EQ(p.def.m_keys[0].parts.size(), 1u);
  EXPECT_EQ(p.def.m_keys[0].parts[0].fieldNumber, 1);
  EXPECT_EQ(p.def.m_keys[0].parts[0].keyType, 0x4000);
  EXPECT_EQ(p.def.m_keys[0].parts[0].length, 4);
}

// Files that fail before anything is read leave the definition as it was.
TEST(FrmReader, RejectedFilesChangeNothing) {
  // Each case spoils the header: 63 bytes is one under the 64-byte header, then a wrong first or
  // second magic byte, then an unsupported version byte at offset 2; versions 6, 7, 10 and 11 are
  // the ones parsed elsewhere here.
  std::string good = TwoColumnTable().Build();
  struct Case {
    const char* what;
    std::string image;
    const char* error;
  } cases[] = {
      {"empty", "", "shorter than the header"},
      {"63 bytes", good.substr(0, 63), "shorter than the header"},
      {"bad first magic byte", "\xFD" + good.substr(1), "magic"},
      {"bad second magic byte", good.substr(0, 1) + "\x02" + good.substr(2), "magic"},
      {"version 8", good.substr(0, 2) + "\x08" + good.substr(3), "version 8"},
      {"version 12", good.substr(0, 2) + "\x0C" + good.substr(3), "version 12"},
      {"version 5", good.substr(0, 2) + "\x05" + good.substr(3), "version 5"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.image);
    EXPECT_FALSE(p.ok) << c.what;
    EXPECT_FALSE(p.progress.headerAccepted) << c.what;
    EXPECT_EQ(p.def.m_engineCode, 77) << c.what;
    EXPECT_EQ(p.def.m_frmVersion, 0) << c.what;
    EXPECT_TRUE(p.def.m_columns.empty()) << c.what;
    EXPECT_NE(p.error.find(c.error), std::string::npos) << c.what << ": " << p.error;
    // Every header error also names the offset where reading stopped.
    EXPECT_NE(p.error.find("at offset"), std::string::npos) << c.what << ": " << p.error;
  }
}

// Files whose header is accepted but whose later parts are missing or wrong:
// the engine code is set, no column, value or key is appended.
TEST(FrmReader, DamagedFilesStopWithTheEngineCodeSet) {
  // Each image spoils one thing after the header. The offsets in the expected messages are where
  // Build puts that field: formNameCount at header offset 8, the first form position at 67 (64 + 3
  // form-name bytes). A 69-byte cut ends the position slot after 2 of its 4 bytes.
  FrmImage no_form_names = TwoColumnTable();
  no_form_names.formNameCount = 0;
  FrmImage zero_form = TwoColumnTable();
  zero_form.formPositionOverride = 0;
  FrmImage form_beyond = TwoColumnTable();
  form_beyond.formPositionOverride = 100000;
  FrmImage fewer_names = TwoColumnTable();
  fewer_names.namesOverride = 1;
  FrmImage more_names = TwoColumnTable();
  more_names.namesOverride = 3;
  std::string full = TwoColumnTable().Build();
  struct Case {
    const char* what;
    std::string image;
    bool tableValuesSet;
    const char* error;
  } cases[] = {
      {"no form names", no_form_names.Build(), false, "no form names at offset 8"},
      {"zero form position", zero_form.Build(), false, "position is zero at offset 67"},
      {"form information beyond the end", form_beyond.Build(), false,
       "form information cut short at offset 100000"},
      {"64 bytes: form position 0", full.substr(0, 64), false, "form information cut short at offset 0"},
      {"form names cut short", full.substr(0, 69), false, "form names cut short at offset 64"},
      {"column section cut short", full.substr(0, full.size() - 1), true, "column section cut short"},
      {"fewer names than columns", fewer_names.Build(), true, "1 names for 2 columns"},
      {"more names than columns", more_names.Build(), true, "3 names for 2 columns"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.image);
    EXPECT_FALSE(p.ok) << c.what;
    EXPECT_TRUE(p.progress.headerAccepted) << c.what;
    // Table values count as set only when the failure comes in the column section, after the form
    // information was read.
    EXPECT_EQ(p.progress.tableValuesSet, c.tableValuesSet) << c.what;
    // 9 is FrmImage's default engine byte, so the accepted header replaced the preset 77 even
    // though parsing failed.
    EXPECT_EQ(p.def.m_engineCode, 9) << c.what;
    EXPECT_TRUE(p.def.m_columns.empty()) << c.what;
    EXPECT_TRUE(p.def.m_enumValues.empty()) << c.what;
    EXPECT_TRUE(p.def.m_keys.empty()) << c.what;
    EXPECT_NE(p.error.find(c.error), std::string::npos) << c.what << ": " << p.error;
  }
}

TEST(FrmReader, NullBytes) {
  // With createOptions 0 (unpacked) and byte 32 zero, one leading bit precedes the null bits. A
  // BIT column not stored as characters adds length mod 8 bits, and the sum is rounded up to
  // bytes. So 7 nullable unpacked is 8 bits, 1 byte; 8 is 9 bits, 2 bytes; 8 packed fits in 1.
  // BIT(10) NULL plus six nullable is 7 + 2 = 9 bits, 2 bytes.
  auto nullable_ints = [](int n) {
    std::vector<FrmColumnSpec> columns;
    for (int i = 0; i < n; ++i) columns.push_back(Column("c" + std::to_string(i), kTypeLong, 11, kNullable));
    return columns;
  };
  auto bit = [](uint16_t length, uint16_t flags) { return Column("b", kTypeBit, length, flags); };
  struct Case {
    const char* what;
    std::vector<FrmColumnSpec> columns;
    uint16_t createOptions;
    uint8_t byte32;
    uint32_t nullBytes;
  } cases[] = {
      {"one nullable, unpacked (leading bit + 1)", nullable_ints(1), 0, 0, 1},
      {"one nullable, packed", nullable_ints(1), 1, 0, 1},
      {"none nullable, packed", {Column("a", kTypeLong, 11)}, 1, 0, 0},
      {"none nullable, unpacked: the leading bit alone", {Column("a", kTypeLong, 11)}, 0, 0, 1},
      {"seven nullable, unpacked: eight bits", nullable_ints(7), 0, 0, 1},
      {"eight nullable, unpacked: nine bits", nullable_ints(8), 0, 0, 2},
      {"eight nullable, packed", nullable_ints(8), 1, 0, 1},
      {"nine nullable, unpacked", nullable_ints(9), 0, 0, 2},
      {"nine nullable, packed", nullable_ints(9), 1, 0, 2},
      {"BIT(10) adds two bits", {bit(10, 0), Column("x", kTypeLong, 11, kNullable)}, 1, 0, 1},
      {"BIT(10) NULL with six nullable", {bit(10, kNullable), Column("a", 3, 11, kNullable),
       Column("b", 3, 11, kNullable), Column("c", 3, 11, kNullable), Column("d", 3, 11, kNullable),
       Column("e", 3, 11, kNullable), Column("f", 3, 11, kNullable)}, 1, 0, 2},
      {"BIT(8) adds none", {bit(8, 0)}, 1, 0, 0},
      {"BIT(15) adds seven", {bit(15, 0), Column("x", kTypeLong, 11, kNullable)}, 0, 0, 2},
      {"BIT(10) as characters adds none", {bit(10, kPackFlagBitAsChars)}, 1, 0, 0},
      {"null flags not leading", nullable_ints(9), 0, 1, 2},
      {"null flags not leading, BIT ignored", {bit(10, 0)}, 0, 1, 0},
  };
  for (const Case& c : cases) {
    FrmImage f;
    f.columns = c.columns;
    f.createOptions = c.createOptions;
    f.byte32 = c.byte32;
    Parsed p = Parse(f.Build());
    ASSERT_TRUE(p.ok) << c.what << ": " << p.error;
    EXPECT_EQ(p.def.m_nullBytes, c.nullBytes) << c.what;
    // A nonzero byte 32 drops both the leading bit and the BIT bits, so 9 nullable need 2 bytes
    // and a lone BIT(10) none. The table charset then reads as 0 although Build still writes
    // collation 8.
    EXPECT_EQ(p.def.m_nullFlagsLead, c.byte32 == 0) << c.what;
    EXPECT_EQ(p.def.m_tableCharset, c.byte32 == 0 ? 8u : 0u) << c.what;
  }
}

TEST(FrmReader, DecimalAndFloatPrecision) {
  // Decimals go in bits 8 and up, and bit 0 marks a signed column; the reader keeps these flags
  // unchanged as packFlags.
  auto flags = [](uint16_t decimals, bool is_signed) {
    return static_cast<uint16_t>((decimals << 8) | (is_signed ? 1 : 0));
  };
  struct Case {
    const char* what;
    uint8_t type;
    uint16_t length;
    uint16_t flags;
    uint32_t precision, decimals;
  } cases[] = {
      {"DECIMAL(10,2) signed", kTypeNewDecimal, 12, flags(2, true), 10, 2},
      {"DECIMAL(10,2) unsigned", kTypeNewDecimal, 11, flags(2, false), 10, 2},
      {"DECIMAL(10,0) signed", kTypeNewDecimal, 11, flags(0, true), 10, 0},
      {"DECIMAL(65,30) signed", kTypeNewDecimal, 67, flags(30, true), 65, 30},
      {"old DECIMAL code 0", kTypeDecimalOld, 12, flags(2, true), 10, 2},
      {"length 0 with decimals wraps and is capped", kTypeNewDecimal, 0, flags(2, true), 65, 2},
      {"length 0 signed: no sign taken", kTypeNewDecimal, 0, flags(0, true), 0, 0},
      {"over 65 capped", kTypeNewDecimal, 80, flags(0, false), 65, 0},
      {"FLOAT without scale", kTypeFloat, 12, flags(31, true), 0, 0},
      {"FLOAT(7,3)", kTypeFloat, 7, flags(3, true), 7, 3},
      {"DOUBLE without scale", kTypeDouble, 22, flags(31, true), 0, 0},
      {"DOUBLE(12,4)", kTypeDouble, 12, flags(4, true), 12, 4},
      {"INT takes no precision", kTypeLong, 11, flags(0, true), 0, 0},
  };
  // DECIMAL precision is the length less one for a sign when signed and one for the point when
  // there are decimals: 12 - 1 - 1 = 10 for signed (10,2), 11 - 1 = 10 unsigned. Length 0 with
  // both wraps and is capped at 65, while length 0 signed with no decimals stays 0. FLOAT and
  // DOUBLE take the length as precision unless decimals is 31, which gives 0 for both.
  for (const Case& c : cases) {
    FrmImage f;
    f.columns = {Column("n", c.type, c.length, c.flags)};
    Parsed p = Parse(f.Build());
    ASSERT_TRUE(p.ok) << c.what << ": " << p.error;
    EXPECT_EQ(p.def.m_columns[0].precision, c.precision) << c.what;
    EXPECT_EQ(p.def.m_columns[0].decimals, c.decimals) << c.what;
    EXPECT_EQ(p.def.m_columns[0].packFlags, c.flags) << c.what;
  }
}

TEST(FrmReader, EnumAndSetValueLists) {
  // listNumber counts value lists from 1. A column with 0 takes the list that matches its place
  // among ENUM and SET columns, so p gets the third list, {"",""}. A number past the last list
  // leaves the column without values.
  FrmImage f;
  FrmColumnSpec e = Column("e", kTypeEnum, 1);
  e.listNumber = 2;
  e.collation = 45;
  FrmColumnSpec s = Column("s", kTypeSet, 1);
  s.listNumber = 1;
  s.collation = 45;
  FrmColumnSpec by_position = Column("p", kTypeEnum, 1);  // third ENUM/SET: list 2
  by_position.collation = 45;
  FrmColumnSpec missing = Column("m", kTypeEnum, 1);
  missing.listNumber = 9;
  f.columns = {e, s, by_position, missing};
  f.valueLists = {{"red", "green"}, {"it's", "", "\xC3\xBC"}, {"", ""}};
  Parsed p = Parse(f.Build());
  ASSERT_TRUE(p.ok) << p.error;
  const std::vector<COLUMNDEF>& c = p.def.m_columns;
  // The display text skips empty members and quotes each remaining one, so three members give two
  // quoted entries.
  EXPECT_EQ(c[0].valueListText, "'it's','\xC3\xBC'");
  EXPECT_EQ(c[0].values, (std::vector<std::string>{"it's", "", "\xC3\xBC"}));
  EXPECT_EQ(c[1].valueListText, "'red','green'");
  EXPECT_EQ(c[2].valueListText, "");  // all members empty
  EXPECT_EQ(c[2].values, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(c[3].valueListText, "");
  EXPECT_TRUE(c[3].values.empty());
  // m_enumValues joins every list in file order, empty members included, whether or not a column
  // uses it.
  EXPECT_EQ(p.def.m_enumValues,
            (std::vector<std::string>{"red", "green", "it's", "", "\xC3\xBC", "", ""}));
}

// Labels are stored in the column's character set; the wide ones as hex.
TEST(FrmReader, EnumLabelsInTheColumnsCharacterSet) {
  // Wide character sets store each label as hex code units. ucs2 "00E4" is ä, and utf16 "D83DDE00"
  // is a surrogate pair joined into U+1F600. utf16le "E400" has its bytes swapped to 00E4, and
  // utf32 "0001F600" is one code point. Non-hex text under ucs2 is kept as it is, and an unknown
  // collation reads invalid UTF-8 as Windows-1252.
  struct Case {
    const char* what;
    uint16_t collation;
    std::string stored;
    std::string text;
  } cases[] = {
      {"utf8mb4", 45, "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"utf8mb3", 33, "\xC3\xA9", "\xC3\xA9"},
      {"latin1 as Windows-1252", 8, "\xE9\x80", "\xC3\xA9\xE2\x82\xAC"},
      {"ucs2 hex", 35, "00E4", "\xC3\xA4"},
      {"utf16 hex with a surrogate pair", 54, "D83DDE00", "\xF0\x9F\x98\x80"},
      {"utf16le hex", 56, "E400", "\xC3\xA4"},
      {"utf32 hex", 60, "0001F600", "\xF0\x9F\x98\x80"},
      {"ucs2, not hex: kept", 35, "xyz", "xyz"},
      {"binary", 63, "ab", "ab"},
      {"unknown collation, invalid UTF-8", 999, "\xE9", "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    FrmImage f;
    FrmColumnSpec e = Column("e", kTypeEnum, 1);
    e.listNumber = 1;
    e.collation = c.collation;
    f.columns = {e};
    f.valueLists = {{c.stored}};
    Parsed p = Parse(f.Build());
    ASSERT_TRUE(p.ok) << c.what << ": " << p.error;
    EXPECT_EQ(p.def.m_columns[0].values, std::vector<std::string>{c.text}) << c.what;
    EXPECT_EQ(p.def.m_enumValues, std::vector<std::string>{c.text}) << c.what;
  }
}

TEST(FrmReader, NamesAndCommentsAreUtf8OrWindows1252) {
  // Valid UTF-8 names and comments stay unchanged; other bytes are read as Windows-1252, so E9
  // becomes C3 A9. A comment ends at its first zero byte, turning "ab\0cd" into "ab", and key
  // names follow the same rule.
  FrmImage f;
  FrmColumnSpec euro = Column("prix_\xE2\x82\xAC", kTypeLong, 11);
  euro.comment = "en \xE2\x82\xAC";
  FrmColumnSpec old = Column("caf\xE9", kTypeLong, 11);
  old.comment = "\xE9t\xE9";
  FrmColumnSpec zero = Column("z", kTypeLong, 11);
  zero.comment = std::string("ab\0cd", 5);
  f.columns = {euro, Column("plain", kTypeLong, 11), old, zero};
  // Stored flag 1 makes this key non-unique; only its name is checked here.
  f.keys = {{1, {1}}};
  f.keyNames = {"cl\xE9"};
  Parsed p = Parse(f.Build());
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.def.m_columns[0].name, "prix_\xE2\x82\xAC");
  EXPECT_EQ(p.def.m_columns[0].comment, "en \xE2\x82\xAC");
  EXPECT_EQ(p.def.m_columns[1].comment, "");
  EXPECT_EQ(p.def.m_columns[2].name, "caf\xC3\xA9");
  EXPECT_EQ(p.def.m_columns[2].comment, "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(p.def.m_columns[3].comment, "ab");
  EXPECT_EQ(p.def.m_keys[0].name, "cl\xC3\xA9");
}

TEST(FrmReader, KeyFlagsOfColumns) {
  // Each string holds one digit per column a, b, c. A key named PRIMARY in any letter case marks
  // its parts primary even when not unique, and keys past the name list get no name and can only
  // mark unique. Field numbers 0 and past the column count are skipped, and a header part count of
  // 0 marks nothing while the keys are still listed.
  struct Case {
    const char* what;
    std::vector<FrmKeySpec> keys;
    std::vector<std::string> names;
    int partCountOverride;
    // primary and unique flags of columns a, b, c
    std::string primary, unique;
  } cases[] = {
      {"PRIMARY on c, b", {{0, {3, 2}}}, {"PRIMARY"}, -1, "011", "000"},
      {"lower-case primary", {{0, {1}}}, {"primary"}, -1, "100", "000"},
      {"unique key", {{0, {2}}}, {"u"}, -1, "000", "010"},
      {"non-unique key marks nothing", {{1, {1, 2, 3}}}, {"plain"}, -1, "000", "000"},
      {"field 0 and beyond the last ignored", {{0, {0, 4, 200, 3}}}, {"u"}, -1, "000", "001"},
      {"a key without a name is not primary", {{0, {1}}, {0, {2}}}, {"PRIMARY"}, -1, "100", "010"},
      {"a non-unique PRIMARY still marks primary", {{1, {1}}}, {"PRIMARY"}, -1, "100", "000"},
      {"key-part count 0 marks nothing", {{0, {1}}}, {"PRIMARY"}, 0, "000", "000"},
      {"primary and unique on one column", {{0, {1}}, {0, {1}}}, {"PRIMARY", "u"}, -1, "100", "100"},
  };
  for (const Case& c : cases) {
    FrmImage f;
    f.columns = {Column("a", kTypeLong, 11), Column("b", kTypeLong, 11), Column("c", kTypeLong, 11)};
    f.keys = c.keys;
    f.keyNames = c.names;
    f.keyPartCountOverride = c.partCountOverride;
    Parsed p = Parse(f.Build());
    ASSERT_TRUE(p.ok) << c.what << ": " << p.error;
    std::string primary, unique;
    for (const COLUMNDEF& col : p.def.m_columns) {
      primary += col.primary ? '1' : '0';
      unique += col.unique ? '1' : '0';
    }
    EXPECT_EQ(primary, c.primary) << c.what;
    EXPECT_EQ(unique, c.unique) << c.what;
    EXPECT_EQ(p.def.m_keys.size(), c.keys.size()) << c.what;
  }
}

// Over 127 keys the count takes two bytes (bit 7 of the first set) and the
// key-part count moves to a u16.
TEST(FrmReader, LongKeyCount) {
  // The image is patched after Build. The key block's offset is read from header offset 6, and its
  // two count bytes plus the next two zero bytes are rewritten into the long form, so the block
  // keeps its size.
  FrmImage f;
  f.columns = {Column("a", kTypeLong, 11)};
  f.keys = {{0, {1}}};
  f.keyNames = {"u"};
  std::string image = f.Build();
  size_t key_offset = ByteView(image).u16le(6);
  image[key_offset] = static_cast<char>(0x81);  // (0 << 7) | 1 keys
  image[key_offset + 1] = 0;
  image[key_offset + 2] = 1;  // one part
  image[key_offset + 3] = 0;
  Parsed p = Parse(image);
  ASSERT_TRUE(p.ok) << p.error;
  ASSERT_EQ(p.def.m_keys.size(), 1u);
  EXPECT_EQ(p.def.m_columns[0].unique, 1);
}

// Versions 6 and 7 have 11-byte column records: the type comes from the pack
// flags; no collation, comment or value list is read.
TEST(FrmReader, ShortColumnRecords) {
  // Short records carry no type byte, so the type comes from pack flags bit 3 and up: (kTypeLong
  // << 3) | 0x4080 gives INT. With no collation, charset is 0, and value lists still reach
  // m_enumValues though no column gets display text.
  for (uint8_t version : {uint8_t{6}, uint8_t{7}}) {
    FrmImage f;
    f.version = version;
    f.columns = {Column("a", 0, 11, static_cast<uint16_t>((kTypeLong << 3) | 0x4080)),
                 Column("e", 0, 1, static_cast<uint16_t>(kNullable | (kTypeTimestamp << 3)))};
    f.columns[1].position = 12;
    f.valueLists = {{"x", "y"}};
    f.keys = {{0, {1}}};
    f.keyNames = {"PRIMARY"};
    Parsed p = Parse(f.Build());
    ASSERT_TRUE(p.ok) << int{version} << ": " << p.error;
    ASSERT_EQ(p.def.m_columns.size(), 2u);
    const COLUMNDEF& a = p.def.m_columns[0];
    const COLUMNDEF& e = p.def.m_columns[1];
    EXPECT_EQ(a.type, kTypeLong);
    EXPECT_EQ(a.packFlags, (kTypeLong << 3) | 0x80);  // bit 14 cleared; bit 7 is no type bit
    EXPECT_EQ(a.length, 11u);
    EXPECT_EQ(a.primary, 1);
    EXPECT_EQ(e.type, kTypeTimestamp);
    EXPECT_EQ(e.nullable, 1);
    EXPECT_EQ(e.position, 12u);
    EXPECT_EQ(e.charset, 0u);
    EXPECT_TRUE(e.valueListText.empty());
    EXPECT_EQ(p.def.m_enumValues, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(p.def.m_frmVersion, version);
  }
}

// An entry is kind, column number as u16, text length as u16, name length as one byte, then name
// and text; Expression(0, 1, "", "x") is 00 01 00 01 00 00 followed by the x.
std::string Expression(uint8_t kind, uint16_t column, const std::string& name, const std::string& text) {
  std::string e;
  e += static_cast<char>(kind);
  e += static_cast<char>(column & 0xFF);
  e += static_cast<char>(column >> 8);
  e += static_cast<char>(text.size() & 0xFF);
  e += static_cast<char>(text.size() >> 8);
  e += static_cast<char>(name.size());
  return e + name + text;
}

// Format 11: the expression section after the comments says which generated
// columns are VIRTUAL (kind 0); STORED (1), defaults (2) and checks (3, 4)
// mark nothing.
TEST(FrmReader, Format11VirtualColumns) {
  FrmImage f;
  f.version = 11;
  f.columns = {Column("id", kTypeLong, 11), Column("v", kTypeLong, 11, kNullable),
               Column("s", kTypeLong, 11, kNullable), Column("d", kTypeLong, 11, kNullable),
               Column("v2", kTypeVarchar, 20, kNullable)};
  f.columns[4].comment = "last";
  // Entries start after 16 zero bytes. The expected flags come only from the kind 0 entries on
  // columns 1 and 4, and the entry on column 99 points past the last column and is skipped.
  f.expressions = std::string(16, '\0') + Expression(3, 0, "id", "`id` > 0") +
                  Expression(0, 1, "", "`id` + 1") + Expression(1, 2, "", "`id` * 2") +
                  Expression(2, 3, "", "`id` + 10") + Expression(0, 4, "", "concat('v',`id`)") +
                  Expression(4, 0xFFFF, "positive", "`id` >= 0") + Expression(0, 99, "", "x");
  Parsed p = Parse(f.Build());
  ASSERT_TRUE(p.ok) << p.error;
  std::string virtual_flags;
  for (const COLUMNDEF& c : p.def.m_columns) virtual_flags += c.isVirtual ? '1' : '0';
  EXPECT_EQ(virtual_flags, "01001");
  // The last column's comment is still read, so the expression section after the comments leaves
  // them intact.
  EXPECT_EQ(p.def.m_columns[4].comment, "last");
  EXPECT_EQ(p.def.m_frmVersion, 11);

  // A damaged section marks what its whole entries say.
  f.expressions = std::string(16, '\0') + Expression(0, 1, "", "x") + "\x00\x02";
  p = Parse(f.Build());
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_TRUE(p.def.m_columns[1].isVirtual);
  EXPECT_FALSE(p.def.m_columns[2].isVirtual);
}

// Format 10 files of older servers: MariaDB before 10.2 gives a generated
// column the type 245 and its real type in the expression entry; MySQL 5.7
// sets bit 7 of record byte 10.
TEST(FrmReader, Format10GeneratedColumns) {
  FrmImage mariadb;
  mariadb.serverVersion = 100138;
  // The two entries are 4 and 6 bytes long, matching the listNumber values of v and s.
  FrmColumnSpec virtual_int = Column("v", 245, 11, kNullable);
  virtual_int.listNumber = 4;  // the entry's length
  FrmColumnSpec stored_enum = Column("s", 245, 1, kNullable);
  stored_enum.listNumber = 6;
  mariadb.columns = {Column("id", kTypeLong, 11), virtual_int, stored_enum};
  mariadb.valueLists = {{"a", "b"}};
  mariadb.expressions = std::string("\x01\x03\x00", 3) + "x" + std::string("\x02\xF7\x01\x01", 4) + "yy";
  Parsed p = Parse(mariadb.Build());
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_FALSE(p.def.m_columns[0].isVirtual);
  // The first entry makes v virtual with INT as its real type; the second leaves s stored and
  // typed ENUM, and s still gets the first value list.
  EXPECT_TRUE(p.def.m_columns[1].isVirtual);
  EXPECT_EQ(p.def.m_columns[1].type, kTypeLong);
  EXPECT_FALSE(p.def.m_columns[2].isVirtual);
  EXPECT_EQ(p.def.m_columns[2].type, kTypeEnum);
  EXPECT_EQ(p.def.m_columns[2].valueListText, "'a','b'");

  FrmImage mysql;
  mysql.serverVersion = 50722;
  // Bit 7 of byte 10 marks both v and s as generated, and their expression entries then make v
  // virtual and leave s stored; the JSON column without the bit keeps its type.
  FrmColumnSpec v = Column("v", kTypeLong, 11, kNullable);
  v.byte10 = 0x80;
  FrmColumnSpec s = Column("s", kTypeLong, 11, kNullable);
  s.byte10 = 0x80;
  FrmColumnSpec json = Column("j", kTypeJson, 4, kNullable);
  mysql.columns = {v, s, json};
  mysql.expressions = std::string("\x01\x01\x00\x00", 4) + "x" + std::string("\x01\x02\x00\x01", 4) + "yy";
  p = Parse(mysql.Build());
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_TRUE(p.def.m_columns[0].isVirtual);
  EXPECT_FALSE(p.def.m_columns[1].isVirtual);
  EXPECT_EQ(p.def.m_columns[2].type, kTypeJson);
}

// Any cut of a good image is read without touching bytes outside it.
TEST(FrmReader, EveryTruncationIsBounded) {
  FrmImage f = TwoColumnTable();
  f.version = 11;
  FrmColumnSpec e = Column("e", kTypeEnum, 1, kNullable);
  e.listNumber = 1;
  e.comment = "c";
  f.columns.push_back(e);
  f.valueLists = {{"a", "b"}};
  f.expressions = std::string(16, '\0') + Expression(0, 1, "", "x");
  std::string image = f.Build();
  // Every prefix length from 0 to the full size is parsed from its own exactly sized buffer, so
  // any read past n leaves the allocation. Only the full image may succeed, and every failure must
  // come with a message.
  for (size_t n = 0; n <= image.size(); ++n) {
    std::vector<uint8_t> copy(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n));
    TableDefinition def;
    std::string error;
    bool ok = ParseFrm(ByteView(copy), Collations(), &def, &error);
    EXPECT_EQ(ok, n == image.size()) << n;
    EXPECT_EQ(ok, error.empty()) << n;
  }
}

// collations_ stays an empty table, so these reads succeed without any collation entries.
class ReadFrmFileTest : public ::testing::Test {
 protected:
  testing_util::TempDir dir_;
  CollationTable collations_;
};

TEST_F(ReadFrmFileTest, ReadsAReadOnlyFile) {
  std::string path = dir_.WriteFile("db/t.frm", TwoColumnTable().Build());
  // The file is made read-only, and the read must still succeed.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  CTableReader reader(collations_);
  EXPECT_TRUE(reader.ReadFrmFile(path)) << reader.frmError();
  EXPECT_TRUE(reader.frmError().empty());
  EXPECT_EQ(reader.definition().m_columns.size(), 2u);
}

// The file reader: what it says on failure, and what it leaves in the
// definition it was given.
TEST_F(ReadFrmFileTest, FilesReadAndRefused) {
  // An InnoDB file from server 50546 is accepted with its server version kept, while a version 8
  // image and a missing path are refused; every case starts from engine 7 and a leftover error
  // string.
  FrmImage oldServer = TwoColumnTable();
  oldServer.engine = kEngineInnoDB;
  oldServer.serverVersion = 50546;
  std::string version8 = TwoColumnTable().Build();
  version8[2] = 8;
  struct Case {
    const char* what;
    std::string path;
    bool ok;
    std::string error;  // a part of the message; empty: none
    uint8_t engineCode;  // after the read (7 before)
    size_t columns;
  } cases[] = {
      {"written by 5.5", dir_.WriteFile("old.frm", oldServer.Build()), true, "", kEngineInnoDB, 2},
      {"format version 8", dir_.WriteFile("bad.frm", version8), false, "version 8", 7, 0},
      {"missing", dir_.Path("none.frm"), false, "cannot open", 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableDefinition def;
    def.m_engineCode = 7;  // a value left by an earlier table
    std::string error = "left from before";
    // On success the leftover error must be cleared, and on failure it must hold the reason;
    // refused files keep engine 7 and no columns.
    EXPECT_EQ(ReadFrmFile(c.path, collations_, &def, &error), c.ok);
    if (c.error.empty()) {
      EXPECT_TRUE(error.empty()) << error;
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_EQ(int{def.m_engineCode}, int{c.engineCode});
    EXPECT_EQ(def.m_columns.size(), c.columns);
    if (c.ok) {
      EXPECT_EQ(def.m_serverVersion, 50546u);
    }
  }
}

// The table reader holds the definition of the last file read: a refused
// file leaves none (and says why), a good one after it clears the reason.
TEST_F(ReadFrmFileTest, TableReaderKeepsTheLastFile) {
  // The reader keeps only the last file's outcome. A failed read empties the definition, records
  // why and leaves no rows, a later good read clears the reason, and Close empties the definition
  // again.
  const std::string good = dir_.WriteFile("t.frm", TwoColumnTable().Build());
  CTableReader reader(collations_);
  ASSERT_TRUE(reader.ReadFrmFile(good));
  ASSERT_EQ(reader.definition().m_columns.size(), 2u);
  EXPECT_FALSE(reader.ReadFrmFile(dir_.Path("none.frm")));
  EXPECT_TRUE(reader.definition().m_columns.empty());
  EXPECT_NE(reader.frmError().find("cannot open"), std::string::npos);
  EXPECT_EQ(reader.rows(), nullptr);
  EXPECT_TRUE(reader.ReadFrmFile(good));
  EXPECT_TRUE(reader.frmError().empty());
  EXPECT_EQ(reader.definition().m_columns.size(), 2u);
  reader.Close();
  EXPECT_TRUE(reader.definition().m_columns.empty());
}

}  // namespace
}  // namespace qm
