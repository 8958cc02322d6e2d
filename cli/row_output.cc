#include "cli/row_output.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/text.h"
#include "values/value_text.h"

namespace qm {

namespace {

// Length of the well-formed UTF-8 sequence at pos (its code point in *cp), or
// 0 when the byte there starts none.
size_t Utf8SequenceAt(std::string_view s, size_t pos, uint32_t* cp) {
  unsigned char b = static_cast<unsigned char>(s[pos]);
  size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || s.size() - pos < n) return 0;
  if (!IsValidUtf8(s.substr(pos, n))) return 0;
  uint32_t v = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
  for (size_t k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(s[pos + k]) & 0x3Fu);
  *cp = v;
  return n;
}

// Characters of a text; a byte that starts no UTF-8 sequence counts as one.
// Characters a terminal draws two cells wide: the East Asian wide and
// full-width ranges (Hangul, CJK, kana, full-width forms, emoji).
bool IsWide(uint32_t cp) {
  static const struct {
    uint32_t first, last;
  } kWide[] = {{0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
               {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
               {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
               {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
  for (const auto& r : kWide)
    if (cp >= r.first && cp <= r.last) return true;
  return false;
}

// The cells a text takes in a terminal: one per character, two for a wide one.
size_t CharacterCount(std::string_view s) {
  size_t count = 0;
  for (size_t pos = 0; pos < s.size();) {  // every step moves on by at least one byte
    uint32_t cp = 0;
    size_t n = Utf8SequenceAt(s, pos, &cp);
    pos += n == 0 ? 1 : n;
    count += (n != 0 && IsWide(cp)) ? 2 : 1;
  }
  return count;
}

// A JSON string: quotes, backslashes and control characters escaped, UTF-8
// kept, a byte that starts no UTF-8 sequence replaced by U+FFFD.
void AppendJsonString(std::string* out, std::string_view s) {
  *out += '"';
  for (size_t pos = 0; pos < s.size();) {  // every step moves on by at least one byte
    uint32_t cp = 0;
    size_t n = Utf8SequenceAt(s, pos, &cp);
    if (n == 0) {
      AppendUtf8(out, 0xFFFD);
      pos += 1;
      continue;
    }
    switch (cp) {
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\b': *out += "\\b"; break;
      case '\f': *out += "\\f"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\t': *out += "\\t"; break;
      default:
        if (cp < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
          *out += buf;
        } else {
          out->append(s.substr(pos, n));
        }
    }
    pos += n;
  }
  *out += '"';
}

// A cell of the text table: the characters that would break its line shown
// as escapes.
std::string TableText(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\0': out += "\\0"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

bool IsNumber(ValueKind kind) {
  switch (kind) {
    case ValueKind::kSigned:
    case ValueKind::kUnsigned:
    case ValueKind::kFloat:
    case ValueKind::kDouble:
    case ValueKind::kDecimal:
    case ValueKind::kYear:
      return true;
    default:
      return false;
  }
}

void AppendPadded(std::string* out, const std::string& text, size_t width, bool right) {
  size_t chars = CharacterCount(text);
  size_t pad = width > chars ? width - chars : 0;
  if (right) out->append(pad, ' ');
  *out += text;
  if (!right) out->append(pad, ' ');
}

}  // namespace

bool ParseRowFormat(std::string_view text, RowFormat* format) {
  if (text == "table") {
    *format = RowFormat::kTable;
  } else if (text == "tsv") {
    *format = RowFormat::kTsv;
  } else if (text == "json") {
    *format = RowFormat::kJson;
  } else {
    return false;
  }
  return true;
}

RowWriter::RowWriter(RowFormat format, bool exact, bool saveMode, std::ostream& out)
    : format_(format), exact_(exact), saveMode_(saveMode), out_(out) {}

void RowWriter::Begin(const std::vector<std::string>& headings) {
  headings_ = headings;
  rowsWritten_ = 0;
  pending_.clear();
  tableWritten_ = false;
  if (format_ == RowFormat::kTsv) {
    std::string line;
    for (size_t i = 0; i < headings_.size(); ++i) {
      if (i) line += '\t';
      line += headings_[i];
    }
    out_ << line << '\n';
  } else if (format_ == RowFormat::kJson) {
    out_ << '[';
  }
}

std::vector<RowWriter::Cell> RowWriter::Cells(const ValueRow& row) const {
  std::vector<Cell> cells(headings_.size());
  for (size_t i = 0; i < cells.size() && i < row.size(); ++i) {
    const Value& v = row[i];
    cells[i].null = v.IsNull();
    cells[i].number = IsNumber(v.kind);
    cells[i].text = exact_ ? ExactText(v) : PreviewText(v, saveMode_);
  }
  return cells;
}

void RowWriter::Row(const ValueRow& row) {
  switch (format_) {
    case RowFormat::kTsv:
      WriteTsvRow(row);
      break;
    case RowFormat::kJson:
      WriteJsonRow(Cells(row));
      break;
    case RowFormat::kTable:
      pending_.push_back(Cells(row));
      if (pending_.size() >= kTableSegmentRows) FlushTable();
      break;
  }
  ++rowsWritten_;
}

// Each cell's text is written straight into the line, then escaped there.
void RowWriter::AppendTsvLine(const ValueRow& row, std::string* out) const {
  for (size_t i = 0; i < headings_.size(); ++i) {
    if (i) out->push_back('\t');
    if (i >= row.size()) continue;
    const size_t start = out->size();
    if (exact_) {
      AppendExactText(row[i], out);
    } else {
      out->append(PreviewText(row[i], saveMode_));
    }
    if (!exact_ || !ExactTextIsPlain(row[i])) BatchEscapeFrom(out, start);
  }
  out->push_back('\n');
}

void RowWriter::WriteTsvRow(const ValueRow& row) {
  AppendTsvLine(row, &buffer_);
  WriteIfLarge();
}

void RowWriter::TsvLines(std::string_view lines, size_t rows) {
  rowsWritten_ += rows;
  // A batch's lines fill a block of their own: written as they are, after
  // what waits, without a copy.
  if (lines.size() >= kBufferBytes / 16) {
    if (!buffer_.empty()) {
      out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
      buffer_.clear();
    }
    out_.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    return;
  }
  buffer_.append(lines);
  WriteIfLarge();
}

// Lines gather in a buffer written in large blocks.
void RowWriter::WriteIfLarge() {
  if (buffer_.size() < kBufferBytes) return;
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

void RowWriter::WriteJsonRow(const std::vector<Cell>& cells) {
  std::string object = rowsWritten_ == 0 ? "\n{" : ",\n{";
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) object += ", ";
    AppendJsonString(&object, headings_[i]);
    object += ": ";
    if (cells[i].null) {
      object += "null";
    } else {
      AppendJsonString(&object, cells[i].text);
    }
  }
  object += '}';
  out_ << object;
}

void RowWriter::FlushTable() {
  const size_t columns = headings_.size();
  std::vector<std::string> headings(columns);
  std::vector<size_t> widths(columns);
  std::vector<bool> right(columns, false);
  for (size_t i = 0; i < columns; ++i) {
    headings[i] = TableText(headings_[i]);
    widths[i] = CharacterCount(headings[i]);
  }
  for (std::vector<Cell>& cells : pending_) {
    for (size_t i = 0; i < columns; ++i) {
      cells[i].text = TableText(cells[i].text);
      widths[i] = std::max(widths[i], CharacterCount(cells[i].text));
      if (cells[i].number) right[i] = true;
    }
  }
  std::string border = "+";
  for (size_t w : widths) border += std::string(w + 2, '-') + "+";
  border += '\n';

  std::string text = border + "|";
  for (size_t i = 0; i < columns; ++i) {
    text += ' ';
    AppendPadded(&text, headings[i], widths[i], false);
    text += " |";
  }
  text += '\n';
  text += border;
  for (const std::vector<Cell>& cells : pending_) {
    text += '|';
    for (size_t i = 0; i < columns; ++i) {
      text += ' ';
      AppendPadded(&text, cells[i].text, widths[i], right[i]);
      text += " |";
    }
    text += '\n';
  }
  if (!pending_.empty()) text += border;
  out_ << text;
  pending_.clear();
  tableWritten_ = true;
}

void RowWriter::End() {
  switch (format_) {
    case RowFormat::kTsv:
      out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
      buffer_.clear();
      break;
    case RowFormat::kJson:
      out_ << (rowsWritten_ == 0 ? "]\n" : "\n]\n");
      break;
    case RowFormat::kTable:
      if (!pending_.empty() || !tableWritten_) FlushTable();
      break;
  }
  out_.flush();
}

}  // namespace qm
