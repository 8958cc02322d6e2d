#include "definitions/token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Every token NextToken gives while MoreTokens says there are more.
std::vector<std::string> AllTokens(const std::string& text, const std::string* separator) {
  CToken token(text);
  if (separator) token.SetSeparator(*separator);
  std::vector<std::string> out;
  for (int guard = 0; token.MoreTokens() && guard < 100; ++guard) out.push_back(token.NextToken());
  return out;
}

TEST(CToken, SplitsAtTheSeparator) {
  struct Case {
    std::string text;
    const char* separator;  // null: the default, one space
    std::vector<std::string> tokens;
  } cases[] = {
      {"a,b,c", ",", {"a", "b", "c"}},
      {"a b c", nullptr, {"a", "b", "c"}},
      {"abc", ",", {}},              // no separator: no token at all
      {"", ",", {}},
      {"a,", ",", {"a", ""}},        // the part after the last separator, even empty
      {",a", ",", {"", "a"}},
      {"a,,b", ",", {"a", "", "b"}},
      // A separator of several characters: the tokens after the first keep
      // all of it but its first character.
      {"x--y--z", "--", {"x", "-y", "-z"}},
      {"pre<sep>one<sep>two", "<sep>", {"pre", "sep>one", "sep>two"}},
  };
  for (const Case& c : cases) {
    std::string separator = c.separator ? c.separator : "";
    EXPECT_EQ(AllTokens(c.text, c.separator ? &separator : nullptr), c.tokens)
        << c.text << " / " << separator;
  }
}

TEST(CToken, NextTokenWithoutSeparatorGivesNothingThenTheText) {
  CToken token("abc");
  token.SetSeparator(",");
  EXPECT_FALSE(token.MoreTokens());
  EXPECT_EQ(token.NextToken(), "");
  EXPECT_TRUE(token.MoreTokens());
  EXPECT_EQ(token.NextToken(), "abc");
  EXPECT_FALSE(token.MoreTokens());
}

TEST(CToken, EmptySeparatorEnds) {
  // An empty separator would "occur" everywhere; it must not loop for ever.
  CToken token("abc");
  token.SetSeparator("");
  EXPECT_FALSE(token.MoreTokens());
  EXPECT_EQ(token.NextToken(), "");
  EXPECT_EQ(token.NextToken(), "abc");
  EXPECT_FALSE(token.MoreTokens());
}

}  // namespace
}  // namespace qm
