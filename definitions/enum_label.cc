#include "definitions/enum_label.h"

#include <cstdint>

#include "engine/byte_view.h"
#include "engine/text.h"

namespace qm {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// False when hex is not an even run of hex digits.
bool Unhex(std::string_view hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexDigit(hex[i]);
    int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<char>((high << 4) | low));
  }
  return true;
}

// UTF-16 (either byte order) to UTF-8; a lone surrogate or an odd last byte
// becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian) {
  ByteView view(bytes);
  std::string out;
  size_t i = 0;
  auto unit = [&](size_t at) { return big_endian ? view.u16be(at) : view.u16le(at); };
  // Each turn consumes two or four bytes.
  while (view.has(i, 2)) {
    uint32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF && view.has(i, 2)) {
      uint32_t low = unit(i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        i += 2;
        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      }
    }
    AppendUtf8(&out, u);
  }
  if (i < view.size()) AppendUtf8(&out, 0xFFFD);
  return out;
}

std::string Utf32ToUtf8(std::string_view bytes) {
  ByteView view(bytes);
  std::string out;
  size_t i = 0;
  // Each turn consumes four bytes.
  for (; view.has(i, 4); i += 4) AppendUtf8(&out, view.u32be(i));
  if (i < view.size()) AppendUtf8(&out, 0xFFFD);
  return out;
}

std::string WideToUtf8(std::string_view bytes, std::string_view charset_name) {
  if (charset_name == "utf32") return Utf32ToUtf8(bytes);
  if (charset_name == "utf16le") return Utf16ToUtf8(bytes, false);
  return Utf16ToUtf8(bytes, true);  // ucs2, utf16
}

}  // namespace

std::string EnumLabelToUtf8(std::string_view stored, const CHARSETDEF& charset) {
  if (charset.minBytes > 1) {
    std::string bytes;
    if (Unhex(stored, &bytes)) return WideToUtf8(bytes, charset.charsetName);
    return Utf8OrCp1252(stored);
  }
  if (charset.charsetName == "latin1") return Cp1252ToUtf8(stored);
  return Utf8OrCp1252(stored);
}

}  // namespace qm
