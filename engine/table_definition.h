// The definition of the table being shown: its columns, ENUM/SET values,
// storage engine, default collation, record length and null-flag bytes, as
// the .frm reader finds them.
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
};

// The binary collation: values are bytes, not characters.
constexpr uint32_t kBinaryCollation = 63;

// Pack flags of a .frm column record.
constexpr uint16_t kPackFlagSigned = 0x0001;      // numeric types: the column is signed
constexpr uint16_t kPackFlagZerofill = 0x0004;    // numeric types: ZEROFILL
constexpr uint16_t kPackFlagBitAsChars = 0x1000;  // BIT: bits stored as characters
constexpr uint16_t kPackFlagNullable = 0x8000;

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

  bool IsSigned() const { return (packFlags & kPackFlagSigned) != 0; }
  size_t RecordOffset() const { return position ? position - 1 : 0; }
};

struct KEYPARTDEF {
  uint16_t fieldNumber = 0;  // columns numbered from 1; 0 for none
  uint16_t offset = 0;
  uint16_t keyType = 0;
  uint8_t flags = 0;
  uint16_t length = 0;
};

struct KEYDEF {
  uint32_t flags = 0;  // bit 0 already flipped: set = unique
  uint16_t keyLength = 0;
  uint8_t partCount = 0;
  uint8_t algorithm = 0;
  uint16_t blockSize = 0;
  std::vector<KEYPARTDEF> parts;
  std::string name;

  bool IsUnique() const { return (flags & 1) != 0; }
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
};

}  // namespace qm

#endif  // QUARRIMEND_ENGINE_TABLE_DEFINITION_H_
