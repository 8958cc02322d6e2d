/*
 * Reads text holding CREATE TABLE statements and builds table definitions laid out like those of a
 * .frm file, one StatementTable per statement. Tokenize turns the whole text into tokens once, and
 * ParseCreateStatements cuts them into statements at an outer ';' or at the next outer CREATE. It
 * hands each CREATE TABLE range to a StatementParser, which reads the columns, keys, CHECK
 * constraints and table options in one forward pass over its tokens. Only after the table options
 * does it resolve character sets, turn lengths in characters into bytes, number key parts, add
 * hidden hash columns, order the keys and call LayOutServerRecord. The parser holds references to
 * the source text, the tokens and the collation table, so all three must outlive it.
 */
#include "definitions/create_statement.h"

#include <cstdlib>
#include <map>

#include "engine/folder.h"
#include "values/server_record.h"
#include "values/sql_type.h"

namespace qm {
namespace {

enum class TokenKind : uint8_t { kWord, kQuotedName, kString, kNumber, kPunct, kComment };

// begin and end let TakeGroup copy the source between two parentheses exactly as written, spacing
// and inner comments included.
struct SqlToken {
  TokenKind kind = TokenKind::kPunct;
  std::string text;  // names and strings unquoted; words as written
  size_t begin = 0;  // offsets in the source text
  size_t end = 0;
};

// Bytes of 0x80 and above count as word characters, so a bare name written in UTF-8 stays a single
// word token.
bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The text of a quoted string or name that starts at text[*at] (the quote);
// a doubled quote stands for one, and in strings a backslash escapes the
// next character. *at ends past the closing quote.
std::string Unquote(const std::string& text, size_t* at) {
  // The opening character decides which quote closes the text, so a backtick name may hold single
  // quotes freely; an unterminated quote runs to the end of the text and leaves *at at
  // text.size().
  const char quote = text[*at];
  std::string out;
  size_t i = *at + 1;
  // Each round moves past at least one character of the text.
  while (i < text.size()) {
    char c = text[i];
    // Example: 'it''s' gives it's, and `a``b` gives a`b; a single quote followed by anything else
    // closes the text.
    if (c == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        out += quote;
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    // Backslash escapes apply only to single-quoted strings; backtick and double-quoted names keep
    // their backslashes. An escape not listed keeps just the escaped character, so \% gives %.
    if (c == '\\' && quote == '\'' && i + 1 < text.size()) {
      char e = text[i + 1];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '0': out += '\0'; break;
        case 'Z': out += '\x1A'; break;
        case 'b': out += '\b'; break;
        default: out += e;
      }
      i += 2;
      continue;
    }
    out += c;
    ++i;
  }
  *at = i;
  return out;
}

// Whitespace here is only space, tab, newline and carriage return; other control bytes become
// punctuation tokens.
std::vector<SqlToken> Tokenize(const std::string& text) {
  std::vector<SqlToken> tokens;
  size_t i = 0;
  // Each round moves past at least one character of the text.
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    SqlToken t;
    t.begin = i;
    // A line comment needs the space after the two dashes; "--x" is read as two '-' tokens and a
    // word.
    if (c == '-' && text.compare(i, 3, "-- ") == 0) {
      size_t eol = text.find('\n', i);
      i = eol == std::string::npos ? text.size() : eol + 1;
      continue;
    }
    if (c == '#') {
      size_t eol = text.find('\n', i);
      i = eol == std::string::npos ? text.size() : eol + 1;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      size_t close = text.find("*/", i + 2);
      size_t stop = close == std::string::npos ? text.size() : close + 2;
      t.kind = TokenKind::kComment;
      t.text = text.substr(i + 2, (close == std::string::npos ? text.size() : close) - i - 2);
      i = stop;
      // Only the mark of the old temporal formats tells something here.
      if (t.text.find("mariadb-5.3") == std::string::npos) continue;
    } else if (c == '`' || c == '"') {
      // Backticks and double quotes both give quoted names, so a double-quoted text is never read
      // as a string here.
      t.kind = TokenKind::kQuotedName;
      t.text = Unquote(text, &i);
    } else if (c == '\'') {
      t.kind = TokenKind::kString;
      t.text = Unquote(text, &i);
    } else if (c >= '0' && c <= '9') {
      // A number runs through word characters and dots, so 1.5 and 0x1F stay one token, while 1e-3
      // splits at the '-' into three tokens.
      t.kind = TokenKind::kNumber;
      size_t s = i;
      while (i < text.size() && (IsWordChar(text[i]) || text[i] == '.')) ++i;
      t.text = text.substr(s, i - s);
    } else if (IsWordChar(c)) {
      t.kind = TokenKind::kWord;
      size_t s = i;
      while (i < text.size() && IsWordChar(text[i])) ++i;
      t.text = text.substr(s, i - s);
    } else {
      // Every other character, such as ( ) , ; . =, is a token of its own.
      t.kind = TokenKind::kPunct;
      t.text = std::string(1, c);
      ++i;
    }
    // end is one past the token's last character; for quoted tokens that is past the closing
    // quote.
    t.end = i;
    tokens.push_back(std::move(t));
  }
  return tokens;
}

// Integer type names: type code and display width when none is given
// (signed, unsigned).
struct IntegerName {
  const char* name;
  uint32_t type;
  uint32_t width;
  uint32_t unsignedWidth;
};
// Widths used by ParseType when no (n) follows: INT gives 11, INT UNSIGNED 10; BIGINT is 20 either
// way.
constexpr IntegerName kIntegers[] = {
    {"tinyint", kTypeTiny, 4, 3},       {"smallint", kTypeShort, 6, 5},   {"mediumint", kTypeInt24, 9, 8},
    {"int", kTypeLong, 11, 10},         {"integer", kTypeLong, 11, 10},   {"bigint", kTypeLongLong, 20, 20},
    {"int1", kTypeTiny, 4, 3},          {"int2", kTypeShort, 6, 5},       {"int3", kTypeInt24, 9, 8},
    {"int4", kTypeLong, 11, 10},        {"int8", kTypeLongLong, 20, 20}, {"middleint", kTypeInt24, 9, 8},
};

// The BLOB family by name.
struct BlobName {
  const char* name;
  uint32_t type;
  bool text;
};
// The text flag makes a TEXT column take the table's character set later; BLOB entries get the
// binary collation at once. A bare LONG maps to the MEDIUMTEXT entry.
constexpr BlobName kBlobs[] = {
    {"tinyblob", kTypeTinyBlob, false},   {"blob", kTypeBlob, false},     {"mediumblob", kTypeMediumBlob, false},
    {"longblob", kTypeLongBlob, false},   {"tinytext", kTypeTinyBlob, true}, {"text", kTypeBlob, true},
    {"mediumtext", kTypeMediumBlob, true}, {"longtext", kTypeLongBlob, true}, {"long", kTypeMediumBlob, true},
};

// The length a .frm file gives every column stored like a BLOB (the size
// of the pointer its field holds).
constexpr uint32_t kFrmBlobLength = 8;

// A SPATIAL key part: the bounding box, four doubles.
constexpr uint16_t kSpatialPartLength = 32;

// Engine codes of a .frm header besides those the readers know.
constexpr uint8_t kEngineHeap = 6;
// Parse compares against these and the readers' codes when turning the engine name into
// m_engineCode.
constexpr uint8_t kEngineAria = 42;

// Geometry type names in the order of their kind numbers.
constexpr const char* kGeometryNames[] = {"geometry",        "point",        "linestring",
                                          "polygon",         "multipoint",   "multilinestring",
                                          "multipolygon",    "geometrycollection"};

// Row formats by name, as the .frm header numbers them.
const std::map<std::string, uint8_t>& RowFormats() {
  // Built once on first use; its keys are lowercase, so callers lower the option's text before the
  // lookup.
  static const std::map<std::string, uint8_t> formats = {
      {"default", kRowFormatDefault}, {"fixed", kRowFormatFixed},           {"dynamic", kRowFormatDynamic},
      {"compressed", kRowFormatCompressed}, {"redundant", kRowFormatRedundant}, {"compact", kRowFormatCompact},
      {"page", kRowFormatPage},
  };
  return formats;
}

// Not-fixed decimals of FLOAT and DOUBLE declared without a scale.
constexpr uint32_t kNotFixedDecimals = 31;

// One CREATE TABLE statement, tokens [at, end).
class StatementParser {
 public:
  // at_ only moves forward and end_ is an exclusive bound, so a parser reads its range once; Parse
  // is meant to be called a single time.
  StatementParser(const std::string& source, const std::vector<SqlToken>& tokens, size_t at, size_t end,
                  const CollationTable& collations)
      : source_(source), tokens_(tokens), at_(at), end_(end), collations_(collations) {}

