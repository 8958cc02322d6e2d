#include "values/character.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <vector>

#include "engine/text.h"

namespace qm {
namespace {

void AppendCodeUnits(std::string_view bytes, size_t unit, bool bigEndian, std::string* out) {
  ByteView b(bytes);
  // Bounded by the value's length: each round takes unit bytes.
  for (size_t i = 0; i + unit <= b.size(); i += unit)
    AppendUtf8(out, static_cast<uint32_t>(bigEndian ? b.uint_be(i, unit) : b.uint_le(i, unit)));
  if (b.size() % unit) AppendUtf8(out, 0xFFFD);
}

void AppendUtf16(std::string_view bytes, bool bigEndian, std::string* out) {
  ByteView b(bytes);
  auto unitAt = [&](size_t i) -> uint32_t { return bigEndian ? b.u16be(i) : b.u16le(i); };
  size_t i = 0;
  // Bounded by the value's length: each round takes 2 or 4 bytes.
  while (i + 2 <= b.size()) {
    uint32_t u = unitAt(i);
    i += 2;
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

}  // namespace

const char* IconvCharsetName(const std::string& charset) {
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
      {"cp1252", "CP1252"},       {"latin1", "CP1252"}};
  auto it = names.find(charset);
  return it == names.end() ? nullptr : it->second;
}

namespace {

// One conversion descriptor per character set and thread; iconv_t is not
// shared between threads.
class ConverterCache {
 public:
  ConverterCache() = default;
  ConverterCache(const ConverterCache&) = delete;
  ConverterCache& operator=(const ConverterCache&) = delete;
  ~ConverterCache() {
    for (auto& entry : cache_)
      if (entry.second != kNoConverter) iconv_close(entry.second);
  }
  iconv_t Get(const char* name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    iconv_t cd = iconv_open("UTF-8", name);
    cache_[name] = cd;
    return cd;
  }
  static inline const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

 private:
  std::map<std::string, iconv_t> cache_;
};

iconv_t Converter(const char* name) {
  thread_local ConverterCache cache;
  return cache.Get(name);
}

bool IconvToUtf8(std::string_view bytes, const char* name, std::string* out) {
  iconv_t cd = Converter(name);
  if (cd == ConverterCache::kNoConverter) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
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
    out->append(buffer, static_cast<size_t>(outPtr - buffer));
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // An invalid or cut-short sequence: one replacement character per byte.
    AppendUtf8(out, 0xFFFD);
    ++inPtr;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return true;
}

}  // namespace

namespace {

// How the bytes of a character set become UTF-8.
enum class TextForm : uint8_t { kAsIs, kCp1252, kUcs2, kUtf16, kUtf16le, kUtf32, kIconv, kGuess };

struct CharsetForm {
  TextForm form = TextForm::kGuess;
  const char* iconvName = nullptr;  // kIconv
  bool wide = false;                // a space is more than one byte
};

CharsetForm FormOf(const std::string& charset) {
  CharsetForm f;
  if (charset == "latin1") {
    f.form = TextForm::kCp1252;
  } else if (charset == "utf8mb4" || charset == "utf8mb3" || charset == "utf8" || charset == "binary" ||
             charset == "ascii") {
    f.form = TextForm::kAsIs;
  } else if (charset == "ucs2") {
    f.form = TextForm::kUcs2;
  } else if (charset == "utf16") {
    f.form = TextForm::kUtf16;
  } else if (charset == "utf16le") {
    f.form = TextForm::kUtf16le;
  } else if (charset == "utf32") {
    f.form = TextForm::kUtf32;
  } else if ((f.iconvName = IconvCharsetName(charset)) != nullptr) {
    f.form = TextForm::kIconv;
  }
  f.wide = f.form == TextForm::kUcs2 || f.form == TextForm::kUtf16 || f.form == TextForm::kUtf16le ||
           f.form == TextForm::kUtf32;
  return f;
}

// Appends the UTF-8 form of bytes. Inlined: it runs for every string value.
__attribute__((always_inline)) inline void AppendDecoded(std::string_view bytes, const CharsetForm& f, std::string* out) {
  switch (f.form) {
    case TextForm::kAsIs: out->append(bytes); return;
    case TextForm::kCp1252: {
      // Most text is ASCII, which reads the same in both: it is copied here,
      // the rest (from the first byte that is not) converted.
      const size_t ascii = AsciiPrefixLength(bytes);
      out->append(bytes.substr(0, ascii));
      if (ascii < bytes.size()) AppendCp1252AsUtf8(bytes.substr(ascii), out);
      return;
    }
    case TextForm::kUcs2: AppendCodeUnits(bytes, 2, true, out); return;
    case TextForm::kUtf16: AppendUtf16(bytes, true, out); return;
    case TextForm::kUtf16le: AppendUtf16(bytes, false, out); return;
    case TextForm::kUtf32: AppendCodeUnits(bytes, 4, true, out); return;
    case TextForm::kIconv: {
      size_t before = out->size();
      if (IconvToUtf8(bytes, f.iconvName, out)) return;
      out->resize(before);
      break;
    }
    case TextForm::kGuess: break;
  }
  out->append(Utf8OrCp1252(bytes));
}

// The form of a collation's character set, remembered per thread: the
// collation of a column is looked up once, not once per value.
const CharsetForm& FormOfCollation(const CollationTable& collations, uint32_t collation) {
  struct Entry {
    uint64_t stamp = 0;  // 0: empty
    uint32_t collation = 0;
    CharsetForm form;
  };
  thread_local Entry cache[16];
  Entry& e = cache[collation % 16];
  if (e.stamp != collations.stamp() || e.collation != collation) {
    e.stamp = collations.stamp();
    e.collation = collation;
    e.form = FormOf(collations.Lookup(collation).charsetName);
  }
  return e.form;
}

}  // namespace

std::string DecodeStoredText(std::string_view bytes, const std::string& charset) {
  std::string out;
  AppendDecoded(bytes, FormOf(charset), &out);
  return out;
}

void DecodeStringInto(const COLUMNDEF& c, const ByteView& bytes, const CollationTable& collations, bool stripPad,
                      Value* v) {
  v->Reset(c.type);
  v->collation = c.charset;
  v->u = bytes.size();
  if (c.charset == kBinaryCollation) {
    v->kind = ValueKind::kBinary;
    v->bytes.assign(bytes.chars());
    return;
  }
  v->kind = ValueKind::kString;
  const CharsetForm& form = FormOfCollation(collations, c.charset);
  std::string_view stored = bytes.chars();
  if (stripPad && !form.wide) {
    // A space is one byte in these character sets, and no other byte
    // decodes to one: the pad goes before the text is decoded.
    AppendDecoded(WithoutTrailing(stored, ' '), form, &v->bytes);
    return;
  }
  AppendDecoded(stored, form, &v->bytes);
  if (stripPad) v->bytes.resize(WithoutTrailing(v->bytes, ' ').size());
}

}  // namespace qm
