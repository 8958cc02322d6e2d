#include "save/create_table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/folder.h"
#include "myisam/record_layout.h"
#include "save/sql_text.h"
#include "values/sql_type.h"
#include "values/value.h"

namespace qm {

namespace {

// The names of the engines by their header code, for files that do not name
// their engine in the extra segment.
const char* EngineByCode(uint8_t code) {
  switch (code) {
    case 6: return "MEMORY";
    case kEngineMyISAM: return "MyISAM";
    case 10: return "MRG_MyISAM";
    case kEngineInnoDB: return "InnoDB";
    case 16: return "ARCHIVE";
    case 17: return "CSV";
    case 18: return "FEDERATED";
    case 19: return "BLACKHOLE";
    case kEngineAria: return "Aria";
    default: return nullptr;
  }
}

const char* RowFormatName(uint8_t format) {
  switch (format) {
    case kRowFormatFixed: return "FIXED";
    case kRowFormatDynamic: return "DYNAMIC";
    case kRowFormatCompressed: return "COMPRESSED";
    case kRowFormatRedundant: return "REDUNDANT";
    case kRowFormatCompact: return "COMPACT";
    case kRowFormatPage: return "PAGE";
    default: return nullptr;
  }
}

const char* GeometryName(int32_t kind) {
  switch (kind) {
    case 1: return "point";
    case 2: return "linestring";
    case 3: return "polygon";
    case 4: return "multipoint";
    case 5: return "multilinestring";
    case 6: return "multipolygon";
    case 7: return "geometrycollection";
    default: return "geometry";
  }
}

// Create options of the .frm header that are table options of their own.
constexpr uint16_t kOptionPackKeys = 0x0002;
constexpr uint16_t kOptionChecksum = 0x0020;
constexpr uint16_t kOptionDelayKeyWrite = 0x0040;
constexpr uint16_t kOptionNoPackKeys = 0x0080;
constexpr uint16_t kOptionStatsPersistent = 0x1000;
constexpr uint16_t kOptionNoStatsPersistent = 0x2000;

// Letters, digits and underscores only: safe to write without quotes.
bool IsPlainWord(std::string_view text) {
  if (text.empty()) return false;
  for (char ch : text) {
    bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
    if (!ok) return false;
  }
  return true;
}

std::string InParentheses(uint64_t n) { return "(" + std::to_string(n) + ")"; }

// Expressions (generated columns, DEFAULT, CHECK) are SQL as the server wrote
// it and go into the statement as they are, inside parentheses. One that
// could reach past them (parentheses that close more than they open, a
// string or name left open, a statement end or comment outside quotes, a
// NUL) comes from a damaged file and is left out.
bool IsSafeExpression(std::string_view text) {
  if (text.empty()) return false;
  char open = 0;  // the quote of the string or name the scan is in
  size_t depth = 0;
  // One pass over the text.
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (ch == '\0') return false;
    if (open) {
      if (ch == '\\' && open != '`') {
        if (next == '\0') return false;
        ++i;
      } else if (ch == open) {
        if (next == open)
          ++i;
        else
          open = 0;
      }
      continue;
    }
    switch (ch) {
      case '\'':
      case '"':
      case '`': open = ch; break;
      case '(': ++depth; break;
      case ')':
        if (depth == 0) return false;
        --depth;
        break;
      case ';':
      case '#': return false;
      case '-':
        if (next == '-') return false;
        break;
      case '/':
        if (next == '*') return false;
        break;
      case '*':
        if (next == '/') return false;
        break;
      default: break;
    }
  }
  return open == 0 && depth == 0;
}

bool IsBinary(const COLUMNDEF& c) { return c.charset == kBinaryCollation; }

// Characters of a column whose length the .frm gives in bytes.
uint32_t Characters(const COLUMNDEF& c, const CollationTable& collations) {
  if (IsBinary(c)) return c.length;
  uint32_t width = collations.Lookup(c.charset).maxBytes;
  return width > 1 ? c.length / width : c.length;
}

// UNSIGNED and ZEROFILL of the numeric types (ZEROFILL implies UNSIGNED).
std::string NumericAttributes(const COLUMNDEF& c) {
  std::string text;
  if (!c.IsSigned()) text += " unsigned";
  if (c.packFlags & kPackFlagZerofill) text += " zerofill";
  return text;
}

std::string WithWidth(const char* name, const COLUMNDEF& c) {
  std::string text = name;
  if (c.length != 0) text += InParentheses(c.length);
  return text + NumericAttributes(c);
}

// FLOAT and DOUBLE: (M,D) when declared with a scale.
std::string Floating(const char* name, const COLUMNDEF& c) {
  std::string text = name;
  if (c.precision != 0)
    text += "(" + std::to_string(c.precision) + "," + std::to_string(c.decimals) + ")";
  return text + NumericAttributes(c);
}

std::string Temporal(const char* name, const COLUMNDEF& c) {
  uint32_t digits = TemporalPrecision(c);
  return digits ? name + InParentheses(digits) : std::string(name);
}

std::string MemberList(const char* name, const COLUMNDEF& c) {
  std::string text = name;
  text += '(';
  if (c.values.empty()) text += "''";  // the list is missing from the file
  for (size_t i = 0; i < c.values.size(); ++i) {
    if (i) text += ',';
    text += QuoteString(c.values[i]);
  }
  return text + ')';
}

// The column's type as a CREATE TABLE writes it: lengths, precision and
// scale, fractional seconds, members, UNSIGNED and ZEROFILL.
std::string TypeText(const COLUMNDEF& c, const CollationTable& collations) {
  const bool binary = IsBinary(c);
  switch (c.type) {
    case kTypeTiny: return WithWidth("tinyint", c);
    case kTypeShort: return WithWidth("smallint", c);
    case kTypeInt24: return WithWidth("mediumint", c);
    case kTypeLong: return WithWidth("int", c);
    case kTypeLongLong: return WithWidth("bigint", c);
    case kTypeDecimalOld:
    case kTypeNewDecimal:
      return "decimal(" + std::to_string(c.precision) + "," + std::to_string(c.decimals) + ")" +
             NumericAttributes(c);
    case kTypeFloat: return Floating("float", c);
    case kTypeDouble: return Floating("double", c);
    case kTypeNull: return "binary(0)";
    case kTypeTimestamp:
    case kTypeTimestamp2: return Temporal("timestamp", c);
    case kTypeDate:
    case kTypeNewDate: return "date";
    case kTypeTime:
    case kTypeTime2: return Temporal("time", c);
    case kTypeDatetime:
    case kTypeDatetime2: return Temporal("datetime", c);
    case kTypeYear: return c.length ? "year" + InParentheses(c.length) : "year";
    case kTypeVarchar:
    case kTypeVarString:
      return (binary ? "varbinary" : "varchar") + InParentheses(Characters(c, collations));
    case kTypeString: return (binary ? "binary" : "char") + InParentheses(Characters(c, collations));
    case kTypeBit: return "bit" + InParentheses(c.length);
    case kTypeJson: return "json";
    case kTypeEnum: return MemberList("enum", c);
    case kTypeSet: return MemberList("set", c);
    case kTypeTinyBlob: return binary ? "tinyblob" : "tinytext";
    case kTypeMediumBlob: return binary ? "mediumblob" : "mediumtext";
    case kTypeLongBlob: return binary ? "longblob" : "longtext";
    case kTypeBlob: return binary ? "blob" : "text";
    case kTypeGeometry: return GeometryName(c.geometryKind);
    default: return "longblob";  // a type without a rule: its bytes at least
  }
}

// Types whose values have a character set.
bool HasCharacterSet(uint32_t type) {
  switch (type) {
    case kTypeVarchar:
    case kTypeVarString:
    case kTypeString:
    case kTypeTinyBlob:
    case kTypeMediumBlob:
    case kTypeLongBlob:
    case kTypeBlob:
    case kTypeEnum:
    case kTypeSet:
      return true;
    default:
      return false;
  }
}

// " CHARACTER SET x COLLATE y" for a character column whose collation is
// not the table's (binary strings and BLOBs have none to give; ENUM and SET
// keep theirs even when binary).
std::string CharsetClause(const COLUMNDEF& c, uint32_t tableCharset, const CollationTable& collations) {
  if (!HasCharacterSet(c.type) || c.charset == 0 || c.charset == tableCharset) return "";
  if (IsBinary(c) && c.type != kTypeEnum && c.type != kTypeSet) return "";
  const CHARSETDEF& cs = collations.Lookup(c.charset);
  if (cs.charsetName.empty() || cs.collationName.empty()) return "";
  return " CHARACTER SET " + cs.charsetName + " COLLATE " + cs.collationName;
}

// `name`=value of an engine-defined option.
std::string OptionText(const EngineOption& option) {
  std::string value = option.quoted || !IsPlainWord(option.value) ? QuoteString(option.value) : option.value;
  return QuoteIdentifier(option.name) + "=" + value;
}

std::string NowFunction(const COLUMNDEF& c) {
  uint32_t digits = TemporalPrecision(c);
  return "current_timestamp(" + (digits ? std::to_string(digits) : std::string()) + ")";
}

// BIT values the way they are declared: b'101'.
std::string BitLiteral(uint64_t bits) {
  std::string digits;
  // At most 64 bits.
  for (; bits != 0; bits >>= 1) digits.insert(digits.begin(), (bits & 1) ? '1' : '0');
  return "b'" + (digits.empty() ? std::string("0") : digits) + "'";
}

// " DEFAULT ..." of a column: CURRENT_TIMESTAMP, an expression, or the value
// of the default record (stored is null when the record is not there).
std::string DefaultClause(const COLUMNDEF& c, bool generated, const Value* stored) {
  if (generated) return "";
  if (c.defaultNow) return " DEFAULT " + NowFunction(c);
  if (!c.defaultExpression.empty())
    return IsSafeExpression(c.defaultExpression) ? " DEFAULT (" + c.defaultExpression + ")" : "";
  if (c.noDefault || c.autoIncrement || stored == nullptr) return "";
  if (stored->IsNull()) return c.nullable ? " DEFAULT NULL" : "";
  // The record holds no value of these types (their defaults are expressions).
  if (IsStoredAsBlob(c.type) || stored->kind == ValueKind::kNone || stored->kind == ValueKind::kExternal)
    return "";
  if (stored->kind == ValueKind::kBit) return " DEFAULT " + BitLiteral(stored->u);
  std::string text = " DEFAULT ";
  AppendSqlLiteral(*stored, &text);
  return text;
}

std::string ColumnText(const COLUMNDEF& c, const Value* stored, uint32_t tableCharset,
                       const CollationTable& collations) {
  std::string text = "  " + QuoteIdentifier(c.name) + " " + TypeText(c, collations) +
                     CharsetClause(c, tableCharset, collations);
  // Without its expression a generated column becomes a plain one.
  const bool generated = c.isGenerated && IsSafeExpression(c.generatedExpression);
  if (generated) {
    text += " GENERATED ALWAYS AS (" + c.generatedExpression + ")";
    text += c.isVirtual ? " VIRTUAL" : " STORED";
  }
  if (c.visibility == kInvisibleUser) text += " INVISIBLE";
  if (!c.nullable)
    text += " NOT NULL";
  else if (!generated)
    text += " NULL";
  text += DefaultClause(c, generated, stored);
  if (c.onUpdateNow) text += " ON UPDATE " + NowFunction(c);
  if (c.autoIncrement) text += " AUTO_INCREMENT";
  if (!c.comment.empty()) text += " COMMENT " + QuoteString(c.comment);
  for (const EngineOption& option : c.options) text += " " + OptionText(option);
  if (IsSafeExpression(c.checkExpression)) text += " CHECK (" + c.checkExpression + ")";
  return text;
}

// "  PRIMARY KEY (`a`,`b`(10) DESC) ..." or an empty text for a key none of
// whose parts names a column.
std::string KeyText(const KEYDEF& key, const TableDefinition& def) {
  std::string parts;
  for (const KEYPARTDEF& part : key.parts) {
    if (part.fieldNumber == 0 || part.fieldNumber > def.m_columns.size()) continue;
    if (!parts.empty()) parts += ',';
    parts += QuoteIdentifier(def.m_columns[part.fieldNumber - 1u].name);
    if (part.prefixLength) parts += InParentheses(part.prefixLength);
    if (part.IsDescending()) parts += " DESC";
  }
  if (parts.empty()) return "";

  std::string text = "  ";
  if (key.IsUnique() && ToUpperAscii(key.name) == "PRIMARY") {
    text += "PRIMARY KEY ";
  } else {
    if (key.IsFulltext())
      text += "FULLTEXT ";
    else if (key.IsSpatial())
      text += "SPATIAL ";
    else if (key.IsUnique())
      text += "UNIQUE ";
    text += "KEY " + QuoteIdentifier(key.name) + " ";
  }
  text += "(" + parts + ")";
  switch (key.algorithm) {
    case kKeyAlgorithmBtree: text += " USING BTREE"; break;
    case kKeyAlgorithmHash:
    case kKeyAlgorithmLongHash: text += " USING HASH"; break;
    case kKeyAlgorithmRtree:
      if (!key.IsSpatial()) text += " USING RTREE";
      break;
    default: break;
  }
  if ((key.flags & kKeyFlagHasBlockSize) && key.blockSize != def.m_keyBlockSize)
    text += " KEY_BLOCK_SIZE=" + std::to_string(key.blockSize);
  if (key.IsFulltext() && !key.parser.empty()) text += " WITH PARSER " + QuoteIdentifier(key.parser);
  if (!key.comment.empty()) text += " COMMENT " + QuoteString(key.comment);
  if (key.ignored) text += " IGNORED";
  for (const EngineOption& option : key.options) text += " " + OptionText(option);
  return text;
}

std::string EngineText(const TableDefinition& def) {
  std::string name = def.m_engineName;
  if (name.empty() || ToUpperAscii(name) == "PARTITION") {
    const char* byCode = EngineByCode(def.m_engineCode);
    name = byCode ? byCode : "";
  }
  if (name.empty()) return "";
  return "ENGINE=" + (IsPlainWord(name) ? name : QuoteIdentifier(name));
}

std::string TableOptions(const TableDefinition& def, const CollationTable& collations) {
  std::vector<std::string> options;
  std::string engine = EngineText(def);
  if (!engine.empty()) options.push_back(engine);
  if (def.m_autoIncrement > 1) options.push_back("AUTO_INCREMENT=" + std::to_string(def.m_autoIncrement));
  const CHARSETDEF& cs = collations.Lookup(def.m_tableCharset);
  if (def.m_tableCharset != 0 && !cs.charsetName.empty() && !cs.collationName.empty())
    options.push_back("DEFAULT CHARSET=" + cs.charsetName + " COLLATE=" + cs.collationName);
  if (def.m_minRows) options.push_back("MIN_ROWS=" + std::to_string(def.m_minRows));
  if (def.m_maxRows) options.push_back("MAX_ROWS=" + std::to_string(def.m_maxRows));
  if (def.m_avgRowLength) options.push_back("AVG_ROW_LENGTH=" + std::to_string(def.m_avgRowLength));
  if (def.m_createOptions & kOptionPackKeys) options.push_back("PACK_KEYS=1");
  if (def.m_createOptions & kOptionNoPackKeys) options.push_back("PACK_KEYS=0");
  if (def.m_createOptions & kOptionStatsPersistent) options.push_back("STATS_PERSISTENT=1");
  if (def.m_createOptions & kOptionNoStatsPersistent) options.push_back("STATS_PERSISTENT=0");
  if (def.m_statsAutoRecalc == 1) options.push_back("STATS_AUTO_RECALC=1");
  if (def.m_statsAutoRecalc == 2) options.push_back("STATS_AUTO_RECALC=0");
  if (def.m_statsSamplePages)
    options.push_back("STATS_SAMPLE_PAGES=" + std::to_string(def.m_statsSamplePages));
  if (def.m_createOptions & kOptionChecksum) options.push_back("CHECKSUM=1");
  if (def.m_pageChecksum == kChoiceYes) options.push_back("PAGE_CHECKSUM=1");
  if (def.m_pageChecksum == kChoiceNo) options.push_back("PAGE_CHECKSUM=0");
  if (def.m_createOptions & kOptionDelayKeyWrite) options.push_back("DELAY_KEY_WRITE=1");
  if (const char* format = RowFormatName(def.m_rowFormat))
    options.push_back(std::string("ROW_FORMAT=") + format);
  if (def.m_keyBlockSize) options.push_back("KEY_BLOCK_SIZE=" + std::to_string(def.m_keyBlockSize));
  if (def.m_transactional == kChoiceYes) options.push_back("TRANSACTIONAL=1");
  if (def.m_transactional == kChoiceNo) options.push_back("TRANSACTIONAL=0");
  for (const EngineOption& option : def.m_options) options.push_back(OptionText(option));
  if (!def.m_comment.empty()) options.push_back("COMMENT=" + QuoteString(def.m_comment));
  if (!def.m_connection.empty()) options.push_back("CONNECTION=" + QuoteString(def.m_connection));
  std::string text;
  for (const std::string& option : options) text += (text.empty() ? "" : " ") + option;
  return text;
}

// The values of the default record, one per column; empty when the file
// did not hold the record (or its null flags do not lead it).
ValueRow DefaultValues(const TableDefinition& def, const CollationTable& collations) {
  ValueRow row;
  if (def.m_defaultRecord.empty() || !def.m_nullFlagsLead) return row;
  MyisamLayout layout = BuildMyisamLayout(def, {});
  DecodeMyisamRecord(ByteView(def.m_defaultRecord), {}, layout, def, collations, &row);
  return row;
}

}  // namespace