  bool Parse(StatementTable* table, std::string* error);

 private:
  // Facts that can only be settled after the table options are read, since a column without its
  // own character set takes the table's.
  struct ColumnExtras {
    std::string charset;    // CHARACTER SET as given
    std::string collation;  // COLLATE as given
    std::vector<std::string> labels;  // ENUM, SET
    bool textBlob = false;  // a TEXT type: takes the table's character set
    bool characters = false;  // CHAR, VARCHAR: takes the table's character set
    uint32_t charLength = 0;  // CHAR, VARCHAR, TEXT: in characters
  };
  // Parts are kept by column name and resolved after all columns are read; parts and descending
  // are parallel, one entry per key part.
  struct PendingKey {
    KEYDEF key;
    std::vector<std::pair<std::string, uint32_t>> parts;  // column name, prefix in characters (0: whole)
    std::vector<bool> descending;
    bool primary = false;
  };

  bool AtEnd() const { return at_ >= end_; }
  const SqlToken& Peek(size_t ahead = 0) const {
    static const SqlToken kNone;
    // Past the range Peek returns an empty default token; IsWord and IsPunct test the bound first,
    // so its empty text is never indexed.
    return at_ + ahead < end_ ? tokens_[at_ + ahead] : kNone;
  }
  bool IsWord(const char* word, size_t ahead = 0) const {
    const SqlToken& t = Peek(ahead);
    return at_ + ahead < end_ && t.kind == TokenKind::kWord && ToLowerAscii(t.text) == word;
  }
  bool IsPunct(char c, size_t ahead = 0) const {
    const SqlToken& t = Peek(ahead);
    return at_ + ahead < end_ && t.kind == TokenKind::kPunct && t.text[0] == c;
  }
  bool TakeWord(const char* word) {
    if (!IsWord(word)) return false;
    ++at_;
    return true;
  }
  bool TakePunct(char c) {
    if (!IsPunct(c)) return false;
    ++at_;
    return true;
  }
  // Stores the message in error_ and returns false so callers can write return Fail(...); example:
  // no column type near "," when a comma follows the column name.
  bool Fail(const std::string& what) {
    error_ = what + (AtEnd() ? std::string(" at the end of the statement") : " near \"" + Peek().text + "\"");
    return false;
  }
  // A name: quoted, or a bare word.
  bool TakeName(std::string* name) {
    // Accepts a bare word as a name, so an unquoted keyword in a name position is taken as that
    // name.
    if (AtEnd() || (Peek().kind != TokenKind::kQuotedName && Peek().kind != TokenKind::kWord)) return false;
    *name = tokens_[at_++].text;
    return true;
  }
  bool TakeNumber(uint32_t* value) {
    if (AtEnd() || Peek().kind != TokenKind::kNumber) return false;
    *value = static_cast<uint32_t>(std::strtoul(tokens_[at_++].text.c_str(), nullptr, 10));
    return true;
  }
  // Skips a parenthesized group that starts here; its inner text goes to
  // *text when given.
  bool TakeGroup(std::string* text = nullptr);
  // Skips one value: a group, or a token (with a string right after it: an
  // introducer or b'...'), a sign and a number.
  void SkipValue();

  bool ParseColumn(COLUMNDEF* c, ColumnExtras* extras);
  bool ParseType(COLUMNDEF* c, ColumnExtras* extras, bool* isUnsigned, bool* zerofill);
  bool ParseKey(PendingKey* key);
  bool ParseTableOptions(TableDefinition* def, std::string* charset, std::string* collation);
  uint32_t ResolveCollation(const std::string& charset, const std::string& collation) const;

