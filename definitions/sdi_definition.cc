/*
 * Turns a table's SDI JSON document into a TableDefinition. ReadSdiDefinition checks that the
 * document is a table object and copies the table options. It then builds the columns through
 * ColumnOf, skipping the ones the storage engine hides, and remembers each kept column's place in
 * the JSON list, because index elements name their columns by that place. Keys come next.
 * BuildDefaultRecord then assembles the default-values record from the base64 defaults of the
 * columns, and may leave it empty. CHECK constraints come last.
 */
#include "definitions/sdi_definition.h"

#include <map>

#include "definitions/enum_label.h"
#include "engine/folder.h"
#include "engine/sdi_json.h"
#include "values/server_record.h"
#include "values/sql_type.h"

namespace qm {
namespace {

using Json = nlohmann::json;

// The dictionary numbers types from 1 in the order of the server's type
// codes up to TIME2; the later ones map to the codes from 245 up.
uint32_t FieldTypeOfDdType(uint32_t dd) {
  // Dictionary number 1 gives code 0 and 20 gives 19; 0 and numbers above 31 fall through to the
  // default.
  if (dd >= 1 && dd <= 20) return dd - 1;
  switch (dd) {
    case 21: return kTypeNewDecimal;
    case 22: return kTypeEnum;
    case 23: return kTypeSet;
    case 24: return kTypeTinyBlob;
    case 25: return kTypeMediumBlob;
    case 26: return kTypeLongBlob;
    case 27: return kTypeBlob;
    case 28: return kTypeVarString;
    case 29: return kTypeString;
    case 30: return kTypeGeometry;
    case 31: return kTypeJson;
    default: return kTypeNull;  // no type of the server's: no bytes of its own
  }
}

// Value of a character in the standard base64 alphabet, or -1 for anything else, padding '='
// included.
int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Base64 text to bytes; line breaks and spaces are passed over, padding or
// another character outside the alphabet ends it.
std::string Base64Decode(const std::string& text) {
  std::string out;
  uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == ' ') continue;
    int d = Base64Digit(c);
    if (d < 0) break;
    // Each digit adds 6 bits, and once 8 or more are held the top 8 go out. Four digits make 24
    // bits and 3 bytes; two digits make one byte and leave 4 bits, which are dropped at the end.
    // Bits shifted off the top of the word are never needed, since the byte read always lies in
    // the low 12 bits.
    bits = (bits << 6) | static_cast<uint32_t>(d);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<char>((bits >> held) & 0xFF));
    }
  }
  return out;
}

// ENUM and SET labels are stored in the column's character set; the label
// reader takes those of two or more bytes a character in hex.
std::string LabelText(const std::string& bytes, const CHARSETDEF& charset) {
  // A charset of at most one byte a character passes the bytes as they are. Wider charsets send
  // two uppercase hex digits a byte, so the bytes 0x00 0x41 become "0041".
  if (charset.minBytes <= 1) return EnumLabelToUtf8(bytes, charset);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char b : bytes) {
    hex.push_back(kHex[b >> 4]);
    hex.push_back(kHex[b & 15]);
  }
  return EnumLabelToUtf8(hex, charset);
}

// Index types and element orders of the dictionary.
constexpr int kIndexPrimary = 1;
constexpr int kIndexUnique = 2;
constexpr int kIndexFulltext = 4;
constexpr int kIndexSpatial = 5;
constexpr int kOrderDescending = 3;

