#include "definitions/file_name.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "definitions/file_name_letters.h"
#include "engine/text.h"

namespace qm {

namespace {

constexpr std::string_view kUnencodedPrefix = "#mysql50#";

// The encoding writes hex digits in lower case only; the server reads no other.
int LowerHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool InPairRange(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x30 && u <= 0x7F;
}

// The letter written as '@' first second; 0 when there is none.
uint32_t LookUpLetter(char first, char second) {
  const FileNameLetter* end = kFileNameLetters + kFileNameLetterCount;
  const FileNameLetter* it =
      std::lower_bound(kFileNameLetters, end, std::make_pair(first, second),
                       [](const FileNameLetter& l, const std::pair<char, char>& key) {
                         return l.first != key.first ? l.first < key.first : l.second < key.second;
                       });
  if (it == end || it->first != first || it->second != second) return 0;
  return it->code_point;
}

enum class Step { kCharacter, kEndOfName, kInvalid };

// Decodes the sequence that starts with the '@' at s[i]: on kCharacter sets
// *code_point and *length (3 or 5).
Step DecodeEscape(std::string_view s, size_t i, uint32_t* code_point, size_t* length) {
  if (i + 3 <= s.size() && InPairRange(s[i + 1]) && InPairRange(s[i + 2])) {
    if (uint32_t letter = LookUpLetter(s[i + 1], s[i + 2])) {
      *code_point = letter;
      *length = 3;
      return Step::kCharacter;
    }
    if (s[i + 1] == '@' && s[i + 2] == '@') return Step::kEndOfName;
  }
  if (i + 5 > s.size()) return Step::kInvalid;
  uint32_t value = 0;
  for (size_t k = 1; k <= 4; ++k) {
    int digit = LowerHexValue(s[i + k]);
    if (digit < 0) return Step::kInvalid;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  if (value == 0) return Step::kEndOfName;
  if (value >= 0xD800 && value <= 0xDFFF) return Step::kInvalid;
  *code_point = value;
  *length = 5;
  return Step::kCharacter;
}

}  // namespace

std::string DecodeFileName(std::string_view stored) {
  if (stored.substr(0, kUnencodedPrefix.size()) == kUnencodedPrefix)
    return Utf8OrCp1252(stored.substr(kUnencodedPrefix.size()));
  std::string out;
  // Bytes kept as they are, converted together so that UTF-8 in a name the
  // encoding did not write still reads as UTF-8.
  std::string kept;
  auto flush_kept = [&]() {
    out += Utf8OrCp1252(kept);
    kept.clear();
  };
  size_t i = 0;
  // Every pass consumes at least one byte: bounded by the name's length.
  while (i < stored.size()) {
    char c = stored[i];
    if (c != '@') {
      kept.push_back(c);
      ++i;
      continue;
    }
    uint32_t code_point = 0;
    size_t length = 1;
    Step step = DecodeEscape(stored, i, &code_point, &length);
    if (step == Step::kEndOfName) break;
    if (step == Step::kInvalid) {
      kept.push_back(c);
      ++i;
      continue;
    }
    flush_kept();
    AppendUtf8(&out, code_point);
    i += length;
  }
  flush_kept();
  return out;
}

}  // namespace qm
