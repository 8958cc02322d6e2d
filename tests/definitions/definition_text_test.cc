/*
 * Checks two text helpers: ReadQuotedList, which splits blank-separated single-quoted items with
 * backslash escapes, and FirstLineValue, which returns the value of the first line that begins
 * with a key.
 */
#include "definitions/definition_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

TEST(DefinitionText, ReadQuotedList) {
  struct Case {
    const char* what;
    std::string value;
    bool ok;
    std::vector<std::string> items;
  } cases[] = {
      {"two items", "'a' 'b'", true, {"a", "b"}},
      {"empty", "", true, {}},
      {"empty item", "''", true, {""}},
      {"escapes", "'it\\'s' 'a\\\\' 'x\\ny'", true, {"it's", "a\\", "x\ny"}},
      {"more spaces between items", "'a'  'b' ", true, {"a", "b"}},
      {"not closed", "'a' 'b", false, {"a"}},
      {"backslash at the end", "'a\\", false, {}},
      {"no quote", "a", false, {}},
      {"text after an item", "'a'b", false, {"a"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> items;
    EXPECT_EQ(ReadQuotedList(ByteView(c.value), &items), c.ok) << c.what;
    // On failure the items read so far stay in the vector: "not closed" and "text after an item"
    // both keep "a".
    EXPECT_EQ(items, c.items) << c.what;
  }
}

TEST(DefinitionText, FirstLineValue) {
  std::string file = "TYPE=X\nkey=\nkey=second\nother=1";
  bool found = false;
  EXPECT_EQ(FirstLineValue(ByteView(file), "key=", &found).chars(), "");
  EXPECT_TRUE(found);
  EXPECT_EQ(FirstLineValue(ByteView(file), "other=", &found).chars(), "1");
  EXPECT_TRUE(found);
  // The key must start a line, so "ype=" does not match inside "TYPE=", and found is set back to
  // false on a miss.
  EXPECT_EQ(FirstLineValue(ByteView(file), "ype=", &found).chars(), "");
  EXPECT_FALSE(found);
}

}  // namespace
}  // namespace qm
