#include "definitions/creation_context.h"

namespace qm {

namespace {

// The longest name the server gives a character set or collation.
constexpr size_t kLongestName = 64;

}  // namespace

bool IsCharsetName(std::string_view name) {
  if (name.empty() || name.size() > kLongestName) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string CharsetNameOrEmpty(std::string_view name) {
  return IsCharsetName(name) ? std::string(name) : std::string();
}

}  // namespace qm
