// Text conversions. Texts inside the engine are UTF-8 std::string.
#ifndef QUARRIMEND_ENGINE_TEXT_H_
#define QUARRIMEND_ENGINE_TEXT_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qm {

// The single-byte code page (Windows-1252) to UTF-8, byte for byte; the five
// bytes the code page leaves undefined map to the C1 controls of the same value.
std::string Cp1252ToUtf8(std::string_view bytes);
void AppendCp1252AsUtf8(std::string_view bytes, std::string* out);
// As above, up to the first zero byte.
std::string Cp1252ToUtf8UntilZero(std::string_view bytes);
// True when bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view bytes);
// bytes as they are when they are valid UTF-8, else through Windows-1252.
std::string Utf8OrCp1252(std::string_view bytes);
// UTF-8 text in the character encoding the C library's iconv knows as
// encoding ("CP1252", "SHIFT_JIS" ...). False, *out unspecified, when the
// encoding is unknown, the text is not UTF-8, or a character has no form in
// the encoding.
bool Utf8ToEncoding(std::string_view text, const char* encoding, std::string* out);
// Appends the UTF-8 form of a code point (replacement character when invalid).
void AppendUtf8(std::string* out, uint32_t code_point);
// UTF-8 text to UTF-16LE bytes; invalid sequences become U+FFFD.
std::string Utf8ToUtf16le(std::string_view text);
// For each of the eight bytes of x that equals c, the high bit of that
// byte: a byte of y is zero where x holds c, and (y - ones) & ~y sets the
// high bit of a zero byte (a borrow can only mark a byte above one that is
// marked already, so a result of 0 is exact). Scanners test eight bytes a
// step with it.
inline uint64_t BytesEqualTo(uint64_t x, uint8_t c) {
  constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
  const uint64_t y = x ^ (kOnes * c);
  return (y - kOnes) & ~y & kHighs;
}
// The word scans below find bytes by their place in a little-endian word.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the word scans read bytes little-endian");

// The length of the ASCII bytes text starts with (all of it when it has no
// byte of 0x80 or more); eight bytes a step, the last step overlapping the
// one before when the length is not a multiple of eight.
inline size_t AsciiPrefixLength(std::string_view text) {
  constexpr uint64_t kHighs = 0x8080808080808080u;
  const size_t size = text.size();
  if (size < 8) {
    size_t i = 0;
    while (i < size && static_cast<uint8_t>(text[i]) < 0x80) ++i;
    return i;
  }
  // The bytes before `at` are ASCII; the word at `at` is looked at next.
  for (size_t at = 0;; at = std::min(at + 8, size - 8)) {
    uint64_t x;
    std::memcpy(&x, text.data() + at, sizeof x);
    // Little-endian: the lowest set bit is in the first such byte.
    if (x & kHighs) return at + static_cast<size_t>(__builtin_ctzll(x & kHighs)) / 8;
    if (at + 8 == size) return size;
  }
}
// text without the copies of pad it ends with; eight bytes a step.
inline std::string_view WithoutTrailing(std::string_view text, char pad) {
  const uint64_t pads = 0x0101010101010101u * static_cast<uint8_t>(pad);
  size_t end = text.size();
  for (; end >= 8; end -= 8) {
    uint64_t x;
    std::memcpy(&x, text.data() + end - 8, sizeof x);
    // Little-endian: the highest byte that is not pad is the last one.
    if (const uint64_t other = x ^ pads)
      return text.substr(0, end - 8 + static_cast<size_t>(63 - __builtin_clzll(other)) / 8 + 1);
  }
  while (end > 0 && text[end - 1] == pad) --end;
  return text.substr(0, end);
}
// Appends a value as the mariadb client's batch (tab-separated) form writes
// it: a backslash, tab, newline and NUL as \\, \t, \n and \0.
void AppendBatchEscaped(std::string* out, std::string_view value);
// The same for the part of *out from position `from` on, in place: a
// formatter appends a value's text, then this escapes it.
void BatchEscapeFrom(std::string* out, size_t from);

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
LocalTime CurrentLocalTime();

}  // namespace qm

#endif  // QUARRIMEND_ENGINE_TEXT_H_
