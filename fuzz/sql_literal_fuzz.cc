// Arbitrary bytes as a value, to its SQL literal and back: byte 0 picks the
// kind of value, the rest gives it. The literal must be one literal, whole
// (nothing after it), and read back with the server's rules as the same
// value: strings as the same bytes, binary values and BIT as the same bytes
// in hex, numbers as the same number. A small reader of the forms the
// writer uses checks it here.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "save/sql_text.h"
#include "values/value.h"

namespace {

[[noreturn]] void Mismatch() { __builtin_trap(); }

// 'text': the bytes it stands for, with the server's backslash escapes.
// False when the literal is not one quoted string running to the end.
bool ReadQuoted(std::string_view literal, std::string* out) {
  if (literal.size() < 2 || literal.front() != '\'' || literal.back() != '\'') return false;
  out->clear();
  for (size_t i = 1; i + 1 < literal.size(); ++i) {
    char c = literal[i];
    // A quote may stand only doubled or escaped: one alone would end the
    // literal early. The writer escapes it.
    if (c == '\'') return false;
    // Bytes that a client or a dump reader might take for the end of a
    // line or of the input are always escaped.
    if (c == '\0' || c == '\n' || c == '\r' || c == '\x1a') return false;
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    if (i + 2 >= literal.size()) return false;  // the backslash would escape the closing quote
    switch (literal[++i]) {
      case '0': out->push_back('\0'); break;
      case 'n': out->push_back('\n'); break;
      case 'r': out->push_back('\r'); break;
      case 'Z': out->push_back('\x1a'); break;
      case '\\': out->push_back('\\'); break;
      case '\'': out->push_back('\''); break;
      default: return false;  // not a form the writer uses
    }
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// X'..' (or '' for no bytes): its bytes.
bool ReadHex(std::string_view literal, std::string* out) {
  out->clear();
  if (literal == "''") return true;
  if (literal.size() < 3 || literal.substr(0, 2) != "X'" || literal.back() != '\'') return false;
  std::string_view digits = literal.substr(2, literal.size() - 3);
  if (digits.empty() || digits.size() % 2) return false;
  for (size_t i = 0; i < digits.size(); i += 2) {
    int hi = HexDigit(digits[i]), lo = HexDigit(digits[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi << 4 | lo));
  }
  return true;
}

// [-]digits: the magnitude and the sign.
bool ReadInteger(std::string_view literal, uint64_t* magnitude, bool* negative) {
  *negative = !literal.empty() && literal[0] == '-';
  std::string_view digits = literal.substr(*negative ? 1 : 0);
  if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return false;
  *magnitude = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    uint64_t d = static_cast<uint64_t>(c - '0');
    if (*magnitude > (UINT64_MAX - d) / 10) return false;
    *magnitude = *magnitude * 10 + d;
  }
  return true;
}

uint64_t Take64(const uint8_t* data, size_t size) {
  uint64_t v = 0;
  for (size_t i = 0; i < 8 && i < size; ++i) v |= uint64_t{data[i]} << (8 * i);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  qm::Value v;
  std::string literal, back;
  switch (data[0] % 9) {
    case 0:
    case 1:
    case 2: {
      // Character data, a SET's members, an ENUM's member: a quoted string.
      static const qm::ValueKind kKinds[] = {qm::ValueKind::kString, qm::ValueKind::kSet, qm::ValueKind::kEnum};
      v.kind = kKinds[data[0] % 9];
      v.u = 1;
      v.bytes.assign(rest);
      qm::AppendSqlLiteral(v, &literal);
      if (!ReadQuoted(literal, &back) || back != v.bytes) Mismatch();
      break;
    }
    case 3:
    case 4: {
      // Binary strings, BLOBs, geometry: hex.
      v.kind = data[0] % 9 == 3 ? qm::ValueKind::kBinary : qm::ValueKind::kGeometry;
      v.bytes.assign(rest);
      qm::AppendSqlLiteral(v, &literal);
      if (!ReadHex(literal, &back) || back != v.bytes) Mismatch();
      break;
    }
    case 5: {
      // BIT(1..64): its (width + 7) / 8 bytes, big-endian.
      v.kind = qm::ValueKind::kBit;
      v.width = size > 1 ? data[1] % 64 + 1 : 1;
      v.u = Take64(data + 2, size > 2 ? size - 2 : 0);
      if (v.width < 64) v.u &= (uint64_t{1} << v.width) - 1;
      qm::AppendSqlLiteral(v, &literal);
      if (!ReadHex(literal, &back) || back.size() != (v.width + 7) / 8) Mismatch();
      uint64_t read = 0;
      for (char c : back) read = read << 8 | static_cast<unsigned char>(c);
      if (read != v.u) Mismatch();
      break;
    }
    case 6: {
      // Integers, signed and unsigned.
      const bool isSigned = size > 1 && (data[1] & 1);
      const uint64_t bits = Take64(data + 2, size > 2 ? size - 2 : 0);
      v.kind = isSigned ? qm::ValueKind::kSigned : qm::ValueKind::kUnsigned;
      v.i = static_cast<int64_t>(bits);
      v.u = bits;
      qm::AppendSqlLiteral(v, &literal);
      uint64_t magnitude;
      bool negative;
      if (!ReadInteger(literal, &magnitude, &negative)) Mismatch();
      if (isSigned ? (negative ? 0 - magnitude : magnitude) != bits || (negative != (v.i < 0))
                   : negative || magnitude != bits)
        Mismatch();
      break;
    }
    case 7: {
      // FLOAT and DOUBLE: the number the server reads from the text (a
      // FLOAT column narrows the double it reads); NULL for no number.
      const bool single = size > 1 && (data[1] & 1);
      const uint64_t bits = Take64(data + 2, size > 2 ? size - 2 : 0);
      double d;
      if (single) {
        float f;
        uint32_t b32 = static_cast<uint32_t>(bits);
        std::memcpy(&f, &b32, sizeof f);
        d = f;
      } else {
        std::memcpy(&d, &bits, sizeof d);
      }
      v.kind = single ? qm::ValueKind::kFloat : qm::ValueKind::kDouble;
      v.d = d;
      qm::AppendSqlLiteral(v, &literal);
      if (!std::isfinite(d)) {
        if (literal != "NULL") Mismatch();
        break;
      }
      char* end = nullptr;
      const double read = std::strtod(literal.c_str(), &end);
      if (literal.empty() || end != literal.c_str() + literal.size()) Mismatch();
      if (single ? static_cast<float>(read) != static_cast<float>(d) : read != d) Mismatch();
      if (single && std::signbit(static_cast<float>(read)) != std::signbit(d)) Mismatch();
      break;
    }
    case 8: {
      // DECIMAL text: written as it is when it is a number, else NULL.
      v.kind = qm::ValueKind::kDecimal;
      v.bytes.assign(rest);
      qm::AppendSqlLiteral(v, &literal);
      if (literal != "NULL") {
        if (literal != v.bytes) Mismatch();
        char* end = nullptr;
        std::strtod(literal.c_str(), &end);
        if (end != literal.c_str() + literal.size()) Mismatch();
      }
      break;
    }
  }
  return 0;
}
