#include "values/real_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace qm {
namespace {

// The significant digits of |x| (no trailing zeros) and the position of the
// decimal point relative to them: x = 0.DIGITS * 10^point.
struct Digits {
  std::string digits;
  int point = 0;
};

// Parses the scientific form "d[.ddd]e[+-]xx" of std::to_chars.
Digits FromScientific(std::string_view s) {
  Digits out;
  size_t e = s.find('e');
  for (size_t i = 0; i < e && i < s.size(); ++i)
    if (s[i] >= '0' && s[i] <= '9') out.digits += s[i];
  int exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view ex = s.substr(e + 1);
    if (!ex.empty() && ex[0] == '+') ex.remove_prefix(1);
    std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
  }
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  out.point = exponent + 1;
  return out;
}

// The shortest digits that read back to x; when that takes more than
// maxDigits, x rounded to maxDigits significant digits.
Digits SignificantDigits(double x, int maxDigits) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  Digits shortest = FromScientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
  if (static_cast<int>(shortest.digits.size()) <= maxDigits) return shortest;
  r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, maxDigits - 1);
  return FromScientific(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

// Beyond these powers of ten the server writes FLOAT and DOUBLE with an
// exponent: numbers below 1e-15, and integers of 16 digits or more.
constexpr int kMaxPointForPlainForm = 15;

}  // namespace

// Negative zero shows as 0; the server shows infinities and NaN (which no
// statement stores) as 0 too.
std::string ServerRealText(double x, bool singlePrecision) {
  if (x == 0 || !std::isfinite(x)) return "0";
  Digits d = SignificantDigits(std::fabs(x), singlePrecision ? 6 : 17);
  const int len = static_cast<int>(d.digits.size());
  const int point = d.point;
  std::string out = x < 0 ? "-" : "";
  bool plain = point >= 1 - kMaxPointForPlainForm &&
               (point <= kMaxPointForPlainForm || len > point);
  if (plain) {
    if (point <= 0) {
      out += "0.";
      out.append(static_cast<size_t>(-point), '0');
      out += d.digits;
    } else if (len > point) {
      out += d.digits.substr(0, static_cast<size_t>(point));
      out += '.';
      out += d.digits.substr(static_cast<size_t>(point));
    } else {
      out += d.digits;
      out.append(static_cast<size_t>(point - len), '0');
    }
    return out;
  }
  out += d.digits[0];
  if (len > 1) out += "." + d.digits.substr(1);
  out += 'e';
  out += std::to_string(point - 1);
  return out;
}


std::string ServerFixedRealText(double x, unsigned decimals) {
  if (!std::isfinite(x)) return "0";
  // The column's scale is at most 30 digits.
  if (decimals > 30) decimals = 30;
  char buf[400];  // 309 integer digits at most, the point and 30 decimals
  int n = std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(decimals), x);
  std::string text(buf, n > 0 && static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : 0);
  if (!text.empty() && text[0] == '-' &&
      text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}

}  // namespace qm