// Builds one column from a dictionary column object. A missing member takes the default given to
// SdiMember, so a column with no type maps through 0 to kTypeNull. The length starts as
// char_length and is rewritten below for temporal types.
COLUMNDEF ColumnOf(const Json& c, const CollationTable& collations) {
  COLUMNDEF d;
  d.name = SdiMember<std::string>(c, "name", "");
  d.type = FieldTypeOfDdType(SdiMember<uint32_t>(c, "type", 0));
  d.length = SdiMember<uint32_t>(c, "char_length", 0);
  d.nullable = SdiMember<bool>(c, "is_nullable", false) ? 1 : 0;
  d.charset = SdiMember<uint32_t>(c, "collation_id", 0);
  d.comment = SdiMember<std::string>(c, "comment", "");
  d.autoIncrement = SdiMember<bool>(c, "is_auto_increment", false);
  d.isVirtual = SdiMember<bool>(c, "is_virtual", false);
  d.generatedExpression = SdiMember<std::string>(c, "generation_expression_utf8", "");
  d.isGenerated = !d.generatedExpression.empty();
  d.noDefault = SdiMember<bool>(c, "has_no_default", false);
  const std::string defaultOption = SdiMember<std::string>(c, "default_option", "");
  // rfind from position 0 is a prefix test: an option beginning with CURRENT_TIMESTAMP marks a NOW
  // default, and any other non-empty option is kept as DEFAULT expression text.
  d.defaultNow = defaultOption.rfind("CURRENT_TIMESTAMP", 0) == 0;
  if (!defaultOption.empty() && !d.defaultNow) d.defaultExpression = defaultOption;
  d.onUpdateNow = !SdiMember<std::string>(c, "update_option", "").empty();
  // Hidden values other than the two kinds named here leave the column visible.
  switch (SdiMember<int>(c, "hidden", 1)) {
    case kSdiHiddenBySql: d.visibility = kInvisibleFull; break;
    case kSdiHiddenByUser: d.visibility = kInvisibleUser; break;
    default: d.visibility = kVisible;
  }

  const SqlType& t = SqlTypeOf(d.type);
  const bool numeric =
      t.typeClass == TypeClass::kInteger || t.typeClass == TypeClass::kFloat || t.typeClass == TypeClass::kDecimal;
  // The flag records signedness, so a numeric column is marked signed unless is_unsigned is true,
  // including when that member is missing.
  if (numeric && !SdiMember<bool>(c, "is_unsigned", false)) d.packFlags |= kPackFlagSigned;
  if (numeric && SdiMember<bool>(c, "is_zerofill", false)) d.packFlags |= kPackFlagZerofill;
  if (d.nullable) d.packFlags |= kPackFlagNullable;
  if (d.noDefault) d.packFlags |= kPackFlagNoDefault;
  d.packFlags |= BlobPrefixPackFlags(d.type);
  // DECIMAL takes its precision and scale directly. FLOAT and DOUBLE get them only when
  // numeric_scale_null is present and false, and their precision is then the character length.
  if (t.typeClass == TypeClass::kDecimal) {
    d.precision = SdiMember<uint32_t>(c, "numeric_precision", 0);
    d.decimals = SdiMember<uint32_t>(c, "numeric_scale", 0);
  } else if (t.typeClass == TypeClass::kFloat && !SdiMember<bool>(c, "numeric_scale_null", true)) {
    d.precision = d.length;
    d.decimals = SdiMember<uint32_t>(c, "numeric_scale", 0);
  }
  if (t.typeClass == TypeClass::kTemporal && t.displayWidth > 0 && !SdiMember<bool>(c, "datetime_precision_null", true)) {
    // The length holds the point and the fractional digits, as in a .frm.
    uint32_t digits = SdiMember<uint32_t>(c, "datetime_precision", 0);
    // A display width of 8 with 3 fractional digits gives 12; with 0 digits it stays 8.
    d.length = t.displayWidth + (digits ? digits + 1 : 0);
  }
  if (d.type == kTypeEnum || d.type == kTypeSet) {
    const CHARSETDEF& charset = collations.Lookup(d.charset);
    auto elements = c.find("elements");
    if (elements != c.end() && elements->is_array()) {
      for (const Json& e : *elements) {
        // Each label is base64 in the document; it is decoded, then turned into UTF-8 by the
        // column's charset. Empty labels still get an entry in values, so values holds one per
        // element, but they are left out of the quoted list.
        d.values.push_back(LabelText(Base64Decode(SdiMember<std::string>(e, "name", "")), charset));
        if (d.values.back().empty()) continue;
        if (!d.valueListText.empty()) d.valueListText += ',';
        d.valueListText += "'" + d.values.back() + "'";
      }
    }
  }
  return d;
}