  // References only: the parser copies neither the source nor the tokens.
  const std::string& source_;
  const std::vector<SqlToken>& tokens_;
  size_t at_;
  size_t end_;
  const CollationTable& collations_;
  std::string error_;
};

// Counts depth over '(' and ')' tokens and stops just past the matching close. The inner text runs
// from the end of '(' to the start of ')', so (a + 1) yields "a + 1". When the group is never
// closed it returns false with every remaining token taken.
bool StatementParser::TakeGroup(std::string* text) {
  if (!IsPunct('(')) return false;
  const size_t open = at_;
  int depth = 0;
  // Bounded by the statement's tokens.
  while (!AtEnd()) {
    if (IsPunct('(')) ++depth;
    if (IsPunct(')')) --depth;
    ++at_;
    if (depth == 0) break;
  }
  if (depth != 0) return false;
  if (text) {
    size_t begin = tokens_[open].end;
    size_t stop = tokens_[at_ - 1].begin;
    *text = source_.substr(begin, stop - begin);
  }
  return true;
}

// Handles values such as -5, b'101', an introducer like _utf8'x' written with no space before the
// string, and current_timestamp(6); a word and a string separated by a space are two values.
void StatementParser::SkipValue() {
  if (AtEnd()) return;
  if (IsPunct('(')) {
    TakeGroup();
    return;
  }
  if (IsPunct('-') || IsPunct('+')) ++at_;
  // A lone sign at the end of the range is taken and nothing more is read.
  if (AtEnd()) return;  // a sign that ends the statement
  const SqlToken& first = tokens_[at_++];
  if (!AtEnd() && Peek().kind == TokenKind::kString && Peek().begin == first.end) ++at_;
  // A function call: current_timestamp(6).
  if (first.kind == TokenKind::kWord && IsPunct('(')) TakeGroup();
}

// A collation name wins over a character set name; Parse treats the result 0 as nothing given and
// falls back to the table's setting.
uint32_t StatementParser::ResolveCollation(const std::string& charset, const std::string& collation) const {
  // MySQL's name of the three-byte UTF-8 is utf8.
  auto modern = [](std::string name) {
    // Example: utf8_general_ci becomes utf8mb3_general_ci and utf8 becomes utf8mb3, while utf8mb4
    // names pass unchanged because they do not start with utf8_.
    name = ToLowerAscii(name);
    if (name == "utf8") return std::string("utf8mb3");
    if (name.rfind("utf8_", 0) == 0) return "utf8mb3" + name.substr(4);
    return name;
  };
  if (!collation.empty()) return collations_.FindCollation(modern(collation));
  if (!charset.empty()) return collations_.DefaultCollationOf(modern(charset));
  return 0;
}

// Reads the type name with its synonyms, the parenthesized numbers and string labels (other tokens
// inside are passed over), then UNSIGNED, SIGNED, ZEROFILL and marked comments, and only then
// fills type, length and packFlags. Byte lengths of character types are left to Parse.
bool StatementParser::ParseType(COLUMNDEF* c, ColumnExtras* extras, bool* isUnsigned, bool* zerofill) {
  std::string typeName;
  if (AtEnd() || Peek().kind != TokenKind::kWord) return Fail("no column type");
  typeName = ToLowerAscii(tokens_[at_++].text);
  if (typeName == "double" && IsWord("precision")) ++at_;
  if ((typeName == "character" || typeName == "char") && IsWord("varying")) {
    ++at_;
    typeName = "varchar";
  }
  // LONG VARCHAR and LONG VARBINARY both map to the MEDIUMTEXT entry.
  if (typeName == "long" && (IsWord("varchar") || IsWord("varbinary"))) {
    typeName = "mediumtext";
    ++at_;
  }
  // The numbers or labels in parentheses.
  std::vector<uint32_t> numbers;
  bool hasArgs = false;
  // DECIMAL(10,2) gives numbers {10, 2}; ENUM('a','b') gives labels a and b and no numbers.
  if (IsPunct('(')) {
    hasArgs = true;
    ++at_;
    // Bounded by the statement's tokens.
    while (!AtEnd() && !IsPunct(')')) {
      const SqlToken& t = tokens_[at_++];
      if (t.kind == TokenKind::kNumber) numbers.push_back(static_cast<uint32_t>(std::strtoul(t.text.c_str(), nullptr, 10)));
      if (t.kind == TokenKind::kString) extras->labels.push_back(t.text);
    }
    if (!TakePunct(')')) return Fail("unclosed type arguments");
  }
  // Attributes that belong to the type.
  // Bounded by the statement's tokens.
  bool oldTemporal = false;
  // ZEROFILL also makes the column unsigned, whatever order the attributes come in.
  while (!AtEnd()) {
    if (TakeWord("unsigned")) {
      *isUnsigned = true;
    } else if (TakeWord("signed")) {
    } else if (TakeWord("zerofill")) {
      *zerofill = true;
      *isUnsigned = true;
    } else if (Peek().kind == TokenKind::kComment) {
      // A marked comment after the type makes TIME, DATETIME and TIMESTAMP use their old type
      // codes.
      if (Peek().text.find("mariadb-5.3") != std::string::npos) oldTemporal = true;
      ++at_;
    } else {
      break;
    }
  }
  auto arg = [&](size_t i, uint32_t fallback) { return i < numbers.size() ? numbers[i] : fallback; };

  for (const IntegerName& n : kIntegers) {
    if (typeName != n.name) continue;
    c->type = n.type;
    // INT(5) gives 5, INT gives 11, INT UNSIGNED gives 10.
    c->length = arg(0, *isUnsigned ? n.unsignedWidth : n.width);
    return true;
  }
  if (typeName == "bool" || typeName == "boolean") {
    c->type = kTypeTiny;
    c->length = 1;
    return true;
  }
  if (typeName == "decimal" || typeName == "dec" || typeName == "numeric" || typeName == "fixed") {
    c->type = kTypeNewDecimal;
    c->precision = arg(0, 10);
    c->decimals = arg(1, 0);
    // Length counts digits, a point when there are decimals, and a sign unless unsigned or
    // precision is 0: DECIMAL(10,2) gives 12, DECIMAL(10,2) UNSIGNED 11, a bare DECIMAL 11.
    c->length = c->precision + (c->decimals > 0 ? 1 : 0) + (*isUnsigned || c->precision == 0 ? 0 : 1);
    // The scale sits in the high byte of packFlags.
    c->packFlags |= static_cast<uint16_t>(c->decimals << 8);
    return true;
  }
  if (typeName == "float" || typeName == "double" || typeName == "real") {
    c->type = typeName == "float" ? kTypeFloat : kTypeDouble;
    // Only FLOAT(M,D) fixes the scale; FLOAT(7) with a single number takes the defaults below,
    // length 12 for FLOAT and 22 for DOUBLE.
    if (numbers.size() == 2) {
      c->length = numbers[0];
      c->precision = numbers[0];
      c->decimals = numbers[1];
      c->packFlags |= static_cast<uint16_t>(c->decimals << 8);
    } else {
      c->length = c->type == kTypeFloat ? 12 : 22;
      c->packFlags |= static_cast<uint16_t>(kNotFixedDecimals << 8);
    }
    return true;
  }
  auto temporal = [&](uint32_t newType, uint32_t oldType, uint32_t width) {
    c->type = oldTemporal ? oldType : newType;
    uint32_t digits = arg(0, 0);
    // Fractional digits add the digits plus the point: DATETIME(6) gives 19 + 7 = 26, TIME gives
    // 10.
    c->length = width + (digits ? digits + 1 : 0);
    return true;
  };
  if (typeName == "date") {
    c->type = kTypeNewDate;
    c->length = 10;
    return true;
  }
  if (typeName == "time") return temporal(kTypeTime2, kTypeTime, 10);
  if (typeName == "datetime") return temporal(kTypeDatetime2, kTypeDatetime, 19);
  if (typeName == "timestamp") return temporal(kTypeTimestamp2, kTypeTimestamp, 19);
  if (typeName == "year") {
    *zerofill = true;  // the server makes every YEAR ZEROFILL
    c->type = kTypeYear;
    c->length = arg(0, 4);
    return true;
  }
  if (typeName == "bit") {
    c->type = kTypeBit;
    c->length = arg(0, 1);
    return true;
  }
  if (typeName == "char" || typeName == "character" || typeName == "nchar" || typeName == "binary") {
    c->type = kTypeString;
    // A length in characters; Parse multiplies it by the character set's bytes per character once
    // that set is known. CHAR defaults to 1, VARCHAR without (n) to 0.
    extras->charLength = arg(0, 1);
    extras->characters = typeName != "binary";
    // BINARY gets the binary collation here and characters false, so Parse never gives it the
    // table's character set.
    if (typeName == "binary") c->charset = kBinaryCollation;
    if (typeName == "nchar") extras->charset = "utf8mb3";
    return true;
  }
  if (typeName == "varchar" || typeName == "nvarchar" || typeName == "varbinary" || typeName == "varchar2") {
    c->type = kTypeVarchar;
    extras->charLength = arg(0, 0);
    extras->characters = typeName != "varbinary";
    if (typeName == "varbinary") c->charset = kBinaryCollation;
    if (typeName == "nvarchar") extras->charset = "utf8mb3";
    return true;
  }
  for (const BlobName& b : kBlobs) {
    if (typeName != b.name) continue;
    c->type = b.type;
    // The field holds a pointer of kFrmBlobLength bytes, not the data, so the declared size does
    // not change the length.
    c->length = kFrmBlobLength;
    extras->textBlob = b.text;
    if (!b.text) c->charset = kBinaryCollation;
    c->packFlags |= BlobPrefixPackFlags(b.type);
    return true;
  }
  if (typeName == "json") {
    c->type = kTypeJson;
    c->length = kFrmBlobLength;
    c->charset = kBinaryCollation;
    c->packFlags |= BlobPrefixPackFlags(kTypeJson);
    return true;
  }
  for (size_t k = 0; k < std::size(kGeometryNames); ++k) {
    if (typeName != kGeometryNames[k]) continue;
    c->type = kTypeGeometry;
    // The kind is the name's place in kGeometryNames: POINT gives 1, GEOMETRY 0.
    c->geometryKind = static_cast<int32_t>(k);
    c->length = kFrmBlobLength;
    c->charset = kBinaryCollation;
    c->packFlags |= BlobPrefixPackFlags(kTypeGeometry);
    return true;
  }
  if (typeName == "enum" || typeName == "set") {
    c->type = typeName == "enum" ? kTypeEnum : kTypeSet;
    // ENUM and SET lengths come from their labels in Parse.
    extras->characters = true;
    return true;
  }
  (void)hasArgs;
  --at_;
  // Example message: unknown column type serial, with the name already lowered.
  return Fail("unknown column type " + typeName);
}

// Reads the name and type, then attributes until a ',' or ')' at this level; a column is nullable
// unless NOT NULL or a primary key part says otherwise.
bool StatementParser::ParseColumn(COLUMNDEF* c, ColumnExtras* extras) {
  if (!TakeName(&c->name)) return Fail("no column name");
  bool isUnsigned = false, zerofill = false;
  if (!ParseType(c, extras, &isUnsigned, &zerofill)) return false;
  c->nullable = 1;
  bool hasDefault = false;
  // Column attributes, up to the comma or parenthesis that ends the column.
  // Bounded by the statement's tokens.
  while (!AtEnd() && !IsPunct(',') && !IsPunct(')')) {
    if (TakeWord("not")) {
      if (!TakeWord("null")) return Fail("NOT without NULL");
      c->nullable = 0;
    } else if (TakeWord("null")) {
      c->nullable = 1;
    } else if (IsWord("character") && IsWord("set", 1)) {
      at_ += 2;
      if (!TakeName(&extras->charset)) return Fail("no character set name");
    } else if (TakeWord("charset")) {
      if (!TakeName(&extras->charset)) return Fail("no character set name");
    } else if (TakeWord("collate")) {
      if (!TakeName(&extras->collation)) return Fail("no collation name");
    } else if (TakeWord("default")) {
      hasDefault = true;
      // DEFAULT CURRENT_TIMESTAMP and its synonyms set defaultNow; an optional precision group
      // after the word is passed over.
      if (IsWord("current_timestamp") || IsWord("now") || IsWord("localtimestamp") || IsWord("localtime")) {
        c->defaultNow = true;
        ++at_;
        TakeGroup();
      } else if (IsPunct('(')) {
        // A parenthesized default is kept as text; any other default value is passed over and not
        // kept.
        TakeGroup(&c->defaultExpression);
      } else {
        SkipValue();
      }
    } else if (TakeWord("on")) {
      if (!TakeWord("update")) return Fail("ON without UPDATE");
      // The token after UPDATE is passed over unchecked and onUpdateNow is set.
      c->onUpdateNow = true;
      ++at_;
      TakeGroup();
    } else if (TakeWord("auto_increment")) {
      c->autoIncrement = true;
    } else if (TakeWord("comment")) {
      if (AtEnd() || Peek().kind != TokenKind::kString) return Fail("COMMENT without text");
      c->comment = tokens_[at_++].text;
    } else if (TakeWord("generated")) {
      TakeWord("always");
    } else if (TakeWord("as")) {
      // AS (expr) marks a generated column, virtual until a later STORED or PERSISTENT turns it
      // stored.
      c->isGenerated = true;
      if (!TakeGroup(&c->generatedExpression)) return Fail("AS without an expression");
      c->isVirtual = true;  // VIRTUAL unless STORED follows
    } else if (TakeWord("virtual")) {
      c->isVirtual = true;
    } else if (TakeWord("stored") || TakeWord("persistent")) {
      c->isVirtual = false;
    } else if (TakeWord("invisible")) {
      c->visibility = kInvisibleUser;
    } else if (TakeWord("check")) {
      if (!TakeGroup(&c->checkExpression)) return Fail("CHECK without an expression");
    } else if (TakeWord("primary")) {
      TakeWord("key");
      c->primary = 1;
    } else if (TakeWord("unique")) {
      TakeWord("key");
      c->unique = 1;
    } else if (TakeWord("references")) {
      // The referenced table, optional db.name form and column list are passed over.
      std::string ignored;
      TakeName(&ignored);
      if (TakePunct('.')) TakeName(&ignored);
      TakeGroup();
    } else {
      // Anything else (COLUMN_FORMAT, engine options name=value, ...):
      // one token, and a value after '='.
      ++at_;
      // Unknown attributes are one token; after '=' the value is passed over too, so
      // ENGINE_OPT=(x) stays in step.
      if (TakePunct('=')) SkipValue();
    }
  }
  // Numeric types not made unsigned get the signed flag.
  if (!isUnsigned && (c->type == kTypeTiny || c->type == kTypeShort || c->type == kTypeInt24 ||
                      c->type == kTypeLong || c->type == kTypeLongLong || c->type == kTypeNewDecimal ||
                      c->type == kTypeFloat || c->type == kTypeDouble))
    c->packFlags |= kPackFlagSigned;
  if (zerofill) c->packFlags |= kPackFlagZerofill;
  if (c->nullable) c->packFlags |= kPackFlagNullable;
  // Example: id INT NOT NULL with no DEFAULT gets noDefault; id INT does not, being nullable.
  c->noDefault = !hasDefault && !c->nullable && !c->autoIncrement && !c->isGenerated;
  if (c->noDefault) c->packFlags |= kPackFlagNoDefault;
  return true;
}

// Grammar read: [CONSTRAINT [name]] kind [name] [USING x] (parts) options, up to the ',' or ')'
// ending the key.
bool StatementParser::ParseKey(PendingKey* pending) {
  KEYDEF& key = pending->key;
  if (TakeWord("constraint")) {
    std::string ignored;
    // A constraint name is taken and dropped; only the key's own name is kept.
    if (!IsWord("primary") && !IsWord("unique") && !IsWord("foreign") && !IsWord("check")) TakeName(&ignored);
  }
  if (TakeWord("primary")) {
    TakeWord("key");
    pending->primary = true;
    key.name = "PRIMARY";
    key.flags |= kKeyFlagUnique;
  } else if (TakeWord("unique")) {
    if (!TakeWord("key")) TakeWord("index");
    key.flags |= kKeyFlagUnique;
  } else if (TakeWord("fulltext")) {
    if (!TakeWord("key")) TakeWord("index");
    key.flags |= kKeyFlagFulltext;
    key.algorithm = kKeyAlgorithmFulltext;
  } else if (TakeWord("spatial")) {
    if (!TakeWord("key")) TakeWord("index");
    key.flags |= kKeyFlagSpatial;
    key.algorithm = kKeyAlgorithmRtree;
  } else if (!TakeWord("key") && !TakeWord("index")) {
    return Fail("no key");
  }
  // A primary key keeps the name PRIMARY; another key takes a name unless '(' follows at once,
  // else its name stays empty.
  if (!pending->primary && !IsPunct('(')) TakeName(&key.name);
  // A USING before the columns passes over one token without recording the algorithm; only a USING
  // after the columns sets it.
  if (TakeWord("using")) ++at_;
  if (!TakePunct('(')) return Fail("no key columns");
  // Bounded by the statement's tokens.
  while (!AtEnd() && !IsPunct(')')) {
    std::string column;
    if (!TakeName(&column)) return Fail("no key column name");
    uint32_t prefix = 0;
    // name(10) gives a prefix of 10 characters; Parse turns it into bytes.
    if (TakePunct('(')) {
      if (!TakeNumber(&prefix) || !TakePunct(')')) return Fail("bad key prefix");
    }
    // DESC is recorded; ASC is accepted and changes nothing.
    bool descending = TakeWord("desc");
    TakeWord("asc");
    pending->parts.emplace_back(column, prefix);
    pending->descending.push_back(descending);
    if (!TakePunct(',')) break;
  }
  if (!TakePunct(')')) return Fail("unclosed key columns");
  // Key options up to the end of the key.
  // Bounded by the statement's tokens.
  while (!AtEnd() && !IsPunct(',') && !IsPunct(')')) {
    if (TakeWord("using")) {
      if (TakeWord("btree")) key.algorithm = kKeyAlgorithmBtree;
      else if (TakeWord("hash")) key.algorithm = kKeyAlgorithmHash;
      else if (TakeWord("rtree")) key.algorithm = kKeyAlgorithmRtree;
      else ++at_;
    } else if (TakeWord("comment")) {
      if (!AtEnd() && Peek().kind == TokenKind::kString) key.comment = tokens_[at_++].text;
      // The has-comment flag is set only for a non-empty comment.
      if (!key.comment.empty()) key.flags |= kKeyFlagHasComment;
    } else if (TakeWord("ignored")) {
      key.ignored = true;
    } else {
      ++at_;
      if (TakePunct('=')) SkipValue();
    }
  }
  return true;
}

// Options may be separated by commas, may start with DEFAULT and may omit '='; reading stops at
// ';', PARTITION or the end of the range.
bool StatementParser::ParseTableOptions(TableDefinition* def, std::string* charset, std::string* collation) {
  // Bounded by the statement's tokens.
  while (!AtEnd() && !IsPunct(';')) {
    if (IsWord("partition")) break;  // the partitions do not change the definition
    if (TakePunct(',')) continue;
    TakeWord("default");
    std::string name;
    // CHARACTER SET and CHARSET both land in *charset.
    if (IsWord("character") && IsWord("set", 1)) {
      at_ += 2;
      name = "charset";
    } else if (!AtEnd() && (Peek().kind == TokenKind::kWord || Peek().kind == TokenKind::kQuotedName)) {
      name = ToLowerAscii(tokens_[at_++].text);
    } else {
      return Fail("unknown table option");
    }
    TakePunct('=');
    if (AtEnd()) return Fail("table option " + name + " without a value");
    const SqlToken& value = tokens_[at_];
    // The first token's text is copied before SkipValue moves at_; for a group value only "(" is
    // kept.
    const std::string text = value.text;
    const bool quoted = value.kind == TokenKind::kString;
    SkipValue();
    if (name == "engine" || name == "type") {
      def->m_engineName = text;
    } else if (name == "charset") {
      *charset = text;
    } else if (name == "collate") {
      *collation = text;
    } else if (name == "row_format") {
      // An unknown row format name leaves m_rowFormat as it was.
      auto it = RowFormats().find(ToLowerAscii(text));
      if (it != RowFormats().end()) def->m_rowFormat = it->second;
    } else if (name == "comment") {
      def->m_comment = text;
    } else if (name == "connection") {
      def->m_connection = text;
    } else if (name == "key_block_size") {
      def->m_keyBlockSize = static_cast<uint16_t>(std::strtoul(text.c_str(), nullptr, 10));
    } else if (name == "max_rows") {
      def->m_maxRows = std::strtoull(text.c_str(), nullptr, 10);
    } else if (name == "min_rows") {
      def->m_minRows = std::strtoull(text.c_str(), nullptr, 10);
    } else if (name == "avg_row_length") {
      def->m_avgRowLength = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    } else if (name == "auto_increment" || name == "checksum" || name == "pack_keys" || name == "delay_key_write" ||
               name == "stats_persistent" || name == "stats_auto_recalc" || name == "stats_sample_pages" ||
               name == "transactional" || name == "page_checksum" || name == "table_checksum" ||
               name == "insert_method" || name == "union" || name == "data" || name == "index") {
      // Kept by the storage or of no use for reading rows.
    } else {
      // An engine-defined option (PAGE_COMPRESSED=1, ENCRYPTED=YES, ...).
      def->m_options.push_back(EngineOption{ToUpperAscii(name), text, quoted});
    }
  }
  return true;
}

// Reads the statement head, the column and key list and the table options, then settles engine and
// character sets, column lengths, key parts, hidden hash columns, key order and packing before
// laying out the record.
bool StatementParser::Parse(StatementTable* table, std::string* error) {
  TableDefinition& def = table->definition;
  // CREATE [OR REPLACE] [TEMPORARY] TABLE [IF NOT EXISTS] [db.]name (
  TakeWord("create");
  if (TakeWord("or")) TakeWord("replace");
  TakeWord("temporary");
  if (!TakeWord("table")) {
    *error = "no CREATE TABLE statement";
    return false;
  }
  // IF NOT EXISTS is passed over.
  if (IsWord("if") && IsWord("not", 1) && IsWord("exists", 2)) at_ += 3;
  std::string first;
  if (!TakeName(&first)) {
    *error = "CREATE TABLE without a table name";
    return false;
  }
  table->name = first;
  // In db.name the first name becomes the database.
  if (TakePunct('.')) {
    table->database = first;
    if (!TakeName(&table->name)) {
      *error = "CREATE TABLE without a table name";
      return false;
    }
  }
  // Adds the table name to the message Fail left in error_, e.g. CREATE TABLE t: no column list
  // near "AS".
  auto failed = [&]() {
    *error = "CREATE TABLE " + table->name + ": " + error_;
    return false;
  };
  if (!TakePunct('(')) {
    Fail("no column list");
    return failed();
  }
  std::vector<ColumnExtras> extras;
  std::vector<PendingKey> keys;
  // Bounded by the statement's tokens: each round takes one column or key.
  while (!AtEnd() && !IsPunct(')')) {
    // Only bare words count, so a column named `key` in backticks is read as a column, while an
    // unquoted column named one of these words is read as a key.
    const bool keyLike = IsWord("primary") || IsWord("unique") || IsWord("key") || IsWord("index") ||
                         IsWord("fulltext") || IsWord("spatial") || IsWord("constraint") || IsWord("check") ||
                         IsWord("foreign") || IsWord("period");
    if (keyLike && Peek().kind == TokenKind::kWord) {
      // Accepts CHECK (...), CONSTRAINT CHECK (...) and CONSTRAINT name CHECK (...).
      if (IsWord("check") || (IsWord("constraint") && (IsWord("check", 2) || IsWord("check", 1)))) {
        CheckConstraint check;
        if (TakeWord("constraint") && !IsWord("check")) TakeName(&check.name);
        TakeWord("check");
        if (!TakeGroup(&check.expression)) return (Fail("CHECK without an expression"), failed());
        def.m_checks.push_back(std::move(check));
      } else if (IsWord("foreign") || IsWord("period") || (IsWord("constraint") && IsWord("foreign", 2))) {
        // Foreign keys and periods do not change the stored rows.
        while (!AtEnd() && !IsPunct(',') && !IsPunct(')')) {
          // Groups are taken whole so commas inside a foreign key's column lists do not end it
          // early.
          if (IsPunct('(')) TakeGroup();
          else ++at_;
        }
      } else {
        PendingKey key;
        if (!ParseKey(&key)) return failed();
        keys.push_back(std::move(key));
      }
    } else {
      COLUMNDEF c;
      ColumnExtras e;
      if (!ParseColumn(&c, &e)) return failed();
      // index is the column's 0-based position in declared order.
      c.index = static_cast<uint32_t>(def.m_columns.size());
      def.m_columns.push_back(std::move(c));
      extras.push_back(std::move(e));
    }
    // Without a comma the list must end here; the ')' is checked next.
    if (!TakePunct(',')) break;
  }
  if (!TakePunct(')')) return (Fail("unclosed column list"), failed());
  if (def.m_columns.empty()) return (Fail("no columns"), failed());
  std::string tableCharset, tableCollation;
  if (!ParseTableOptions(&def, &tableCharset, &tableCollation)) return failed();

  // The engine, by its name; the server's default when none is given.
  if (def.m_engineName.empty()) def.m_engineName = "InnoDB";
  const std::string engine = ToLowerAscii(def.m_engineName);
  if (engine == "innodb") def.m_engineCode = kEngineInnoDB;
  if (engine == "myisam") def.m_engineCode = kEngineMyISAM;
  if (engine == "aria") def.m_engineCode = kEngineAria;
  if (engine == "memory" || engine == "heap") def.m_engineCode = kEngineHeap;
  def.m_tableCharset = ResolveCollation(tableCharset, tableCollation);
  // latin1_swedish_ci is used when the table names no character set or collation, or when its
  // names resolve to 0.
  if (def.m_tableCharset == 0) def.m_tableCharset = collations_.FindCollation("latin1_swedish_ci");

  for (size_t i = 0; i < def.m_columns.size(); ++i) {
    COLUMNDEF& c = def.m_columns[i];
    const ColumnExtras& e = extras[i];
    // Only CHAR, VARCHAR, ENUM, SET and TEXT columns resolve a character set; binary types got
    // theirs in ParseType.
    if (e.characters || e.textBlob) {
      uint32_t collation = ResolveCollation(e.charset, e.collation);
      // COLLATE alone names a collation of the table's character set.
      c.charset = collation ? collation : def.m_tableCharset;
      if (c.charset == 0) return (error_ = "unknown character set of column " + c.name, failed());
    }
    const CHARSETDEF& charset = collations_.Lookup(c.charset);
    // Bytes per character, 1 for binary or a set with no maxBytes: with maxBytes 3, VARCHAR(10)
    // becomes 30 bytes.
    const uint32_t width = c.charset == kBinaryCollation || charset.maxBytes == 0 ? 1 : charset.maxBytes;
    if (c.type == kTypeString || c.type == kTypeVarchar) c.length = e.charLength * width;
    if (c.type == kTypeEnum || c.type == kTypeSet) {
      uint32_t longest = 0, total = 0;
      for (const std::string& label : e.labels) {
        uint32_t chars = 0;
        // Counts UTF-8 characters by counting the bytes that are not continuation bytes.
        for (unsigned char ch : label) chars += (ch & 0xC0) != 0x80;
        longest = std::max(longest, chars);
        total += chars;
        c.values.push_back(label);
        def.m_enumValues.push_back(label);
        // Empty labels stay in values and m_enumValues but are left out of valueListText.
        if (label.empty()) continue;
        if (!c.valueListText.empty()) c.valueListText += ',';
        c.valueListText += "'" + label + "'";
      }
      // SET adds one comma between labels: SET('a','bc') is 1 + 2 + 1 = 4 characters, while
      // ENUM('a','bc') takes the longest, 2; both are then multiplied by width.
      if (!e.labels.empty()) total += static_cast<uint32_t>(e.labels.size()) - 1;
      c.length = (c.type == kTypeEnum ? longest : total) * width;
    }
    // Only MyISAM and Aria keep the odd bits of a BIT among the null flags.
    if (c.type == kTypeBit && def.m_engineCode != kEngineMyISAM && engine != "aria")
      c.packFlags |= kPackFlagBitAsChars;
  }

  // Keys, their parts by column number.
  for (PendingKey& pending : keys) {
    KEYDEF& key = pending.key;
    for (size_t p = 0; p < pending.parts.size(); ++p) {
      const auto& [name, prefix] = pending.parts[p];
      size_t number = 0;
      for (size_t i = 0; i < def.m_columns.size() && number == 0; ++i)
        if (ToLowerAscii(def.m_columns[i].name) == ToLowerAscii(name)) number = i + 1;
      if (number == 0) return (error_ = "key " + key.name + " names no column " + name, failed());
      COLUMNDEF& column = def.m_columns[number - 1];
      const CHARSETDEF& charset = collations_.Lookup(column.charset);
      const uint32_t width =
          column.charset == kBinaryCollation || charset.maxBytes == 0 ? 1 : charset.maxBytes;
      const TypeClass kind = SqlTypeOf(column.type).typeClass;
      KEYPARTDEF part;
      part.fieldNumber = static_cast<uint16_t>(number);
      const bool textual = kind == TypeClass::kCharacter || kind == TypeClass::kBlob;
      // A prefix on a character or BLOB column is prefix times width bytes: name(10) with width 3
      // gives 30, keeping prefixLength 10.
      if (prefix && textual) {
        part.length = static_cast<uint16_t>(prefix * width);
        part.prefixLength = static_cast<uint16_t>(prefix);
      } else if (key.IsSpatial()) {
        part.length = kSpatialPartLength;
      } else if (key.IsFulltext() && kind == TypeClass::kBlob) {
        part.length = 1;  // as the server writes a FULLTEXT part over a whole BLOB
      } else if (kind == TypeClass::kBlob || kind == TypeClass::kGeometry || kind == TypeClass::kJson) {
        // Here prefix is 0 for a whole BLOB, or the raw prefix given on a geometry or JSON column.
        part.length = static_cast<uint16_t>(prefix);
      } else {
        part.length = static_cast<uint16_t>(StoredSize(column));
      }
      if (pending.descending[p]) part.flags |= kKeyPartDescending;
      // The key's length is the sum of its parts' lengths.
      key.keyLength = static_cast<uint16_t>(key.keyLength + part.length);
      key.parts.push_back(part);
      // Primary key parts become NOT NULL and lose the nullable flag; unique parts only gain the
      // unique mark.
      if (pending.primary) {
        column.primary = 1;
        column.nullable = 0;
        column.packFlags &= static_cast<uint16_t>(~kPackFlagNullable);
      } else if (key.IsUnique()) {
        column.unique = 1;
      }
    }
    key.partCount = static_cast<uint8_t>(key.parts.size());
  }
  // A UNIQUE key kept as a hash (USING HASH, but not on MEMORY tables,
  // whose keys are hashes anyway) gets a hidden column for the hash, after
  // the table's columns.
  size_t hashes = 0;
  for (PendingKey& pending : keys) {
    KEYDEF& key = pending.key;
    if (!key.IsUnique() || key.algorithm != kKeyAlgorithmHash || def.m_engineCode == kEngineHeap) continue;
    key.algorithm = kKeyAlgorithmLongHash;
    COLUMNDEF hash;
    // Hash columns are numbered from 1 in key order: the second such key gets DB_ROW_HASH_2.
    hash.name = "DB_ROW_HASH_" + std::to_string(++hashes);
    hash.type = kTypeLongLong;
    hash.length = 8;
    hash.nullable = 1;
    hash.visibility = kInvisibleFull;
    hash.packFlags = kPackFlagNullable;
    hash.index = static_cast<uint32_t>(def.m_columns.size());
    def.m_columns.push_back(std::move(hash));
  }
  // The primary key comes first, as the server orders the keys of a .frm.
  for (PendingKey& pending : keys)
    if (pending.primary) def.m_keys.push_back(std::move(pending.key));
  for (PendingKey& pending : keys)
    if (!pending.primary) def.m_keys.push_back(std::move(pending.key));

  // Records with variable-length fields are packed.
  bool variable = def.m_rowFormat == kRowFormatDynamic;
  for (const COLUMNDEF& c : def.m_columns) {
    const SizeRule rule = SqlTypeOf(c.type).size;
    if (rule == SizeRule::kVarLength || rule == SizeRule::kBlob) variable = true;
  }
  if (variable && def.m_rowFormat != kRowFormatFixed) def.m_createOptions |= kCreateOptionPackRecord;
  // Runs last so the hidden hash columns and final flags are part of the layout.
  LayOutServerRecord(&def);
  return true;
}

}  // namespace

