#include "definitions/file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "definitions/file_name_letters.h"
#include "engine/text.h"

namespace qm {
namespace {

TEST(DecodeFileName, DecodesTheServerEncoding) {
  struct Case {
    std::string stored, name;
  } cases[] = {
      {"orders", "orders"},
      {"Mixed_Case_09", "Mixed_Case_09"},
      {"my@002dtable", "my-table"},
      {"a@0020b@002e", "a b."},
      {"@0060tick@0060", "`tick`"},
      {"caf@0p_@1o", "caf\xC3\xA9_\xC3\xBC"},        // café_ü: two-character letters
      {"@0G@1j", "\xC3\x80\xC3\x9F"},                 // À ß
      {"@m0", "\xD0\xB6"},                            // ж
      {"@z@", "\xEF\xBD\x9A"},                        // U+FF5A: '@' as second character
      {"@zy", "\xE1\xBF\xB4"},                        // read, though never written
      {"@4e2d@6587", "\xE4\xB8\xAD\xE6\x96\x87"},     // 中文 in hex form
      {"@0041", "A"},
      {"#mysql50#old-name", "old-name"},              // stored without encoding
      {"#mysql50#", ""},
      // "@@@" and an encoded U+0000 end the name, as in the server.
      {"con@@@", "con"},
      {"ab@0000cd", "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeFileName(c.stored), c.name) << c.stored;
}

TEST(DecodeFileName, KeepsWhatIsNoValidSequence) {
  struct Case {
    std::string stored, name;
  } cases[] = {
      {"@", "@"},
      {"a@", "a@"},
      {"a@0", "a@0"},
      {"a@00", "a@00"},       // too short for the hex form, no letter "00"
      {"a@002", "a@002"},
      {"@002D", "@002D"},     // upper-case hex is never written
      {"@zz", "@zz"},         // no such letter
      {"@d800", "@d800"},     // a surrogate is no character
      {"@@", "@@"},
      {"a-b.c", "a-b.c"},     // characters the encoding never writes, kept
      {"@:;", "@:;"},
      {"@@002d", "@-"},       // the first '@' starts nothing; the second does
      {"caf\xC3\xA9", "caf\xC3\xA9"},  // raw UTF-8 stays UTF-8
      {"caf\xE9", "caf\xC3\xA9"},      // raw other bytes read as Windows-1252
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeFileName(c.stored), c.name) << c.stored;
}

// The decoder looks the letters up by binary search.
TEST(DecodeFileName, LetterTableIsSortedWithoutDuplicates) {
  ASSERT_GT(kFileNameLetterCount, 1000u);
  for (size_t i = 1; i < kFileNameLetterCount; ++i) {
    const FileNameLetter& a = kFileNameLetters[i - 1];
    const FileNameLetter& b = kFileNameLetters[i];
    EXPECT_TRUE(a.first < b.first || (a.first == b.first && a.second < b.second)) << i;
  }
  // Every letter decodes as itself through the public function.
  for (size_t i = 0; i < kFileNameLetterCount; ++i) {
    const FileNameLetter& l = kFileNameLetters[i];
    std::string expected;
    AppendUtf8(&expected, l.code_point);
    EXPECT_EQ(DecodeFileName(std::string("@") + l.first + l.second), expected) << l.first << l.second;
  }
}

}  // namespace
}  // namespace qm
