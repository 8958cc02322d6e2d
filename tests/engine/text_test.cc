#include "engine/text.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(Text, Cp1252ToUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abc", "abc"},
      {"\x80", "\xE2\x82\xAC"},          // euro sign
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},  // été
      {"\x81", "\xC2\x81"},              // undefined in the code page: kept as C1
      {"\xFF", "\xC3\xBF"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp1252ToUtf8(c.in), c.out) << c.in;
  EXPECT_EQ(Cp1252ToUtf8UntilZero(std::string("ab\0cd", 5)), "ab");
}

// The converter steps eight bytes at a time over ASCII: a byte of the high
// half is found at every place of a longer text.
TEST(Text, Cp1252HighByteAnywhere) {
  for (size_t at = 0; at < 20; ++at) {
    std::string in(20, 'a'), want(at, 'a');
    in[at] = '\xE9';
    want += "\xC3\xA9" + std::string(19 - at, 'a');
    EXPECT_EQ(Cp1252ToUtf8(in), want) << at;
  }
}

// The word scans against a byte-by-byte answer: every length up to 20,
// with a high byte (or a last byte that is not pad) at every place.
TEST(Text, WordScansAgreeWithBytes) {
  for (size_t size = 0; size <= 20; ++size) {
    for (size_t at = 0; at <= size; ++at) {
      std::string text(size, 'a');
      if (at < size) text[at] = '\x80';
      EXPECT_EQ(AsciiPrefixLength(text), at) << size << " " << at;
      std::string padded(size, ' ');
      if (at < size) padded[at] = 'x';
      // No byte other than pad: nothing is left.
      EXPECT_EQ(WithoutTrailing(padded, ' '), padded.substr(0, at < size ? at + 1 : 0)) << size << " " << at;
    }
  }
  EXPECT_EQ(AsciiPrefixLength("ab\x7F\x01" "cdefghij\xFF"), 12u);
  EXPECT_EQ(WithoutTrailing("a b  \t  ", ' '), "a b  \t");
}

// Each character the batch form escapes, at every place of a text longer
// than the eight-byte steps, escaped by both calls alike; the part of the
// line before `from` is left as it is.
TEST(Text, BatchEscapes) {
  const struct {
    char c;
    const char* escaped;
  } escapes[] = {{'\\', "\\\\"}, {'\t', "\\t"}, {'\n', "\\n"}, {'\0', "\\0"}};
  for (const auto& e : escapes) {
    for (size_t at = 0; at < 20; ++at) {
      std::string in(20, 'x');
      in[at] = e.c;
      const std::string want = std::string(at, 'x') + e.escaped + std::string(19 - at, 'x');
      std::string appended = "\tp";
      AppendBatchEscaped(&appended, in);
      EXPECT_EQ(appended, "\tp" + want) << at;
      std::string inPlace = "\tp" + in;
      BatchEscapeFrom(&inPlace, 2);
      EXPECT_EQ(inPlace, "\tp" + want) << at;
    }
  }
  std::string plain = "a plain text, longer than eight bytes";
  BatchEscapeFrom(&plain, 0);
  EXPECT_EQ(plain, "a plain text, longer than eight bytes");
  // Bytes next to the escaped ones (8, 11, '[', ']') are not taken for them.
  std::string near = "\x08\x0B[]\x08\x0B[]\x08\x0B[]";
  BatchEscapeFrom(&near, 0);
  EXPECT_EQ(near, "\x08\x0B[]\x08\x0B[]\x08\x0B[]");
}

TEST(Text, Utf8Validity) {
  struct Case {
    std::string in;
    bool valid;
  } cases[] = {
      {"plain", true},
      {"\xC3\xA9", true},
      {"\xE6\x97\xA5\xE6\x9C\xAC", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},              // truncated
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xE9t\xE9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.in), c.valid) << c.in;
  EXPECT_EQ(Utf8OrCp1252("\xE9"), "\xC3\xA9");
  EXPECT_EQ(Utf8OrCp1252("\xC3\xA9"), "\xC3\xA9");
}

// Through the C library's converters: a character an encoding lacks, text
// that is not UTF-8 or an encoding no converter knows gives nothing.
TEST(Text, Utf8ToEncoding) {
  struct Case {
    std::string in;
    const char* encoding;
    bool converts;
    std::string out;
  } cases[] = {
      {"caf\xC3\xA9", "CP1252", true, "caf\xE9"},
      {"\xE2\x82\xAC", "CP1252", true, "\x80"},  // the euro sign
      {"", "CP1252", true, ""},
      {"\xD0\xBF\xD1\x80", "CP1251", true, "\xEF\xF0"},
      {"\xE6\x97\xA5", "SHIFT_JIS", true, "\x93\xFA"},
      {"\xD0\xBF", "CP1252", false, ""},
      {"\xF0\x9F\x98\x80", "GBK", false, ""},
      {"\xE9", "CP1252", false, ""},  // not UTF-8
      {"a", "NO-SUCH-ENCODING", false, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Utf8ToEncoding(c.in, c.encoding, &out), c.converts) << c.in << " " << c.encoding;
    if (c.converts) {
      EXPECT_EQ(out, c.out) << c.in << " " << c.encoding;
    }
  }
}

TEST(Text, Utf8ToUtf16le) {
  EXPECT_EQ(Utf8ToUtf16le("A\r\n"), std::string("A\0\r\0\n\0", 6));
  EXPECT_EQ(Utf8ToUtf16le("\xE2\x82\xAC"), std::string("\xAC\x20", 2));
  EXPECT_EQ(Utf8ToUtf16le("\xF0\x9F\x98\x80"), std::string("\x3D\xD8\x00\xDE", 4));
  EXPECT_EQ(Utf8ToUtf16le("\xFF"), std::string("\xFD\xFF", 2));
}

}  // namespace
}  // namespace qm