// Bytes of a column's field in the server's record: a VARCHAR's length
// prefix and longest value, a BLOB's length and an 8-byte pointer, the
// stored size of the others.
uint32_t RecordFieldBytes(const COLUMNDEF& c) {
  // For example, a VARCHAR of 20 bytes with a 1-byte prefix gives 21, and a BLOB with a 2-byte
  // length gives 10.
  switch (SqlTypeOf(c.type).size) {
    case SizeRule::kVarLength: return LengthPrefixBytes(c) + StoredSize(c);
    case SizeRule::kBlob: return LengthPrefixBytes(c) + 8;
    default: return StoredSize(c);
  }
}

// The default record of the server's record format, from each column's
// default value (its bytes in that format, base64) and whether it is NULL:
// the null flags first (after the reserved bit unless records are packed),
// then the columns in order. Left empty when a column's bytes are missing.
void BuildDefaultRecord(const Json& columns, const std::string& options, TableDefinition* def) {
  // A nonzero pack_record option marks the records as packed, which drops the reserved first null
  // bit below.
  if (SdiPropertyNumber(options, "pack_record") != 0) def->m_createOptions |= kCreateOptionPackRecord;
  // Only MyISAM keeps the odd bits of a BIT among the null flags.
  if (def->m_engineCode != kEngineMyISAM)
    for (COLUMNDEF& c : def->m_columns)
      if (c.type == kTypeBit) c.packFlags |= kPackFlagBitAsChars;
  // Counts the bits needed ahead of the fields: the reserved bit, one per nullable column, and
  // length mod 8 for each BIT kept among the flags. Unpacked, with three nullable columns and a
  // BIT(10), this gives 1+3+2 = 6 bits, one byte; 9 bits would need two.
  uint32_t bits = (def->m_createOptions & kCreateOptionPackRecord) ? 0 : 1;
  for (const COLUMNDEF& c : def->m_columns) {
    if (c.nullable) ++bits;
    if (c.type == kTypeBit && !(c.packFlags & kPackFlagBitAsChars)) bits += c.length % 8;
  }
  const uint32_t nullBytes = (bits + 7) / 8;
  std::vector<uint8_t> record(nullBytes, 0);
  std::vector<uint32_t> positions;
  std::vector<bool> nulls;
  for (const Json& c : columns) {
    // Uses the same filter as the column loop in ReadSdiDefinition, so the n-th entry kept here is
    // def->m_columns[n], and positions.size() counts the entries kept so far.
    if (!c.is_object() || SdiMember<int>(c, "hidden", 1) == kSdiHiddenBySe) continue;
    std::string bytes = Base64Decode(SdiMember<std::string>(c, "default_value", ""));
    const bool null = SdiMember<bool>(c, "default_value_null", false);
    // A NULL default keeps no bytes: its place in the record is zeros.
    if (bytes.empty() && null && positions.size() < def->m_columns.size())
      bytes.assign(RecordFieldBytes(def->m_columns[positions.size()]), '\0');
    // A non-NULL default with no bytes abandons the record: m_defaultRecord, m_nullBytes and the
    // column positions keep what they had.
    if (bytes.empty()) return;
    // Positions are 1-based offsets into the record. With one null byte the first field sits at 2,
    // and a 4-byte field there puts the next field at 6.
    positions.push_back(static_cast<uint32_t>(record.size()) + 1);
    nulls.push_back(null);
    record.insert(record.end(), bytes.begin(), bytes.end());
  }
  // Keeps positions[i] and nulls[i] in range for every column below.
  if (positions.size() != def->m_columns.size()) return;
  // The null flags in column order, after the reserved bit.
  uint32_t bit = (def->m_createOptions & kCreateOptionPackRecord) ? 0 : 1;
  for (size_t i = 0; i < def->m_columns.size(); ++i) {
    COLUMNDEF& c = def->m_columns[i];
    c.position = positions[i];
    if (!c.nullable) continue;
    // Only nullable columns take a flag bit, in column order, and the bit is set when the default
    // is NULL.
    if (nulls[i]) record[bit / 8] = static_cast<uint8_t>(record[bit / 8] | (1u << (bit % 8)));
    ++bit;
  }
  def->m_nullBytes = nullBytes;
  def->m_recordLength = static_cast<uint32_t>(record.size());
  def->m_nullFlagsLead = true;
  def->m_defaultRecord = std::move(record);
}

}  // namespace