std::string BuildCreateTable(const TableDefinition& def, const std::string& tableName,
                             const CollationTable& collations) {
  ValueRow defaults = DefaultValues(def, collations);
  std::vector<std::string> lines;
  for (size_t i = 0; i < def.m_columns.size(); ++i) {
    const COLUMNDEF& c = def.m_columns[i];
    // Columns the server makes itself come back when the table is made.
    if (c.visibility == kInvisibleSystem || c.visibility == kInvisibleFull) continue;
    const Value* stored = i < defaults.size() ? &defaults[i] : nullptr;
    lines.push_back(ColumnText(c, stored, def.m_tableCharset, collations));
  }
  for (const KEYDEF& key : def.m_keys) {
    std::string text = KeyText(key, def);
    if (!text.empty()) lines.push_back(std::move(text));
  }
  for (const CheckConstraint& check : def.m_checks) {
    if (!IsSafeExpression(check.expression)) continue;
    std::string text = "  ";
    if (!check.name.empty()) text += "CONSTRAINT " + QuoteIdentifier(check.name) + " ";
    lines.push_back(text + "CHECK (" + check.expression + ")");
  }

  std::string statement = "CREATE TABLE IF NOT EXISTS " + QuoteIdentifier(tableName) + " (\n";
  for (size_t i = 0; i < lines.size(); ++i) statement += lines[i] + (i + 1 < lines.size() ? ",\n" : "\n");
  statement += ")";
  std::string options = TableOptions(def, collations);
  if (!options.empty()) statement += " " + options;
  return statement;
}

}  // namespace qm
