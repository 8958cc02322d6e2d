#include "definitions/definition_text.h"

namespace qm {

namespace {

// The byte an escape stands for; 0 with *known false for one the server does
// not write.
char EscapedByte(uint8_t after, bool* known) {
  *known = true;
  switch (after) {
    case '\\': return '\\';
    case 'n': return '\n';
    case '0': return '\0';
    case 'z': return '\x1a';
    case '\'': return '\'';
    default: *known = false; return 0;
  }
}

}  // namespace

ByteView FirstLineValue(ByteView file, std::string_view key, bool* found) {
  *found = false;
  size_t start = 0;
  // Every pass moves start past one line end: bounded by the file's size.
  while (start < file.size()) {
    size_t end = file.find('\n', start);
    if (end == ByteView::npos) end = file.size();
    ByteView line = file.sub(start, end - start);
    if (line.size() > 0 && line.u8(line.size() - 1) == '\r') line = line.sub(0, line.size() - 1);
    if (line.starts_with(key)) {
      *found = true;
      return line.sub(key.size());
    }
    start = end + 1;
  }
  return ByteView();
}

std::string UnescapeValue(ByteView value) {
  std::string out;
  out.reserve(value.size());
  // Each pass consumes one or two bytes: bounded by the value's size.
  for (size_t i = 0; i < value.size(); ++i) {
    uint8_t c = value.u8(i);
    bool known = false;
    if (c == '\\' && i + 1 < value.size()) {
      char decoded = EscapedByte(value.u8(i + 1), &known);
      if (known) {
        out.push_back(decoded);
        ++i;
        continue;
      }
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

bool ReadQuotedList(ByteView value, std::vector<std::string>* items) {
  size_t i = 0;
  // Every pass consumes at least one item or stops: bounded by the value's size.
  while (i < value.size()) {
    if (value.u8(i) != '\'') return false;
    size_t open = i + 1;
    size_t close = open;
    // An item ends at the first quote that no backslash escapes; each pass
    // moves close forward, bounded by the value's size.
    while (close < value.size() && value.u8(close) != '\'') {
      close += value.u8(close) == '\\' ? 2 : 1;
    }
    if (close >= value.size()) return false;
    items->push_back(UnescapeValue(value.sub(open, close - open)));
    i = close + 1;
    if (i < value.size() && value.u8(i) != ' ') return false;
    // The server writes one space between items; more are tolerated (the
    // loop moves forward only, bounded by the value's size).
    while (i < value.size() && value.u8(i) == ' ') ++i;
  }
  return true;
}

}  // namespace qm
