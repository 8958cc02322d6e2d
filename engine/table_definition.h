// The definition of the table being shown: its columns, ENUM/SET values,
// storage engine, default collation, record length and null-flag bytes, as
// the .frm reader finds them; and what a CREATE TABLE statement needs beyond
// that: defaults, generated and CHECK expressions, key details, table
// options and comments.
#ifndef QUARRIMEND_ENGINE_TABLE_DEFINITION_H_
#define QUARRIMEND_ENGINE_TABLE_DEFINITION_H_

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// MySQL's type codes as stored in .frm column records.
enum FieldType : uint32_t {
  kTypeDecimalOld = 0,
  kTypeTiny = 1,
  kTypeShort = 2,
  kTypeLong = 3,
  kTypeFloat = 4,
  kTypeDouble = 5,
  kTypeNull = 6,
  kTypeTimestamp = 7,
  kTypeLongLong = 8,
  kTypeInt24 = 9,
  kTypeDate = 10,
  kTypeTime = 11,
  kTypeDatetime = 12,
  kTypeYear = 13,
  kTypeNewDate = 14,
  kTypeVarchar = 15,
  kTypeBit = 16,
  kTypeTimestamp2 = 17,
  kTypeDatetime2 = 18,
  kTypeTime2 = 19,
  kTypeJson = 245,
  kTypeNewDecimal = 246,
  kTypeEnum = 247,
  kTypeSet = 248,
  kTypeTinyBlob = 249,
  kTypeMediumBlob = 250,
  kTypeLongBlob = 251,
  kTypeBlob = 252,
  kTypeVarString = 253,
  kTypeString = 254,
  kTypeGeometry = 255,
};

// Header byte 3 of a .frm file.
enum EngineCode : uint8_t {
  kEngineMyISAM = 9,
  kEngineInnoDB = 12,
  kEngineAria = 42,
};

// Header byte 40 of a .frm file: the ROW_FORMAT the table was created with.
enum TableRowFormat : uint8_t {
  kRowFormatDefault = 0,
  kRowFormatFixed = 1,
  kRowFormatDynamic = 2,
  kRowFormatCompressed = 3,
  kRowFormatRedundant = 4,
  kRowFormatCompact = 5,
  kRowFormatPage = 6,
};

// A three-way table option (TRANSACTIONAL, PAGE_CHECKSUM): not given, 0, 1.
enum TableChoice : uint8_t {
  kChoiceUnset = 0,
  kChoiceNo = 1,
  kChoiceYes = 2,
};

// The binary collation: values are bytes, not characters.
constexpr uint32_t kBinaryCollation = 63;

// Pack flags of a .frm column record.
constexpr uint16_t kPackFlagSigned = 0x0001;      // numeric types: the column is signed
constexpr uint16_t kPackFlagZerofill = 0x0004;    // numeric types: ZEROFILL
constexpr uint16_t kPackFlagBitAsChars = 0x1000;  // BIT: bits stored as characters
constexpr uint16_t kPackFlagNoDefault = 0x4000;   // 17-byte records: declared without a DEFAULT
constexpr uint16_t kPackFlagNullable = 0x8000;

// Who sees a column (.frm field flags, MariaDB 10.3 and later).
enum ColumnVisibility : uint8_t {
  kVisible = 0,
  kInvisibleUser = 1,    // declared INVISIBLE: left out of SELECT *
  kInvisibleSystem = 2,  // made by the server for a table option (system versioning)
  kInvisibleFull = 3,    // made by the server for a key (the hash of a long UNIQUE)
};

// An engine-defined option of a table, column or key (PAGE_COMPRESSED=1,
// ENCRYPTED=YES, ...): its name and value as written, and whether the value
// was given as a quoted string.
struct EngineOption {
  std::string name;
  std::string value;
  bool quoted = false;
};

struct COLUMNDEF {
  std::string name;
  uint32_t index = 0;
  // Offset of the column's first byte in the record, plus one (0 stays 0).
  uint32_t position = 0;
  uint32_t type = 0;  // FieldType
  int32_t geometryKind = 0;
  uint32_t length = 0;
  uint8_t nullable = 0;
  uint8_t primary = 0;
  uint8_t unique = 0;
  uint32_t precision = 0;
  uint32_t decimals = 0;
  uint32_t charset = 0;  // collation number; 63 binary; 0 none given
  std::string valueListText;  // ENUM/SET: 'a','b' (non-empty members only)
  std::string comment;
  // The .frm pack flags (bit 0 = signed for numeric types).
  uint16_t packFlags = 0;
  // ENUM/SET: this column's own member list, in stored order, empty members
  // included (member n of an ENUM value is values[n - 1]).
  std::vector<std::string> values;
  // A VIRTUAL generated column: part of the definition, no bytes in the
  // stored record.
  bool isVirtual = false;
  // A generated column, VIRTUAL or STORED; generatedExpression is its
  // expression as the server wrote it (empty when the file does not hold it).
  bool isGenerated = false;
  std::string generatedExpression;
  // DEFAULT (expression): the text as the server wrote it; empty when the
  // default is a value of the default record (or there is none).
  std::string defaultExpression;
  // CHECK (expression) of the column.
  std::string checkExpression;
  // Declared without a DEFAULT: the default record holds no value for it.
  bool noDefault = false;
  bool autoIncrement = false;
  // TIMESTAMP and DATETIME: DEFAULT CURRENT_TIMESTAMP and ON UPDATE
  // CURRENT_TIMESTAMP, with the column's fractional digits.
  bool defaultNow = false;
  bool onUpdateNow = false;
  uint8_t visibility = kVisible;  // ColumnVisibility
  std::vector<EngineOption> options;

