// Arbitrary bytes as a text and its separator: byte 0 gives the
// separator's length (0 to 7), the separator follows, the rest is the text.
// The tokens must come to an end, and together they are never longer than
// the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "definitions/token.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t separatorLength = data[0] & 7;
  if (size < 1 + separatorLength) return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  std::string separator(bytes + 1, separatorLength);
  std::string text(bytes + 1 + separatorLength, size - 1 - separatorLength);
  qm::CToken token(text);
  token.SetSeparator(separator);
  size_t total = 0;
  // A token ends at a separator, which starts at a later byte each time; the
  // last token comes once more after that.
  for (size_t round = 0;; ++round) {
    if (round > text.size() + 1) __builtin_trap();
    if (!token.MoreTokens()) break;
    total += token.NextToken().size();
    if (total > text.size()) __builtin_trap();
  }
  return 0;
}