// *def is reset first, so nothing from an earlier read survives, even when this returns false.
bool ReadSdiDefinition(const std::string& document, const CollationTable& collations, TableDefinition* def,
                       std::string* error) {
  *def = TableDefinition();
  // Parses without exceptions: a malformed document comes back discarded and is reported through
  // *error rather than thrown.
  Json doc = Json::parse(document, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    *error = "the table definition (SDI) is no JSON document";
    return false;
  }
  if (SdiMember<std::string>(doc, "dd_object_type", "") != "Table" || !doc.contains("dd_object")) {
    *error = "the table definition (SDI) is no table object";
    return false;
  }
  const Json& table = doc["dd_object"];
  auto columns = table.find("columns");
  if (columns == table.end() || !columns->is_array()) {
    *error = "the table definition (SDI) lists no columns";
    return false;
  }

  def->m_engineName = SdiMember<std::string>(table, "engine", "");
  // Engine names compare without regard to case. Any engine but InnoDB or MyISAM keeps the
  // m_engineCode of a fresh TableDefinition, while m_engineName keeps the text as written.
  const std::string engine = ToLowerAscii(def->m_engineName);
  if (engine == "innodb") def->m_engineCode = kEngineInnoDB;
  if (engine == "myisam") def->m_engineCode = kEngineMyISAM;
  def->m_tableCharset = SdiMember<uint32_t>(table, "collation_id", 0);
  def->m_serverVersion = SdiMember<uint32_t>(table, "mysql_version_id", 0);
  def->m_comment = SdiMember<std::string>(table, "comment", "");
  // The dictionary numbers row formats as the .frm header does.
  def->m_rowFormat = static_cast<uint8_t>(SdiMember<uint32_t>(table, "row_format", kRowFormatDefault));
  const std::string options = SdiMember<std::string>(table, "options", "");
  // Each option is read as a number from the options property string and narrowed by a cast to its
  // member's width.
  def->m_avgRowLength = static_cast<uint32_t>(SdiPropertyNumber(options, "avg_row_length"));
  def->m_keyBlockSize = static_cast<uint16_t>(SdiPropertyNumber(options, "key_block_size"));
  def->m_maxRows = SdiPropertyNumber(options, "max_rows");
  def->m_minRows = SdiPropertyNumber(options, "min_rows");
  def->m_statsAutoRecalc = static_cast<uint8_t>(SdiPropertyNumber(options, "stats_auto_recalc"));
  def->m_statsSamplePages = static_cast<uint16_t>(SdiPropertyNumber(options, "stats_sample_pages"));

  // Columns of the definition by their place in the document's list.
  std::map<size_t, uint16_t> numberOf;
  for (size_t i = 0; i < columns->size(); ++i) {
    const Json& c = (*columns)[i];
    if (!c.is_object() || SdiMember<int>(c, "hidden", 1) == kSdiHiddenBySe) continue;
    COLUMNDEF d = ColumnOf(c, collations);
    d.index = static_cast<uint32_t>(def->m_columns.size());
    // m_enumValues collects every label of every ENUM or SET column in column order, empty ones
    // included.
    for (const std::string& v : d.values) def->m_enumValues.push_back(v);
    def->m_columns.push_back(std::move(d));
    // Maps the JSON place to a 1-based field number, while d.index is 0-based. A column at JSON
    // place 3 that is the second one kept gets index 1 and number 2.
    numberOf[i] = static_cast<uint16_t>(def->m_columns.size());
  }
  if (def->m_columns.empty()) {
    *error = "the table definition (SDI) lists no columns";
    return false;
  }

  auto indexes = table.find("indexes");
  if (indexes != table.end() && indexes->is_array()) {
    for (const Json& index : *indexes) {
      // Indexes hidden from the server are left out; a missing hidden member counts as not hidden.
      if (!index.is_object() || SdiMember<bool>(index, "hidden", false)) continue;
      KEYDEF key;
      key.name = SdiMember<std::string>(index, "name", "");
      key.comment = SdiMember<std::string>(index, "comment", "");
      const int type = SdiMember<int>(index, "type", 0);
      if (type == kIndexPrimary || type == kIndexUnique) key.flags |= kKeyFlagUnique;
      if (type == kIndexFulltext) key.flags |= kKeyFlagFulltext;
      if (type == kIndexSpatial) key.flags |= kKeyFlagSpatial;
      if (!key.comment.empty()) key.flags |= kKeyFlagHasComment;
      key.ignored = !SdiMember<bool>(index, "is_visible", true);
      auto elements = index.find("elements");
      // An index without an elements array is dropped. One whose elements are all skipped is still
      // added, with no parts.
      if (elements == index.end() || !elements->is_array()) continue;
      for (const Json& e : *elements) {
        if (SdiMember<bool>(e, "hidden", false)) continue;
        auto number = numberOf.find(SdiMember<size_t>(e, "column_opx", SIZE_MAX));
        // Elements that point at columns the engine hid, or that have no column_opx, find no
        // number and are skipped.
        if (number == numberOf.end()) continue;
        COLUMNDEF& column = def->m_columns[number->second - 1];
        KEYPARTDEF part;
        part.fieldNumber = number->second;
        uint64_t length = SdiMember<uint64_t>(e, "length", kSdiWholeColumn);
        // A missing length, or one longer than the column, means the whole column: with a column
        // length of 40, an element length of 80 gives 40.
        part.length = static_cast<uint16_t>(length == kSdiWholeColumn || length > column.length ? column.length : length);
        if (SdiMember<int>(e, "order", 0) == kOrderDescending) part.flags |= kKeyPartDescending;
        const TypeClass kind = SqlTypeOf(column.type).typeClass;
        // Sets a prefix length in characters for character and BLOB parts of non-FULLTEXT keys,
        // when the part is shorter than the column and for every BLOB part. 40 bytes in a charset
        // of 4 bytes a character gives 10; binary and unknown-width charsets divide by 1.
        if ((kind == TypeClass::kCharacter || kind == TypeClass::kBlob) && type != kIndexFulltext &&
            (part.length < column.length || kind == TypeClass::kBlob)) {
          const CHARSETDEF& charset = collations.Lookup(column.charset);
          uint32_t width = column.charset == kBinaryCollation || charset.maxBytes == 0 ? 1 : charset.maxBytes;
          part.prefixLength = static_cast<uint16_t>(part.length / width);
        }
        key.keyLength = static_cast<uint16_t>(key.keyLength + part.length);
        key.parts.push_back(part);
        if (type == kIndexPrimary) column.primary = 1;
        if (type == kIndexUnique) column.unique = 1;
      }
      key.partCount = static_cast<uint8_t>(key.parts.size());
      def->m_keys.push_back(std::move(key));
    }
  }
  // Runs after the columns are complete, because it reads their nullable flags, types and lengths
  // and writes their positions.
  BuildDefaultRecord(*columns, options, def);
  auto checks = table.find("check_constraints");
  if (checks != table.end() && checks->is_array())
    for (const Json& check : *checks)
      def->m_checks.push_back(
          {SdiMember<std::string>(check, "name", ""), SdiMember<std::string>(check, "check_clause_utf8", "")});
  return true;
}

}  // namespace qm
