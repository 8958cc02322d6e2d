#include "engine/collations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/folder.h"
#include "tests/test_util.h"

namespace qm {
namespace {

std::string CommittedTable() {
  return JoinPath(testing_util::SourceDir(), std::string("engine/") + kCollationFileName);
}

// The committed table holds the rows MariaDB reports for well-known numbers.
TEST(CollationTable, CommittedFileHasKnownRows) {
  CollationTable table;
  ASSERT_TRUE(table.LoadFile(CommittedTable()));
  EXPECT_GT(table.size(), 300u);
  struct Case {
    uint32_t number;
    uint32_t min_bytes, max_bytes;
    const char* collation;
    const char* charset;
  } cases[] = {
      {8, 1, 1, "latin1_swedish_ci", "latin1"},
      {33, 1, 3, "utf8mb3_general_ci", "utf8mb3"},
      {45, 1, 4, "utf8mb4_general_ci", "utf8mb4"},
      {46, 1, 4, "utf8mb4_bin", "utf8mb4"},
      {63, 1, 1, "binary", "binary"},
      {35, 2, 2, "ucs2_general_ci", "ucs2"},
      {54, 2, 4, "utf16_general_ci", "utf16"},
      {56, 2, 4, "utf16le_general_ci", "utf16le"},
      {60, 4, 4, "utf32_general_ci", "utf32"},
      {224, 1, 4, "utf8mb4_unicode_ci", "utf8mb4"},
      {2304, 1, 4, "utf8mb4_uca1400_ai_ci", "utf8mb4"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(table.Contains(c.number)) << c.number;
    const CHARSETDEF& def = table.Lookup(c.number);
    EXPECT_EQ(def.minBytes, c.min_bytes) << c.number;
    EXPECT_EQ(def.maxBytes, c.max_bytes) << c.number;
    EXPECT_EQ(def.collationName, c.collation) << c.number;
    EXPECT_EQ(def.charsetName, c.charset) << c.number;
  }
  EXPECT_FALSE(table.Contains(0));
}

// Writing the loaded table gives back the committed file byte for byte: the
// file is sorted by number and holds nothing the loader skips.
TEST(CollationTable, CommittedFileRoundTrips) {
  std::string bytes = testing_util::ReadWholeFile(CommittedTable());
  CollationTable table;
  size_t records = table.Parse(ByteView(bytes));
  EXPECT_EQ(records, table.size());
  std::vector<uint8_t> written = table.Serialize();
  EXPECT_EQ(std::string(written.begin(), written.end()), bytes);
}

// A file cut anywhere inside a record keeps every record before the cut.
TEST(CollationTable, DamagedTailKeepsEarlierRecords) {
  CollationTable source;
  source.Add(8, {1, 1, "latin1_swedish_ci", "latin1"});
  source.Add(45, {1, 4, "utf8mb4_general_ci", "utf8mb4"});
  std::vector<uint8_t> image = source.Serialize();
  const size_t first_record = 4 * 5 + 17 + 6;
  ASSERT_GT(image.size(), first_record);
  // Cuts inside the fixed fields, the first name, the second length and the
  // second name of the last record.
  for (size_t cut : {first_record + 3, first_record + 18, first_record + 16 + 18 + 2,
                     image.size() - 1}) {
    CollationTable table;
    EXPECT_EQ(table.Parse(ByteView(image.data(), cut)), 1u) << cut;
    EXPECT_TRUE(table.Contains(8)) << cut;
    EXPECT_FALSE(table.Contains(45)) << cut;
  }
  // A name length far beyond the file ends the parse without reading past it.
  std::vector<uint8_t> huge = image;
  huge[first_record + 12] = 0xFF;
  huge[first_record + 15] = 0x7F;
  CollationTable table;
  EXPECT_EQ(table.Parse(ByteView(huge)), 1u);
  EXPECT_EQ(table.Lookup(45).collationName, "");
  // A record numbered 0 is read past: 0 answers "no such collation".
  std::vector<uint8_t> zero = image;
  zero[0] = 0;
  CollationTable withZero;
  EXPECT_EQ(withZero.Parse(ByteView(zero)), 2u);
  EXPECT_FALSE(withZero.Contains(0));
  EXPECT_TRUE(withZero.Contains(45));
  EXPECT_EQ(withZero.FindCollation("latin1_swedish_ci"), 0u);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The table is looked for in the current folder first, then beside the
// executable and in the installed data folder.
TEST(CollationTable, CurrentFolderComesFirst) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  testing_util::TempDir here;
  CHARSETDEF def;
  def.minBytes = 1;
  def.maxBytes = 7;
  def.collationName = "probe_ci";
  def.charsetName = "probe";
  CollationTable written;
  written.Add(4242, def);
  std::vector<uint8_t> image = written.Serialize();
  here.WriteFile(kCollationFileName, std::string(image.begin(), image.end()));
  ASSERT_EQ(chdir(here.path().c_str()), 0);
  CollationTable table;
  std::string used = table.LoadFromKnownPlaces();
  EXPECT_EQ(used, kCollationFileName);
  EXPECT_EQ(table.Lookup(4242).maxBytes, 7u);

  // Elsewhere the other places are tried; an unknown number still gives zeros.
  testing_util::TempDir empty;
  ASSERT_EQ(chdir(empty.path().c_str()), 0);
  CollationTable other;
  used = other.LoadFromKnownPlaces();
  EXPECT_NE(used, kCollationFileName);
  EXPECT_EQ(other.Lookup(4242).maxBytes, 0u);
  ASSERT_EQ(chdir(previous), 0);
}

// The utf8mb4 collations only MySQL 8 numbers are known without the file;
// a record of the file takes precedence.
TEST(CollationTable, MySql8CollationsAreKnown) {
  CollationTable table;
  const struct {
    uint32_t number;
    const char* name;
  } cases[] = {{255, "utf8mb4_0900_ai_ci"}, {278, "utf8mb4_0900_as_cs"}, {309, "utf8mb4_0900_bin"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const CHARSETDEF& def = table.Lookup(c.number);
    EXPECT_EQ(def.collationName, c.name);
    EXPECT_EQ(def.charsetName, "utf8mb4");
    EXPECT_EQ(def.minBytes, 1u);
    EXPECT_EQ(def.maxBytes, 4u);
  }
  EXPECT_EQ(table.Lookup(272).maxBytes, 0u);  // no collation of MySQL 8 has it
  EXPECT_EQ(table.Lookup(310).maxBytes, 0u);
  table.Add(255, CHARSETDEF{1, 3, "other", "utf8mb3"});
  EXPECT_EQ(table.Lookup(255).maxBytes, 3u);
}

}  // namespace
}  // namespace qm
