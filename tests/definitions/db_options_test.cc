// A database's db.opt: its default character set and collation, and
// nothing from a file that is missing or whose values are no names.
#include "definitions/db_options.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_util.h"

namespace qm {
namespace {

// Each case parses a whole db.opt text. The expectations show that CR LF line ends and a missing
// last line end still give both values. A value carrying ';' or an empty value gives nothing, and
// a key is found only at the very start of a line.
TEST(DatabaseOptions, Lines) {
  struct Case {
    const char* what;
    std::string bytes, charset, collation;
  } cases[] = {
      {"as the server writes it", "default-character-set=latin1\ndefault-collation=latin1_german1_ci\n", "latin1",
       "latin1_german1_ci"},
      {"CR LF, no last line end", "default-character-set=cp1251\r\ndefault-collation=cp1251_bin", "cp1251",
       "cp1251_bin"},
      {"collation only", "default-collation=utf8mb4_unicode_ci\n", "", "utf8mb4_unicode_ci"},
      {"empty file", "", "", ""},
      {"values that are no names", "default-character-set=latin1;\ndefault-collation=\n", "", ""},
      {"a key not at the start of its line", " default-character-set=latin1\n", "", ""},
  };
  for (const Case& c : cases) {
    DatabaseOptions options = DatabaseOptionsFromText(c.bytes);
    EXPECT_EQ(options.charset, c.charset) << c.what;
    EXPECT_EQ(options.collation, c.collation) << c.what;
  }
}

TEST(DatabaseOptions, Folders) {
  testing_util::TempDir dir;
  // A new TempDir holds no db.opt, so the read yields an empty charset instead of failing; writing
  // the file into the same folder then gives both values.
  EXPECT_EQ(ReadDatabaseOptions(dir.path()).charset, "");
  dir.WriteFile("db.opt", "default-character-set=latin1\ndefault-collation=latin1_german1_ci\n");
  DatabaseOptions options = ReadDatabaseOptions(dir.path());
  EXPECT_EQ(options.charset, "latin1");
  EXPECT_EQ(options.collation, "latin1_german1_ci");
}

}  // namespace
}  // namespace qm
