#include "engine/text.h"

#include <iconv.h>

#include <cstring>
#include <ctime>
#include <utility>

namespace qm {

namespace {

// Windows-1252 bytes 0x80..0x9F; the undefined ones keep their C1 value.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one UTF-8 sequence at text[*i]; returns the code point and advances
// *i, or returns -1 (advancing by one byte) when the sequence is malformed.
int32_t NextCodePoint(std::string_view text, size_t* i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t b0 = byte(*i);
  if (b0 < 0x80) {
    ++*i;
    return b0;
  }
  size_t need;
  uint32_t cp, min;
  if ((b0 & 0xE0) == 0xC0) {
    need = 1, cp = b0 & 0x1Fu, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    need = 2, cp = b0 & 0x0Fu, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    need = 3, cp = b0 & 0x07u, min = 0x10000;
  } else {
    ++*i;
    return -1;
  }
  if (text.size() - *i <= need) {
    ++*i;
    return -1;
  }
  for (size_t k = 1; k <= need; ++k) {
    uint8_t b = byte(*i + k);
    if ((b & 0xC0) != 0x80) {
      ++*i;
      return -1;
    }
    cp = (cp << 6) | (b & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++*i;
    return -1;
  }
  *i += need + 1;
  return static_cast<int32_t>(cp);
}

}  // namespace

void AppendUtf8(std::string* out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendCp1252AsUtf8(std::string_view bytes, std::string* out) {
  // Most text is ASCII, which reads the same in both.
  const size_t ascii = AsciiPrefixLength(bytes);
  out->append(bytes.substr(0, ascii));
  if (ascii == bytes.size()) return;
  out->reserve(out->size() + bytes.size() - ascii + 8);
  for (char c : bytes.substr(ascii)) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out->push_back(c);
    } else if (b < 0xA0) {
      AppendUtf8(out, kCp1252High[b - 0x80]);
    } else {
      AppendUtf8(out, b);
    }
  }
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  AppendCp1252AsUtf8(bytes, &out);
  return out;
}

namespace {

// The letter after the backslash of each byte the batch form escapes; 0 for
// the bytes written as they are.
struct BatchEscapes {
  char letter[256] = {};
  constexpr BatchEscapes() {
    letter[static_cast<unsigned char>('\\')] = '\\';
    letter[static_cast<unsigned char>('\t')] = 't';
    letter[static_cast<unsigned char>('\n')] = 'n';
    letter[0] = '0';
  }
};
constexpr BatchEscapes kBatchEscapes;

// The position of the first byte of value the batch form escapes; npos
// when none is.
size_t FirstBatchEscape(std::string_view value) {
  // Eight bytes a step while none of them is one to escape.
  size_t i = 0;
  for (; value.size() - i >= 8; i += 8) {
    uint64_t x;
    std::memcpy(&x, value.data() + i, sizeof x);
    if (BytesEqualTo(x, 0) | BytesEqualTo(x, '\t') | BytesEqualTo(x, '\n') | BytesEqualTo(x, '\\')) break;
  }
  for (; i < value.size(); ++i)
    if (kBatchEscapes.letter[static_cast<unsigned char>(value[i])]) return i;
  return std::string_view::npos;
}

}  // namespace

void AppendBatchEscaped(std::string* out, std::string_view value) {
  size_t first = FirstBatchEscape(value);
  if (first == std::string_view::npos) {
    out->append(value);
    return;
  }
  // Runs of plain characters are copied whole.
  size_t plain = 0;
  for (size_t i = first; i < value.size(); ++i) {
    const char letter = kBatchEscapes.letter[static_cast<unsigned char>(value[i])];
    if (letter == 0) continue;
    out->append(value.substr(plain, i - plain));
    out->push_back('\\');
    out->push_back(letter);
    plain = i + 1;
  }
  out->append(value.substr(plain));
}

void BatchEscapeFrom(std::string* out, size_t from) {
  if (from >= out->size()) return;
  const size_t first = FirstBatchEscape(std::string_view(*out).substr(from));
  if (first == std::string_view::npos) return;
  // Values that need an escape are rare: their tail is copied out once.
  const std::string tail = out->substr(from + first);
  out->resize(from + first);
  AppendBatchEscaped(out, tail);
}

std::string Cp1252ToUtf8UntilZero(std::string_view bytes) {
  size_t zero = bytes.find('\0');
  return Cp1252ToUtf8(zero == std::string_view::npos ? bytes : bytes.substr(0, zero));
}

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size())
    if (NextCodePoint(bytes, &i) < 0) return false;
  return true;
}

std::string Utf8OrCp1252(std::string_view bytes) {
  return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

bool Utf8ToEncoding(std::string_view text, const char* encoding, std::string* out) {
  out->clear();
  if (!IsValidUtf8(text)) return false;
  iconv_t converter = iconv_open(encoding, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  // A character takes at most four bytes in any encoding named here, and at
  // least one in UTF-8; the rest is room for a shift sequence.
  std::string buffer(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* to = buffer.data();
  size_t toLeft = buffer.size();
  bool converted = iconv(converter, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1) && inLeft == 0 &&
                   iconv(converter, nullptr, nullptr, &to, &toLeft) != static_cast<size_t>(-1);
  iconv_close(converter);
  if (!converted) return false;
  buffer.resize(buffer.size() - toLeft);
  *out = std::move(buffer);
  return true;
}

std::string Utf8ToUtf16le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  auto unit = [&](uint32_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>((u >> 8) & 0xFF));
  };
  size_t i = 0;
  while (i < text.size()) {
    int32_t cp = NextCodePoint(text, &i);
    uint32_t c = cp < 0 ? 0xFFFDu : static_cast<uint32_t>(cp);
    if (c >= 0x10000) {
      c -= 0x10000;
      unit(0xD800 + (c >> 10));
      unit(0xDC00 + (c & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

LocalTime CurrentLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  return t;
}

}  // namespace qm
