/*
 * Turns the bytes of one stored field into the parts of a Value. DecodeFieldValue picks a helper
 * by column type. Integers are sign-extended, and packed DECIMALs are rebuilt from groups of nine
 * digits. The temporal forms are split into calendar and clock parts, and character data is
 * converted to UTF-8 either by built-in code-unit readers or by iconv. The only shared state is a
 * per-thread cache of iconv descriptors: it is filled on the first use of each character set and
 * closed when its thread ends.
 */
#include "myisam/field_decoder.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "engine/text.h"

namespace qm {
namespace {

// Bytes of a packed group of 0..9 decimal digits.
constexpr size_t kDigitBytes[10] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
// A group of n digits is valid only below kPowers10[n]; kPowers10[9] bounds a full nine-digit
// group.
constexpr uint32_t kPowers10[10] = {1,      10,      100,      1000,      10000,
                                    100000, 1000000, 10000000, 100000000, 1000000000};
constexpr uint32_t kDigitsPerGroup = 9;

// Left-pads with zeros to digits characters and leaves longer numbers as they are, e.g. Padded(42,
// 5) gives "00042".
std::string Padded(uint32_t v, size_t digits) {
  std::string s = std::to_string(v);
  if (s.size() < digits) s.insert(0, digits - s.size(), '0');
  return s;
}

// Fraction bytes after a TIME2/DATETIME2/TIMESTAMP2 value, in microseconds.
uint32_t FractionMicroseconds(ByteView b, uint32_t precision) {
  // One byte holds two digits, so it is scaled by 10000; two bytes hold four digits, scaled by
  // 100; three bytes are already microseconds. For example, precision 2 stores byte 42, which
  // gives 420000 µs, and precision 0 has no bytes, which gives 0.
  switch (FractionBytes(precision)) {
    case 1: return uint32_t{b.u8(0)} * 10000u;
    case 2: return uint32_t{b.u16be(0)} * 100u;
    case 3: return b.u24be(0);
    default: return 0;
  }
}

// Hour sits from bit 12 (10 bits), minute in bits 6-11 and second in bits 0-5, e.g.
// (13<<12)|(5<<6)|7 gives 13, 5 and 7.
void SplitTimeOfDay(uint64_t hms, TemporalParts* t) {
  t->hour = static_cast<uint32_t>((hms >> 12) & 0x3FF);
  t->minute = static_cast<uint32_t>((hms >> 6) & 0x3F);
  t->second = static_cast<uint32_t>(hms & 0x3F);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void CivilFromDays(int64_t days, TemporalParts* t) {
  // Moves the count to a calendar that starts in March, so the leap day ends each year, and splits
  // it into 400-year eras of 146097 days; negative counts round the era downward. Day 0 traces to
  // era 4, doe 135080, yoe 369, doy 306 and mp 10, which gives month 1, day 1 and year 369 + 1600
  // + 1.
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t doe = days - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t day = doy - (153 * mp + 2) / 5 + 1;
  int64_t month = mp < 10 ? mp + 3 : mp - 9;
  int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  t->year = static_cast<uint32_t>(year);
  t->month = static_cast<uint32_t>(month);
  t->day = static_cast<uint32_t>(day);
}

// ---- character sets ----

void AppendCodeUnits(std::string_view bytes, size_t unit, bool bigEndian, std::string* out) {
  // Each whole unit becomes one code point with no surrogate or range check; a cut-short last unit
  // adds a single U+FFFD.
  ByteView b(bytes);
  // Bounded by the value's length: each round takes unit bytes.
  for (size_t i = 0; i + unit <= b.size(); i += unit)
    AppendUtf8(out, static_cast<uint32_t>(bigEndian ? b.uint_be(i, unit) : b.uint_le(i, unit)));
  if (b.size() % unit) AppendUtf8(out, 0xFFFD);
}

// Joins a high surrogate with the low one after it. For example, D83D DE00 gives 0x10000 + (0x3D
// << 10) + 0x200 = 0x1F600. A lone surrogate becomes U+FFFD, and an odd last byte adds another
// U+FFFD.
void AppendUtf16(std::string_view bytes, bool bigEndian, std::string* out) {
  ByteView b(bytes);
  auto unitAt = [&](size_t i) -> uint32_t { return bigEndian ? b.u16be(i) : b.u16le(i); };
  size_t i = 0;
  // Bounded by the value's length: each round takes 2 or 4 bytes.
  while (i + 2 <= b.size()) {
    uint32_t u = unitAt(i);
    i += 2;
    // When the next unit is not a low surrogate, only u is consumed: it falls through to U+FFFD
    // and the next unit is read again on its own in the next round.
    if (u >= 0xD800 && u < 0xDC00 && i + 2 <= b.size()) {
      uint32_t low = unitAt(i);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
  }
  if (i < b.size()) AppendUtf8(out, 0xFFFD);
}

// Character set names of the collation table that iconv spells differently.
const char* IconvName(const std::string& charset) {
  // Built once. A set that is not listed returns nullptr, and DecodeStoredText then falls back to
  // Utf8OrCp1252.
  static const std::map<std::string, const char*> names = {
      {"latin2", "ISO-8859-2"},   {"latin5", "ISO-8859-9"},    {"latin7", "ISO-8859-13"},
      {"greek", "ISO-8859-7"},    {"hebrew", "ISO-8859-8"},    {"koi8r", "KOI8-R"},
      {"koi8u", "KOI8-U"},        {"cp1250", "CP1250"},        {"cp1251", "CP1251"},
      {"cp1256", "CP1256"},       {"cp1257", "CP1257"},        {"cp850", "CP850"},
      {"cp852", "CP852"},         {"cp866", "CP866"},          {"cp932", "CP932"},
      {"sjis", "SHIFT_JIS"},      {"ujis", "EUC-JP"},          {"eucjpms", "EUC-JP-MS"},
      {"euckr", "EUC-KR"},        {"gb2312", "GB2312"},        {"gbk", "GBK"},
      {"gb18030", "GB18030"},     {"big5", "BIG5"},            {"tis620", "TIS-620"},
      {"macroman", "MACINTOSH"},  {"macce", "MAC-CENTRALEUROPE"}, {"armscii8", "ARMSCII-8"},
      {"geostd8", "GEORGIAN-PS"}, {"ascii", "ASCII"},          {"dec8", "DEC-MCS"},
      {"hp8", "HP-ROMAN8"},       {"keybcs2", "CP895"},        {"swe7", "SEN_850200_B"},
      {"cp1252", "CP1252"}};
  auto it = names.find(charset);
  return it == names.end() ? nullptr : it->second;
}

// One conversion descriptor per character set and thread; iconv_t is not
// shared between threads.
class ConverterCache {
 public:
  ConverterCache() = default;
  ConverterCache(const ConverterCache&) = delete;
  ConverterCache& operator=(const ConverterCache&) = delete;
  // Failed opens are cached too, so only real descriptors are closed.
  ~ConverterCache() {
    for (auto& entry : cache_)
      if (entry.second != kNoConverter) iconv_close(entry.second);
  }
  // A set iconv cannot open is looked up once per thread; later calls return the cached
  // kNoConverter without retrying.
  iconv_t Get(const char* name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    iconv_t cd = iconv_open("UTF-8", name);
    cache_[name] = cd;
    return cd;
  }
  // iconv_open reports failure as (iconv_t)-1, and this constant is compared against that.
  static inline const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

 private:
  std::map<std::string, iconv_t> cache_;
};

// thread_local gives each thread its own cache, destroyed when the thread exits.
iconv_t Converter(const char* name) {
  thread_local ConverterCache cache;
  return cache.Get(name);
}

// Returns false only when no descriptor can be opened; bad input still returns true, with
// replacement characters in it.
bool IconvToUtf8(std::string_view bytes, const char* name, std::string* out) {
  iconv_t cd = Converter(name);
  if (cd == ConverterCache::kNoConverter) return false;
  // Resets the shift state left by an earlier call on the same cached descriptor.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // iconv takes a non-const char**, so the input is copied into a writable buffer.
  std::vector<char> in(bytes.begin(), bytes.end());
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char buffer[256];
  // Every round converts or skips input bytes, or ends; at most one round per
  // input byte plus one per 256 output bytes.
  for (size_t rounds = 0; inLeft > 0 && rounds <= 8 * in.size() + 16; ++rounds) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Output is kept after every round, including the rounds that end in an error.
    out->append(buffer, static_cast<size_t>(outPtr - buffer));
    // A result other than -1 means all of the input was converted.
    if (r != static_cast<size_t>(-1)) break;
    // E2BIG only means the 256-byte buffer filled up; the next round drains into it again.
    if (errno == E2BIG) continue;
    // An invalid or cut-short sequence: one replacement character per byte.
    AppendUtf8(out, 0xFFFD);
    ++inPtr;
    --inLeft;
    // The state is reset after the skipped byte so that conversion restarts cleanly.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

}  // namespace

// Widths of 0 or 8 and more return v unchanged. Otherwise the bits above width are dropped and the
// sign is moved up: width 3 with v 0xFFFFFE gives 0x7FFFFE − 0x800000 = −2.
int64_t SignExtend(uint64_t v, size_t width) {
  if (width == 0 || width >= 8) return static_cast<int64_t>(v);
  uint64_t sign = uint64_t{1} << (8 * width - 1);
  uint64_t mask = (uint64_t{1} << (8 * width)) - 1;
  v &= mask;
  return static_cast<int64_t>(v ^ sign) - static_cast<int64_t>(sign);
}

// ---- DECIMAL ----

size_t DecimalBinarySize(uint32_t precision, uint32_t scale) {
  // The integer and fraction parts are packed separately: 4 bytes for each full group of nine
  // digits plus kDigitBytes for the rest. For example, DECIMAL(10,2) gives 4 + 1 = 5 bytes. The
  // result is 0 when scale exceeds precision or both are 0.
  if (scale > precision) return 0;
  uint32_t intg = precision - scale;
  return (intg / kDigitsPerGroup) * 4 + kDigitBytes[intg % kDigitsPerGroup] +
         (scale / kDigitsPerGroup) * 4 + kDigitBytes[scale % kDigitsPerGroup];
}

bool FormatDecimal(ByteView packed, uint32_t precision, uint32_t scale, std::string* text) {
  *text = "0";
  size_t size = DecimalBinarySize(precision, scale);
  // Precision and scale both 0 format as "0" and succeed, while scale above precision fails.
  if (size == 0) return scale <= precision;
  // A copy as long as the packed size; bytes beyond the value read as zero.
  std::vector<uint8_t> buf(size, 0);
  for (size_t i = 0; i < size; ++i) buf[i] = packed.u8(i);
  // A set top bit marks a value that is not negative; negative values are stored with every byte
  // complemented. For example, in DECIMAL(3,1), 1.5 is 0x81 0x05 and −1.5 is 0x7E 0xFA; both come
  // back as bytes 0x01 0x05.
  bool negative = (buf[0] & 0x80) == 0;
  buf[0] ^= 0x80;
  if (negative)
    for (uint8_t& byte : buf) byte = static_cast<uint8_t>(~byte);
  ByteView b(buf);

  uint32_t intg = precision - scale;
  size_t pos = 0;
  std::string integer, fraction;
  // Reads kDigitBytes[digits] big-endian bytes at pos, advances pos past them and checks the value
  // against the limit.
  auto group = [&](uint32_t digits, uint32_t limit, uint32_t* v) {
    size_t n = kDigitBytes[digits];
    *v = static_cast<uint32_t>(b.uint_be(pos, n));
    pos += n;
    return *v < limit;
  };
  uint32_t v = 0;
  // Groups are read in their packed order: the partial integer group first, then full integer
  // groups, full fraction groups and the partial fraction group.
  if (intg % kDigitsPerGroup) {
    if (!group(intg % kDigitsPerGroup, kPowers10[intg % kDigitsPerGroup], &v)) return false;
    // The leading group is not padded, while later integer groups are padded to nine digits.
    integer += std::to_string(v);
  }
  // At most 65 / 9 full groups: precision comes from the column definition.
  for (uint32_t g = 0; g < intg / kDigitsPerGroup; ++g) {
    if (!group(kDigitsPerGroup, kPowers10[9], &v)) return false;
    integer += Padded(v, kDigitsPerGroup);
  }
  for (uint32_t g = 0; g < scale / kDigitsPerGroup; ++g) {
    if (!group(kDigitsPerGroup, kPowers10[9], &v)) return false;
    fraction += Padded(v, kDigitsPerGroup);
  }
  if (scale % kDigitsPerGroup) {
    if (!group(scale % kDigitsPerGroup, kPowers10[scale % kDigitsPerGroup], &v)) return false;
    // The last fraction group is padded to its own digit count so each digit keeps its place, e.g.
    // 5 with one digit stays "5" and 5 with three digits becomes "005".
    fraction += Padded(v, scale % kDigitsPerGroup);
  }

  // Leading zeros are stripped, and an empty or all-zero integer part becomes "0". The zero test
  // keeps results such as "-0.00" from getting a minus sign.
  size_t first = integer.find_first_not_of('0');
  integer = first == std::string::npos ? "0" : integer.substr(first);
  bool zero = integer == "0" && fraction.find_first_not_of('0') == std::string::npos;
  *text = (negative && !zero ? "-" : "") + integer;
  if (scale > 0) *text += "." + fraction;
  return true;
}

// ---- temporal values ----

size_t FractionBytes(uint32_t precision) { return (precision + 1) / 2; }

// The length is the display width: 10 or 19, plus a point and the digits. For example, DATETIME
// length 23 gives 23 − 19 − 1 = 3, lengths up to base + 1 give 0, and the result is capped at 6.
uint32_t TemporalPrecision(const COLUMNDEF& c) {
  uint32_t base = 0;
  switch (c.type) {
    case kTypeTime:
    case kTypeTime2: base = 10; break;
    case kTypeDatetime:
    case kTypeDatetime2:
    case kTypeTimestamp:
    case kTypeTimestamp2: base = 19; break;
    default: return 0;
  }
  if (c.length <= base + 1) return 0;
  uint32_t digits = c.length - base - 1;
  return digits > 6 ? 6 : digits;
}

// For example, value 0x21 gives day 1, month 1 and year 0.
TemporalParts DecodeDate(uint32_t value) {
  TemporalParts t;
  t.day = value & 0x1F;
  t.month = (value >> 5) & 0xF;
  t.year = (value >> 9) & 0x3FFF;
  return t;
}

TemporalParts DecodeDateNumber(uint32_t yyyymmdd) {
  TemporalParts t;
  t.year = yyyymmdd / 10000;
  t.month = yyyymmdd / 100 % 100;
  t.day = yyyymmdd % 100;
  return t;
}

TemporalParts DecodeTimeNumber(int32_t hhmmss) {
  TemporalParts t;
  t.negative = hhmmss < 0;
  // Negates through int64_t, so the most negative int32_t cannot overflow.
  uint32_t v = static_cast<uint32_t>(t.negative ? -static_cast<int64_t>(hhmmss) : hhmmss);
  t.hour = v / 10000;
  t.minute = v / 100 % 100;
  t.second = v % 100;
  return t;
}

TemporalParts DecodeDateTimeNumber(uint64_t v) {
  TemporalParts t;
  uint64_t date = v / 1000000, time = v % 1000000;
  // The year keeps at most six digits of the date part.
  t.year = static_cast<uint32_t>(date / 10000 % 1000000);
  t.month = static_cast<uint32_t>(date / 100 % 100);
  t.day = static_cast<uint32_t>(date % 100);
  t.hour = static_cast<uint32_t>(time / 10000);
  t.minute = static_cast<uint32_t>(time / 100 % 100);
  t.second = static_cast<uint32_t>(time % 100);
  return t;
}

// Three layouts depend on the fraction bytes. With 3 bytes, all 6 bytes are one 48-bit number
// offset by 2^47 that already equals the seconds part shifted by 24 plus microseconds. With 0
// bytes, only the whole part is used. With 1 or 2 bytes, the fraction is scaled to microseconds.
TemporalParts DecodeTime2(ByteView b, uint32_t precision) {
  constexpr int64_t kIntOffset = 0x800000;
  constexpr int64_t kFullOffset = 0x800000000000;
  int64_t packed = 0;  // (whole seconds part << 24) + microseconds, signed
  int64_t whole = static_cast<int64_t>(b.u24be(0)) - kIntOffset;
  size_t n = FractionBytes(precision);
  if (n == 3) {
    packed = static_cast<int64_t>(b.u48be(0)) - kFullOffset;
  } else if (n == 0) {
    packed = whole * (int64_t{1} << 24);
  } else {
    int64_t frac = static_cast<int64_t>(n == 1 ? b.u8(3) : b.u16be(3));
    // A negative value keeps its fraction as a complement of the next second.
    if (whole < 0 && frac != 0) {
      // For example, a stored whole of −1 with fraction byte 0xCE (206) becomes whole 0 and
      // fraction −50, so packed is −500000: a negative value with 500000 µs.
      ++whole;
      frac -= n == 1 ? 0x100 : 0x10000;
    }
    packed = whole * (int64_t{1} << 24) + frac * (n == 1 ? 10000 : 100);
  }
  TemporalParts t;
  t.precision = static_cast<uint8_t>(precision);
  t.negative = packed < 0;
  // The upper bits of the magnitude are in the SplitTimeOfDay layout, and the low 24 bits are
  // microseconds.
  uint64_t magnitude = t.negative ? static_cast<uint64_t>(-packed) : static_cast<uint64_t>(packed);
  SplitTimeOfDay(magnitude >> 24, &t);
  t.microsecond = static_cast<uint32_t>(magnitude & 0xFFFFFF);
  return t;
}

TemporalParts DecodeDateTime2(ByteView b, uint32_t precision) {
  constexpr int64_t kIntOffset = 0x8000000000;
  int64_t whole = static_cast<int64_t>(b.uint_be(0, 5)) - kIntOffset;
  // A stored value below the offset reads as all zeros.
  uint64_t v = whole < 0 ? 0 : static_cast<uint64_t>(whole);
  TemporalParts t;
  t.precision = static_cast<uint8_t>(precision);
  // Above the 17 time bits are 5 day bits, then year*13+month; for example, ym 27 gives year 2 and
  // month 1.
  uint64_t ymd = v >> 17;
  uint64_t ym = ymd >> 5;
  t.day = static_cast<uint32_t>(ymd & 0x1F);
  t.month = static_cast<uint32_t>(ym % 13);
  t.year = static_cast<uint32_t>(ym / 13);
  SplitTimeOfDay(v & 0x1FFFF, &t);
  // The hour has only 5 bits in this layout.
  t.hour &= 0x1F;
  t.microsecond = FractionMicroseconds(b.sub(5), precision);
  return t;
}

void DecodeTimestamp2(ByteView b, uint32_t precision, uint64_t* seconds, uint32_t* microsecond) {
  *seconds = b.u32be(0);
  *microsecond = FractionMicroseconds(b.sub(4), precision);
}

// Seconds are split into whole days and a time of day in UTC, e.g. 90061 gives day 1 and 1, 1, 1.
// Zero leaves every calendar part at zero.
Value TimestampValue(uint32_t fieldType, uint64_t seconds, uint32_t microsecond, uint32_t precision) {
  Value v;
  v.kind = ValueKind::kTimestamp;
  v.fieldType = fieldType;
  v.u = seconds;
  v.t.precision = static_cast<uint8_t>(precision);
  if (seconds == 0) return v;  // the zero timestamp 0000-00-00 00:00:00
  CivilFromDays(static_cast<int64_t>(seconds / 86400), &v.t);
  uint64_t rest = seconds % 86400;
  v.t.hour = static_cast<uint32_t>(rest / 3600);
  v.t.minute = static_cast<uint32_t>(rest / 60 % 60);
  v.t.second = static_cast<uint32_t>(rest % 60);
  v.t.microsecond = microsecond;
  return v;
}

// ---- character data ----

std::string DecodeStoredText(std::string_view bytes, const std::string& charset) {
  // These sets are passed through byte for byte without validation, and latin1 is read as
  // Windows-1252.
  if (charset == "utf8" || charset == "utf8mb3" || charset == "utf8mb4" || charset == "binary" ||
      charset == "ascii")
    return std::string(bytes);
  if (charset == "latin1") return Cp1252ToUtf8(bytes);
  std::string out;
  if (charset == "ucs2") {
    // ucs2 and utf32 take each unit as one code point, without surrogate pairing.
    AppendCodeUnits(bytes, 2, true, &out);
  } else if (charset == "utf16") {
    AppendUtf16(bytes, true, &out);
  } else if (charset == "utf16le") {
    AppendUtf16(bytes, false, &out);
  } else if (charset == "utf32") {
    AppendCodeUnits(bytes, 4, true, &out);
  } else {
    const char* name = IconvName(charset);
    // A set with no iconv name, or one iconv cannot open, falls back to valid UTF-8 as it is, else
    // Windows-1252.
    if (name == nullptr || !IconvToUtf8(bytes, name, &out)) return Utf8OrCp1252(bytes);
  }
  return out;
}

Value StringValue(const COLUMNDEF& c, ByteView bytes, const CollationTable& collations, bool stripPad) {
  Value v;
  v.fieldType = c.type;
  v.collation = c.charset;
  // u keeps the stored byte length, taken before conversion or stripping.
  v.u = bytes.size();
  if (c.charset == kBinaryCollation) {
    v.kind = ValueKind::kBinary;
    v.bytes = std::string(bytes.chars());
    return v;
  }
  v.kind = ValueKind::kString;
  v.bytes = DecodeStoredText(bytes.chars(), collations.Lookup(c.charset).charsetName);
  // Only spaces are stripped, after conversion; an all-space value becomes empty. Binary values
  // return before this point and are never stripped.
  if (stripPad) {
    size_t end = v.bytes.find_last_not_of(' ');
    v.bytes.resize(end == std::string::npos ? 0 : end + 1);
  }
  return v;
}

// ---- ENUM, SET, BIT ----

size_t EnumPackLength(size_t members) { return members < 256 ? 1 : 2; }

// Up to 32 members take 1-4 bytes and anything more takes 8; for example, 33 members gives 5,
// which becomes 8.
size_t SetPackLength(size_t members) {
  size_t n = (members + 7) / 8;
  return n > 4 ? 8 : n;
}

Value EnumValue(const COLUMNDEF& c, uint64_t number) {
  Value v;
  v.kind = ValueKind::kEnum;
  v.fieldType = c.type;
  v.u = number;
  // Numbers are 1-based. Zero, or a number past the member list, keeps u but leaves the text
  // empty.
  if (number >= 1 && number <= c.values.size()) v.bytes = c.values[number - 1];
  return v;
}

Value SetValue(const COLUMNDEF& c, uint64_t mask) {
  Value v;
  v.kind = ValueKind::kSet;
  v.fieldType = c.type;
  v.u = mask;
  // At most 64 members: one bit each.
  for (size_t i = 0; i < c.values.size() && i < 64; ++i) {
    if (!(mask & (uint64_t{1} << i))) continue;
    if (!v.bytes.empty()) v.bytes += ',';
    v.bytes += c.values[i];
  }
  return v;
}

Value BitValue(const COLUMNDEF& c, uint64_t bits) {
  Value v;
  v.kind = ValueKind::kBit;
  v.fieldType = c.type;
  v.width = c.length > 64 ? 64 : c.length;
  // Bits above the width are dropped; for example, width 3 with 0xFF gives 7.
  v.u = v.width >= 64 ? bits : bits & ((uint64_t{1} << v.width) - 1);
  return v;
}

// ---- One field of either engine ----

namespace {

// The display width a ZEROFILL number is padded to; 0 without ZEROFILL.
// (YEAR columns carry the flag too; only numbers are padded.)
uint32_t ZerofillWidth(const COLUMNDEF& c) { return (c.packFlags & kPackFlagZerofill) ? c.length : 0; }

// Returns 0 for any non-integer type, and DecodeFieldValue uses that 0 as its test.
size_t IntegerWidth(uint32_t type) {
  switch (type) {
    case kTypeTiny: return 1;
    case kTypeShort: return 2;
    case kTypeInt24: return 3;
    case kTypeLong: return 4;
    case kTypeLongLong: return 8;
    default: return 0;
  }
}

Value TemporalValue(const COLUMNDEF& c, ValueKind kind, const TemporalParts& t) {
  Value v;
  v.kind = kind;
  v.fieldType = c.type;
  v.t = t;
  return v;
}

}  // namespace

Value DecodeFieldValue(const COLUMNDEF& c, ByteView b, bool isSigned, uint64_t bitHighBits,
                       const CollationTable& collations) {
  Value v;
  v.fieldType = c.type;
  if (size_t width = IntegerWidth(c.type)) {
    // Integers are read little-endian whatever their sign, and isSigned alone decides how they are
    // interpreted.
    uint64_t raw = b.uint_le(0, width);
    if (isSigned) {
      v.kind = ValueKind::kSigned;
      v.i = SignExtend(raw, width);
    } else {
      v.kind = ValueKind::kUnsigned;
      v.u = raw;
    }
    // Set only for ZEROFILL columns; otherwise it is 0.
    v.width = ZerofillWidth(c);
    return v;
  }
  switch (c.type) {
    case kTypeFloat: {
      uint32_t bits = b.u32le(0);
      float f;
      // memcpy reinterprets the stored bits as a float without a numeric conversion.
      std::memcpy(&f, &bits, sizeof f);
      v.kind = ValueKind::kFloat;
      v.d = f;
      v.decimals = c.decimals;
      v.width = ZerofillWidth(c);
      return v;
    }
    case kTypeDouble: {
      uint64_t bits = b.u64le(0);
      std::memcpy(&v.d, &bits, sizeof v.d);
      v.kind = ValueKind::kDouble;
      v.decimals = c.decimals;
      v.width = ZerofillWidth(c);
      return v;
    }
    case kTypeNewDecimal:
      v.kind = ValueKind::kDecimal;
      // The text is whatever FormatDecimal leaves, which stays "0" when a digit group is out of
      // range.
      FormatDecimal(b, c.precision, c.decimals, &v.bytes);
      v.width = ZerofillWidth(c);
      return v;
    case kTypeDecimalOld: {  // digits as characters, right-aligned
      v.kind = ValueKind::kDecimal;
      std::string_view s = b.chars();
      // Leading pad spaces are dropped, and an all-space field gives "0".
      size_t first = s.find_first_not_of(' ');
      v.bytes = first == std::string_view::npos ? "0" : std::string(s.substr(first));
      return v;
    }
    case kTypeNewDate: return TemporalValue(c, ValueKind::kDate, DecodeDate(b.u24le(0)));
    case kTypeDate: return TemporalValue(c, ValueKind::kDate, DecodeDateNumber(b.u32le(0)));
    case kTypeTime:
      return TemporalValue(c, ValueKind::kTime,
                           DecodeTimeNumber(static_cast<int32_t>(SignExtend(b.u24le(0), 3))));
    case kTypeTime2: return TemporalValue(c, ValueKind::kTime, DecodeTime2(b, TemporalPrecision(c)));
    case kTypeDatetime: return TemporalValue(c, ValueKind::kDateTime, DecodeDateTimeNumber(b.u64le(0)));
    case kTypeDatetime2:
      return TemporalValue(c, ValueKind::kDateTime, DecodeDateTime2(b, TemporalPrecision(c)));
    // The old TIMESTAMP is 4 little-endian seconds with no fraction.
    case kTypeTimestamp: return TimestampValue(c.type, b.u32le(0), 0, 0);
    case kTypeTimestamp2: {
      uint64_t seconds = 0;
      uint32_t micro = 0;
      uint32_t precision = TemporalPrecision(c);
      DecodeTimestamp2(b, precision, &seconds, &micro);
      return TimestampValue(c.type, seconds, micro, precision);
    }
    case kTypeYear:
      v.kind = ValueKind::kYear;
      // The byte is an offset from 1900, and byte 0 stands for the zero year.
      v.u = b.u8(0) == 0 ? 0 : 1900u + b.u8(0);
      return v;
    case kTypeBit: {
      // The high bits start in the accumulator and move up 8 bits per field byte, so they end
      // above it; for example, high bit 1 with byte 0x02 gives 0x102.
      uint64_t bits = bitHighBits;
      // At most 8 bytes: BIT(64) is the widest.
      for (size_t i = 0; i < b.size() && i < 8; ++i) bits = (bits << 8) | b.u8(i);
      return BitValue(c, bits);
    }
    // ENUM and SET numbers are read little-endian from however many bytes the caller cut.
    case kTypeEnum: return EnumValue(c, b.uint_le(0, b.size()));
    case kTypeSet: return SetValue(c, b.uint_le(0, b.size()));
    // Only fixed CHAR drops its trailing pad; the variable-length types keep their trailing
    // spaces.
    case kTypeString: return StringValue(c, b, collations, true);
    case kTypeVarchar:
    case kTypeVarString:
    case kTypeJson:
    case kTypeTinyBlob:
    case kTypeMediumBlob:
    case kTypeLongBlob:
    case kTypeBlob: return StringValue(c, b, collations, false);
    case kTypeGeometry:
      v.kind = ValueKind::kGeometry;
      v.u = b.size();
      v.bytes = std::string(b.chars());
      return v;
    default:
      // Types not handled here give kNone.
      v.kind = ValueKind::kNone;
      return v;
  }
}

}  // namespace qm
