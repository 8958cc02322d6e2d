#include "definitions/file_name.h"

#include "engine/text.h"

namespace qm {

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string DecodeFileName(std::string_view stored) {
  std::string out;
  size_t i = 0;
  while (i < stored.size()) {
    if (stored[i] == '@' && i + 4 < stored.size() + 0 && i + 5 <= stored.size()) {
      int a = HexValue(stored[i + 1]), b = HexValue(stored[i + 2]);
      int c = HexValue(stored[i + 3]), d = HexValue(stored[i + 4]);
      if (a >= 0 && b >= 0 && c >= 0 && d >= 0) {
        AppendUtf8(&out, static_cast<uint32_t>((a << 12) | (b << 8) | (c << 4) | d));
        i += 5;
        continue;
      }
    }
    out.push_back(stored[i++]);
  }
  return out;
}

}  // namespace qm
