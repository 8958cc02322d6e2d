// InnoDB fields to typed values: the storage forms of every type (integers
// big-endian with the sign bit inverted for signed columns, the binary
// temporal and DECIMAL forms, FLOAT/DOUBLE as stored, character data by the
// column's character set), NULL and external fields, and the export of an
// external value to a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "values/value_text.h"
#include "innodb/blob_export.h"
#include "innodb/column_desc.h"
#include "innodb/field_value.h"
#include "tests/innodb/page_image.h"
#include "tests/test_util.h"

namespace qm {
namespace {

// Collation ids passed as a column's charset and resolved through Collations() when the column is
// described.
constexpr uint32_t kLatin1 = 8;
constexpr uint32_t kUtf8mb4 = 45;
constexpr uint32_t kUcs2 = 35;

const CollationTable& Collations() {
  // Built once on first use and shared by every test here; the table is never freed, so the
  // returned reference stays valid for the whole run.
  static CollationTable* table = [] {
    auto* t = new CollationTable;
    t->LoadFile(testing_util::SourceDir() + "/engine/collation (2)");
    return t;
  }();
  return *table;
}

// Reads hex two digits at a time, so "7F" gives the single byte 0x7F; an odd final digit is
// dropped, and spaces must be removed first because they would break the fixed pairing.
std::string Bytes(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Every column is nullable and signed unless told otherwise; charset 0 leaves the collation unset,
// which suits the numeric and temporal types.
COLUMNDEF Column(uint32_t type, uint32_t length = 0, bool isSigned = true, uint32_t charset = 0) {
  COLUMNDEF c;
  c.name = "c";
  c.type = type;
  c.length = length;
  c.charset = charset;
  c.nullable = 1;
  c.packFlags = isSigned ? kPackFlagSigned : 0;
  return c;
}

COLUMNDEF Decimal(uint32_t precision, uint32_t scale) {
  // The length is the precision plus two; the precision and scale fields are what set the stored
  // DECIMAL width.
  COLUMNDEF c = Column(kTypeNewDecimal, precision + 2);
  c.precision = precision;
  c.decimals = scale;
  return c;
}

COLUMNDEF Members(uint32_t type, std::vector<std::string> values) {
  // ENUM and SET columns are unsigned, one long and utf8mb4, so member names come out as UTF-8
  // text.
  COLUMNDEF c = Column(type, 1, false, kUtf8mb4);
  c.values = std::move(values);
  return c;
}

COLUMNDEF WithDecimals(COLUMNDEF c, uint32_t decimals) {
  c.decimals = decimals;
  return c;
}

// The field is neither null nor external here, and the descriptor is rebuilt from the COLUMNDEF on
// every call.
Value Decode(const COLUMNDEF& c, const std::string& stored) {
  InnoField field;
  field.bytes = ByteView(stored);
  return DecodeInnoField(DescribeColumn(c, Collations()), field, Collations());
}

TEST(InnoFieldValue, EveryTypeFromItsStoredForm) {
  struct Case {
    const char* what;
    COLUMNDEF column;
    std::string storedHex;
    ValueKind kind;
    std::string exact;
  };
  // Signed integers flip the top bit: "7F" becomes 0xFF, which is -1, and "80000001" becomes 1;
  // unsigned forms are read unchanged. FLOAT "0000C03F" read little-endian is 0x3FC00000, which is
  // 1.5. SET mask 5 is binary 101, giving members a and c, and ENUM index 0 gives the empty
  // member.
  const Case cases[] = {
      {"signed TINYINT -1", Column(kTypeTiny, 4), "7F", ValueKind::kSigned, "-1"},
      {"signed TINYINT -128", Column(kTypeTiny, 4), "00", ValueKind::kSigned, "-128"},
      {"unsigned TINYINT 255", Column(kTypeTiny, 3, false), "FF", ValueKind::kUnsigned, "255"},
      {"signed INT 1", Column(kTypeLong, 11), "80000001", ValueKind::kSigned, "1"},
      {"unsigned INT 1", Column(kTypeLong, 10, false), "00000001", ValueKind::kUnsigned, "1"},
      {"unsigned INT with the top bit", Column(kTypeLong, 10, false), "80000000", ValueKind::kUnsigned,
       "2147483648"},
      {"signed MEDIUMINT -8388608", Column(kTypeInt24, 9), "000000", ValueKind::kSigned, "-8388608"},
      {"signed BIGINT minimum", Column(kTypeLongLong, 20), "0000000000000000", ValueKind::kSigned,
       "-9223372036854775808"},
      {"unsigned BIGINT maximum", Column(kTypeLongLong, 20, false), "FFFFFFFFFFFFFFFF", ValueKind::kUnsigned,
       "18446744073709551615"},
      {"FLOAT little-endian", Column(kTypeFloat, 12), "0000C03F", ValueKind::kFloat, "1.5"},
      {"FLOAT(7,2) keeps its scale", WithDecimals(Column(kTypeFloat, 7), 2), "0000C03F", ValueKind::kFloat,
       "1.50"},
      {"DOUBLE little-endian", Column(kTypeDouble, 22), "00000000000002C0", ValueKind::kDouble, "-2.25"},
      {"DECIMAL(10,2) 1.05", Decimal(10, 2), "8000000105", ValueKind::kDecimal, "1.05"},
      {"DECIMAL(10,2) -1.05", Decimal(10, 2), "7FFFFFFEFA", ValueKind::kDecimal, "-1.05"},
      {"DATE 2021-03-04", Column(kTypeNewDate, 10), "8FCA64", ValueKind::kDate, "2021-03-04"},
      {"DATE zero", Column(kTypeNewDate, 10), "800000", ValueKind::kDate, "0000-00-00"},
      // The old integer forms: big-endian, signed ones with the sign bit inverted.
      {"old DATE 20210304", Column(kTypeDate, 10), "81346280", ValueKind::kDate, "2021-03-04"},
      {"old TIME -100503", Column(kTypeTime, 10), "7E7769", ValueKind::kTime, "-10:05:03"},
      {"old DATETIME 20210304050607", Column(kTypeDatetime, 19), "8000126193FE65AF", ValueKind::kDateTime,
       "2021-03-04 05:06:07"},
      {"old TIMESTAMP 1", Column(kTypeTimestamp, 19), "00000001", ValueKind::kTimestamp,
       "1970-01-01 00:00:01"},
      {"TIME2 10:05:03", Column(kTypeTime2, 10), "80A143", ValueKind::kTime, "10:05:03"},
      {"DATETIME2 2021-03-04 05:06:07", Column(kTypeDatetime2, 19), "99A9085187", ValueKind::kDateTime,
       "2021-03-04 05:06:07"},
      {"TIMESTAMP2(6)", Column(kTypeTimestamp2, 26), "00000001000001", ValueKind::kTimestamp,
       "1970-01-01 00:00:01.000001"},
      {"TIMESTAMP2 zero", Column(kTypeTimestamp2, 19), "00000000", ValueKind::kTimestamp,
       "0000-00-00 00:00:00"},
      {"YEAR 0", Column(kTypeYear, 4, false), "00", ValueKind::kYear, "0000"},
      {"YEAR 2021", Column(kTypeYear, 4, false), "79", ValueKind::kYear, "2021"},
      {"ENUM member 3", Members(kTypeEnum, {"x", "y", "z"}), "03", ValueKind::kEnum, "z"},
      {"ENUM empty member", Members(kTypeEnum, {"x", "y", "z"}), "00", ValueKind::kEnum, ""},
      {"SET mask 5", Members(kTypeSet, {"a", "b", "c"}), "05", ValueKind::kSet, "a,c"},
      {"BIT(3) 5", Column(kTypeBit, 3, false), "05", ValueKind::kBit, "0x05"},
      {"BIT(12)", Column(kTypeBit, 12, false), "0ABC", ValueKind::kBit, "0x0ABC"},
      {"CHAR latin1 without its pad", Column(kTypeString, 6, false, kLatin1), "61E9202020 20",
       ValueKind::kString, "a\xC3\xA9"},
      {"CHAR ucs2", Column(kTypeString, 4, false, kUcs2), "00A90020", ValueKind::kString, "\xC2\xA9"},
      {"VARCHAR utf8mb4", Column(kTypeVarchar, 80, false, kUtf8mb4), "E697A5E69CAC20", ValueKind::kString,
       "\xE6\x97\xA5\xE6\x9C\xAC "},
      {"BINARY keeps its zero bytes", Column(kTypeString, 3, false, kBinaryCollation), "610000",
       ValueKind::kBinary, "0x610000"},
      {"BLOB", Column(kTypeBlob, 65535, false, kBinaryCollation), "DEADBEEF", ValueKind::kBinary,
       "0xDEADBEEF"},
      {"TEXT latin1", Column(kTypeBlob, 65535, false, kLatin1), "FC", ValueKind::kString, "\xC3\xBC"},
      {"GEOMETRY", Column(kTypeGeometry, 4294967295u, false, kBinaryCollation), "00000000", ValueKind::kGeometry,
       "0x00000000"},
  };
  for (const Case& c : cases) {
    std::string hex = c.storedHex;
    // Only the latin1 CHAR case has a space, inserted to show where its pad begins.
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    std::string stored = Bytes(hex);
    Value v = Decode(c.column, stored);
    EXPECT_EQ(v.kind, c.kind) << c.what;
    // The decoded value keeps the column's type code whatever kind it ends up as.
    EXPECT_EQ(v.fieldType, c.column.type) << c.what;
    EXPECT_EQ(ExactText(v), c.exact) << c.what;
    if (v.kind == ValueKind::kString || v.kind == ValueKind::kBinary) {
      // For strings and binaries, u counts the stored bytes, pad included: the latin1 CHAR case
      // stores 6 bytes though its text is only "aé".
      EXPECT_EQ(v.u, stored.size()) << c.what;
    }
  }
}

// Signedness comes from the dictionary's unsigned flag when the dictionary
// describes the column.
TEST(InnoFieldValue, DictionaryUnsignedFlag) {
  // The descriptor starts from a signed column; only the dictionary flag is toggled afterwards.
  InnoColumnDesc desc = DescribeColumn(Column(kTypeLong, 11), Collations());
  std::string stored = Bytes("00000001");
  InnoField field;
  field.bytes = ByteView(stored);
  desc.preciseType |= kPreciseUnsigned;
  EXPECT_EQ(ExactText(DecodeInnoField(desc, field, Collations())), "1");
  desc.preciseType &= ~kPreciseUnsigned;
  // Without the flag the sign bit of 00000001 is inverted, giving the pattern 0x80000001, which is
  // -2147483647 as a signed 32-bit value.
  EXPECT_EQ(ExactText(DecodeInnoField(desc, field, Collations())), "-2147483647");
}

TEST(InnoFieldValue, NullAndExternalFields) {
  COLUMNDEF text = Column(kTypeLongBlob, 4294967295u, false, kUtf8mb4);
  InnoColumnDesc desc = DescribeColumn(text, Collations());

  InnoField null_field;
  null_field.null = true;
  Value null_value = DecodeInnoField(desc, null_field, Collations());
  EXPECT_EQ(null_value.kind, ValueKind::kNull);
  // A NULL field still carries the column's type.
  EXPECT_EQ(null_value.fieldType, kTypeLongBlob);

  // A 768-byte prefix, then the reference: space 5, page 4, offset 38,
  // 30000 bytes on the BLOB pages.
  std::string stored(768, 'p');
  // The 20-byte reference is read big-endian: space 5, page 4, offset 0x26 = 38, then an 8-byte
  // length whose low half 0x7530 is 30000.
  stored += Bytes("00000005" "00000004" "00000026" "00000000" "00007530");
  InnoField external;
  external.bytes = ByteView(stored);
  external.external = true;
  Value v = DecodeInnoField(desc, external, Collations());
  EXPECT_EQ(v.kind, ValueKind::kExternal);
  // The reported size adds the local prefix to the length in the reference: 768 + 30000.
  EXPECT_EQ(v.u, 768u + 30000u);
  EXPECT_EQ(PreviewText(v), "Large Size Blob Data");

  // A field shorter than its reference claims nothing stored locally.
  std::string cut = Bytes("0000000400000026");
  external.bytes = ByteView(cut);
  EXPECT_EQ(DecodeInnoField(desc, external, Collations()).u, 0u);
}

// Save mode: the local prefix and the chain's parts land in
// <save folder>/blobdata/<n>, n counting every attempt of the run.
TEST(InnoBlobExport, WritesPrefixAndChainToNumberedFiles) {
  std::string first(100, 'a'), second(60, 'b');
  // Page 0 is all zeros, so the chain's pages are 1 and 2.
  std::vector<uint8_t> empty(16384, 0);
  // Page 1 holds 100 'a' bytes and names page 2 next; page 2 holds 60 'b' bytes, and its next page
  // 0xFFFFFFFF ends the chain.
  std::string image = testing_util::Tablespace({empty, testing_util::BlobPage(1, 200, 100, 2, first),
                                                testing_util::BlobPage(2, 38, 60, 0xFFFFFFFF, second)});
  qm::Tablespace space{ByteView(image)};
  // The reference names space 7, page 1, offset 0xC8 = 200, and a length of 0xA0 = 160, which is
  // 100 + 60.
  std::string field = "local" + Bytes("00000007" "00000001" "000000C8" "00000000" "000000A0");

  testing_util::TempDir dir;
  dir.MakeFolder("blobdata");
  std::string name = ExportExternalBlob(space, ByteView(field), dir.path());
  // rfind from position 0 succeeds only when the name starts with the blobdata folder path.
  ASSERT_EQ(name.rfind(dir.path() + "/blobdata/", 0), 0u) << name;
  EXPECT_EQ(testing_util::ReadWholeFile(name), "local" + first + second);
  // The file name is the attempt counter, read from the last path component.
  uint64_t n = std::stoull(name.substr(name.rfind('/') + 1));

  // No blobdata folder: nothing is written, the number is used up all the same.
  testing_util::TempDir bare;
  // Without a blobdata folder the export returns an empty name but still takes a number.
  EXPECT_EQ(ExportExternalBlob(space, ByteView(field), bare.path()), "");
  std::string next = ExportExternalBlob(space, ByteView(field), dir.path());
  // n + 1 went to the failed attempt in the bare folder, so this export gets n + 2.
  EXPECT_EQ(next, dir.path() + "/blobdata/" + std::to_string(n + 2));

  // A field shorter than its reference cannot be exported.
  EXPECT_EQ(ExportExternalBlob(space, ByteView(field).sub(0, 19), dir.path()), "");
}

}  // namespace
}  // namespace qm