  bool IsSigned() const { return (packFlags & kPackFlagSigned) != 0; }
  size_t RecordOffset() const { return position ? position - 1 : 0; }
};

// Key part flags (.frm key part records of format 7 and later).
constexpr uint8_t kKeyPartDescending = 0x80;

struct KEYPARTDEF {
  uint16_t fieldNumber = 0;  // columns numbered from 1; 0 for none
  uint16_t offset = 0;
  uint16_t keyType = 0;
  uint8_t flags = 0;
  uint16_t length = 0;  // bytes of the column's value the key holds
  // A part over the first characters (bytes, for binary data) of its column
  // only: that count; 0 when the part holds the whole column.
  uint16_t prefixLength = 0;

  bool IsDescending() const { return (flags & kKeyPartDescending) != 0; }
};

// Key flags as KEYDEF::flags holds them.
constexpr uint32_t kKeyFlagUnique = 0x0001;
constexpr uint32_t kKeyFlagFulltext = 0x0080;
constexpr uint32_t kKeyFlagSpatial = 0x0400;
constexpr uint32_t kKeyFlagHasComment = 0x1000;
constexpr uint32_t kKeyFlagHasParser = 0x4000;
constexpr uint32_t kKeyFlagHasBlockSize = 0x8000;

// The index structure a key was declared with (USING ...).
enum KeyAlgorithm : uint8_t {
  kKeyAlgorithmDefault = 0,
  kKeyAlgorithmBtree = 1,
  kKeyAlgorithmRtree = 2,
  kKeyAlgorithmHash = 3,
  kKeyAlgorithmFulltext = 4,
  kKeyAlgorithmLongHash = 5,  // a UNIQUE over long values, kept as a hash
};

struct KEYDEF {
  uint32_t flags = 0;  // bit 0 already flipped: set = unique
  uint16_t keyLength = 0;
  uint8_t partCount = 0;
  uint8_t algorithm = 0;
  uint16_t blockSize = 0;
  std::vector<KEYPARTDEF> parts;
  std::string name;
  std::string comment;
  std::string parser;    // FULLTEXT ... WITH PARSER
  bool ignored = false;  // IGNORED: kept up to date, not used by the optimizer
  std::vector<EngineOption> options;

  bool IsUnique() const { return (flags & kKeyFlagUnique) != 0; }
  bool IsFulltext() const { return (flags & kKeyFlagFulltext) != 0; }
  bool IsSpatial() const { return (flags & kKeyFlagSpatial) != 0; }
};

// A CHECK constraint of the table (not of one column).
struct CheckConstraint {
  std::string name;
  std::string expression;
};

struct TableDefinition {
  std::vector<COLUMNDEF> m_columns;
  // Every ENUM and SET member of the table, list after list.
  std::vector<std::string> m_enumValues;
  uint8_t m_engineCode = 0;
  uint32_t m_tableCharset = 0;
  uint32_t m_recordLength = 0;
  uint32_t m_nullBytes = 0;
  // Kept for the row readers: the keys in file order (the clustered index of
  // an InnoDB table follows them), the format version, the create options,
  // whether null flags lead the record, and the server version.
  std::vector<KEYDEF> m_keys;
  uint8_t m_frmVersion = 0;
  uint16_t m_createOptions = 0;
  bool m_nullFlagsLead = false;
  uint32_t m_serverVersion = 0;

  // The default-values record: m_recordLength bytes laid out as a row of
  // the server's own record format (null flags first, each column at its
  // position). Empty when the file does not hold all of it.
  std::vector<uint8_t> m_defaultRecord;
  // The storage engine's name as the file gives it ("InnoDB", "Aria", ...);
  // empty when it names none (then m_engineCode tells).
  std::string m_engineName;
  std::string m_comment;
  std::string m_connection;  // CONNECTION='...'
  uint8_t m_rowFormat = kRowFormatDefault;  // TableRowFormat
  uint64_t m_maxRows = 0;
  uint64_t m_minRows = 0;
  uint32_t m_avgRowLength = 0;
  uint16_t m_keyBlockSize = 0;
  uint8_t m_transactional = kChoiceUnset;  // TableChoice
  uint8_t m_pageChecksum = kChoiceUnset;   // TableChoice
  uint8_t m_statsAutoRecalc = 0;           // 0 not given, 1 on, 2 off
  uint16_t m_statsSamplePages = 0;         // 0 not given
  std::vector<CheckConstraint> m_checks;
  std::vector<EngineOption> m_options;
  // The next AUTO_INCREMENT value; 0 when unknown. The .frm file does not
  // hold it (the table's storage does), so the .frm reader leaves it 0.
  uint64_t m_autoIncrement = 0;
};

}  // namespace qm

#endif  // QUARRIMEND_ENGINE_TABLE_DEFINITION_H_