// Statements other than CREATE [OR ...] [TEMPORARY] TABLE, such as INSERT or CREATE VIEW, are
// passed over. The first failing statement stops the run with its message in *error, and tables
// parsed before it stay in *tables.
bool ParseCreateStatements(const std::string& text, const CollationTable& collations,
                           std::vector<StatementTable>* tables, std::string* error) {
  const std::vector<SqlToken> tokens = Tokenize(text);
  auto isWord = [&](size_t i, const char* word) {
    return i < tokens.size() && tokens[i].kind == TokenKind::kWord && ToLowerAscii(tokens[i].text) == word;
  };
  size_t start = 0;
  // Each round takes one statement: up to a ';' outside parentheses, or
  // up to the next CREATE at the outer level.
  while (start < tokens.size()) {
    size_t end = start;
    int depth = 0;
    for (; end < tokens.size(); ++end) {
      const SqlToken& t = tokens[end];
      if (t.kind == TokenKind::kPunct && t.text[0] == '(') ++depth;
      if (t.kind == TokenKind::kPunct && t.text[0] == ')') --depth;
      // A ';' inside parentheses does not end the statement; depth below zero from a stray ')'
      // still counts as the outer level.
      if (depth <= 0 && t.kind == TokenKind::kPunct && t.text[0] == ';') break;
      // end > start keeps the statement's own CREATE from ending it; a statement with no ';' ends
      // at the next outer CREATE.
      if (depth <= 0 && end > start && isWord(end, "create")) break;
    }
    size_t at = start;
    bool createTable = isWord(at, "create");
    if (createTable) {
      size_t k = at + 1;
      // The token after OR is passed over without checking it.
      if (isWord(k, "or")) k += 2;
      if (isWord(k, "temporary")) ++k;
      createTable = isWord(k, "table");
    }
    if (createTable) {
      StatementTable table;
      StatementParser parser(text, tokens, at, end, collations);
      if (!parser.Parse(&table, error)) return false;
      tables->push_back(std::move(table));
    }
    // Past the ';' when one ended the statement; when a CREATE ended it, the next statement starts
    // at that CREATE.
    start = end < tokens.size() && tokens[end].kind == TokenKind::kPunct ? end + 1 : end;
    if (start == at) ++start;  // a statement that did not move on
  }
  return true;
}

// Names compare case-insensitively. A statement without a database matches any database, and one
// with a database matches an empty or equal one. Given t unqualified then db.t, asking for (db, t)
// returns db.t.
const StatementTable* FindStatementTable(const std::vector<StatementTable>& tables, const std::string& database,
                                         const std::string& name) {
  const StatementTable* found = nullptr;
  for (const StatementTable& t : tables) {
    if (ToLowerAscii(t.name) != ToLowerAscii(name)) continue;
    if (!t.database.empty() && !database.empty() && ToLowerAscii(t.database) != ToLowerAscii(database)) continue;
    // A statement that names the database wins over one that does not.
    if (!found || !t.database.empty()) found = &t;
  }
  return found;
}

}  // namespace qm
