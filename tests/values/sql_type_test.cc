// The per-type storage rules: the class of each type code, the stored size
// of a field from its column, the length prefixes.
#include "values/sql_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Column sets only the type and the length and leaves every other COLUMNDEF field as its default
// construction gives it, so a case that depends on precision, decimals, member values or packFlags
// has to set that field itself, as the decimal and members lambdas and the pack-flag test do.
COLUMNDEF Column(uint32_t type, uint32_t length = 0) {
  COLUMNDEF c;
  c.type = type;
  c.length = length;
  return c;
}

// Each type code is checked against four answers at once: its class, the two blob predicates and
// its integer width. Codes 100 and 4096 are expected to come back kUnknown, with both predicates
// false and a width of 0.
TEST(SqlTypeTest, ClassesOfTheTypeCodes) {
  struct Case {
    uint32_t code;
    TypeClass typeClass;
    // JSON and GEOMETRY are stored as blobs without being blob types, so these two flags differ
    // only for them; the four BLOB codes are both.
    bool blob, storedAsBlob;
    // A width of 0 means the code alone fixes no integer width. That holds for floats, decimals,
    // strings and blobs, and also for the binary temporal forms, ENUM, SET and BIT, whose sizes
    // come from the column through StoredSize.
    size_t integerWidth;
  } cases[] = {
      {kTypeTiny, TypeClass::kInteger, false, false, 1},
      {kTypeShort, TypeClass::kInteger, false, false, 2},
      {kTypeInt24, TypeClass::kInteger, false, false, 3},
      {kTypeLong, TypeClass::kInteger, false, false, 4},
      {kTypeLongLong, TypeClass::kInteger, false, false, 8},
      {kTypeFloat, TypeClass::kFloat, false, false, 0},
      {kTypeDouble, TypeClass::kFloat, false, false, 0},
      {kTypeNewDecimal, TypeClass::kDecimal, false, false, 0},
      {kTypeDecimalOld, TypeClass::kDecimal, false, false, 0},
      {kTypeNewDate, TypeClass::kTemporal, false, false, 3},
      {kTypeDate, TypeClass::kTemporal, false, false, 4},
      {kTypeTime, TypeClass::kTemporal, false, false, 3},
      {kTypeDatetime, TypeClass::kTemporal, false, false, 8},
      {kTypeTimestamp, TypeClass::kTemporal, false, false, 4},
      {kTypeYear, TypeClass::kTemporal, false, false, 1},
      {kTypeTime2, TypeClass::kTemporal, false, false, 0},
      {kTypeDatetime2, TypeClass::kTemporal, false, false, 0},
      {kTypeTimestamp2, TypeClass::kTemporal, false, false, 0},
      {kTypeString, TypeClass::kCharacter, false, false, 0},
      {kTypeVarchar, TypeClass::kCharacter, false, false, 0},
      {kTypeVarString, TypeClass::kCharacter, false, false, 0},
      {kTypeTinyBlob, TypeClass::kBlob, true, true, 0},
      {kTypeBlob, TypeClass::kBlob, true, true, 0},
      {kTypeMediumBlob, TypeClass::kBlob, true, true, 0},
      {kTypeLongBlob, TypeClass::kBlob, true, true, 0},
      {kTypeJson, TypeClass::kJson, false, true, 0},
      {kTypeGeometry, TypeClass::kGeometry, false, true, 0},
      {kTypeEnum, TypeClass::kEnum, false, false, 0},  // as wide as its field
      {kTypeSet, TypeClass::kSet, false, false, 0},
      {kTypeBit, TypeClass::kBit, false, false, 0},
      {kTypeNull, TypeClass::kNull, false, false, 0},
      {100, TypeClass::kUnknown, false, false, 0},
      {4096, TypeClass::kUnknown, false, false, 0},
  };
  for (const Case& c : cases) {
    // One code drives four expectations, so the trace puts the code on whichever of them fails.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(SqlTypeOf(c.code).typeClass, c.typeClass);
    EXPECT_EQ(IsBlobType(c.code), c.blob);
    EXPECT_EQ(IsStoredAsBlob(c.code), c.storedAsBlob);
    EXPECT_EQ(IntegerWidth(c.code), c.integerWidth);
  }
  // ENUM and SET are integers of their field's size; the binary temporal
  // forms are not integers.
  EXPECT_TRUE(SqlTypeOf(kTypeEnum).integerStored);
  // ENUM and SET report integerStored even though IntegerWidth gives them 0: their integer width
  // depends on the member count (see StoredSize below), not on the code.
  EXPECT_TRUE(SqlTypeOf(kTypeSet).integerStored);
  EXPECT_FALSE(SqlTypeOf(kTypeDatetime2).integerStored);
  // The old TIME, DATETIME and TIMESTAMP codes are integers only without
  // fractional digits.
  struct Old {
    // The old TIME, DATETIME and TIMESTAMP codes are high-resolution only when the length leaves
    // room for fractional digits. For TIME, lengths 10 and 11 are not and 12 is; for DATETIME, 19
    // is not and 26 is; for TIMESTAMP, 21 is. TIME2 at 14 and the new DATE at 12 never are,
    // whatever their length.
    uint32_t type, length;
    bool hires;
  } olds[] = {{kTypeTime, 10, false},      {kTypeTime, 11, false},      {kTypeTime, 12, true},
              {kTypeDatetime, 19, false},  {kTypeDatetime, 26, true},   {kTypeTimestamp, 21, true},
              {kTypeTime2, 14, false},     {kTypeNewDate, 12, false}};
  for (const Old& o : olds) {
    COLUMNDEF c = Column(o.type, o.length);
    EXPECT_EQ(IsHiresTemporal(c), o.hires) << o.type << " " << o.length;
    // A high-resolution column gets its own descriptor, not integer-stored and sized by kHires.
    // Any other column must get back the very object SqlTypeOf returns for its code, which the
    // address comparison checks, so it shares the per-code entry.
    if (o.hires) {
      EXPECT_FALSE(ColumnSqlType(c).integerStored);
      EXPECT_EQ(ColumnSqlType(c).size, SizeRule::kHires);
    } else {
      EXPECT_EQ(&ColumnSqlType(c), &SqlTypeOf(o.type));
    }
  }
}

// StoredSize is the number of bytes a field takes in the row, and LengthPrefixBytes the width of
// the length stored before variable data; fixed-size types expect a prefix of 0.
TEST(SqlTypeTest, StoredSizeFromTheColumn) {
  struct Case {
    const char* what;
    COLUMNDEF column;
    uint32_t size, prefix;
  };
  // The length is set to precision + 2, but precision and scale go into their own fields; the
  // expected sizes, 5 bytes for DECIMAL(10,2) and 30 for DECIMAL(65,30), come from those two
  // fields.
  auto decimal = [](uint32_t precision, uint32_t scale) {
    COLUMNDEF c = Column(kTypeNewDecimal, precision + 2);
    c.precision = precision;
    c.decimals = scale;
    return c;
  };
  // Only the number of members matters, so each member is the same one-letter string. ENUM expects
  // 1 byte for 3 members and 2 for 300. SET expects 2 bytes for 9 members (nine bits) and 8 for
  // 33. A SET with no members still takes 1 byte.
  auto members = [](uint32_t type, size_t n) {
    COLUMNDEF c = Column(type, 1);
    c.values.assign(n, "m");
    return c;
  };
  // In the old temporal cases the length carries the fractional digits named in the case text. Old
  // TIME(3) has length 14 and takes 5 bytes; old DATETIME(2) has length 22 and takes 6. BIT(17)
  // expects 3 bytes, the 17 bits rounded up to whole bytes. VARCHAR's prefix moves from 1 to 2
  // bytes between lengths 255 and 256.
  const Case cases[] = {
      {"INT", Column(kTypeLong, 11), 4, 0},
      {"DOUBLE", Column(kTypeDouble, 22), 8, 0},
      {"old DATE", Column(kTypeDate, 10), 4, 0},
      {"DATE", Column(kTypeNewDate, 10), 3, 0},
      {"TIME2(0)", Column(kTypeTime2, 10), 3, 0},
      {"TIME2(3)", Column(kTypeTime2, 14), 5, 0},
      {"DATETIME2(6)", Column(kTypeDatetime2, 26), 8, 0},
      {"TIMESTAMP2(1)", Column(kTypeTimestamp2, 21), 5, 0},
      // The old codes: integers without fractional digits, the
      // high-resolution forms with them.
      {"old TIME", Column(kTypeTime, 10), 3, 0},
      {"old TIME(1)", Column(kTypeTime, 12), 4, 0},
      {"old TIME(3)", Column(kTypeTime, 14), 5, 0},
      {"old TIME(6)", Column(kTypeTime, 17), 6, 0},
      {"old DATETIME", Column(kTypeDatetime, 19), 8, 0},
      {"old DATETIME(2)", Column(kTypeDatetime, 22), 6, 0},
      {"old DATETIME(6)", Column(kTypeDatetime, 26), 8, 0},
      {"old TIMESTAMP", Column(kTypeTimestamp, 19), 4, 0},
      {"old TIMESTAMP(4)", Column(kTypeTimestamp, 24), 6, 0},
      {"old TIMESTAMP(5)", Column(kTypeTimestamp, 25), 7, 0},
      {"DECIMAL(10,2)", decimal(10, 2), 5, 0},
      {"DECIMAL(65,30)", decimal(65, 30), 30, 0},
      {"ENUM of 3", members(kTypeEnum, 3), 1, 0},
      {"ENUM of 300", members(kTypeEnum, 300), 2, 0},
      {"SET of 9", members(kTypeSet, 9), 2, 0},
      {"SET of 33", members(kTypeSet, 33), 8, 0},
      {"SET without its members", members(kTypeSet, 0), 1, 0},
      {"BIT(1)", Column(kTypeBit, 1), 1, 0},
      {"BIT(17)", Column(kTypeBit, 17), 3, 0},
      {"CHAR(20)", Column(kTypeString, 20), 20, 0},
      {"VARCHAR(255)", Column(kTypeVarchar, 255), 255, 1},
      {"VARCHAR(256)", Column(kTypeVarchar, 256), 256, 2},
      {"TINYBLOB", Column(kTypeTinyBlob, 255), 255, 1},
      {"BLOB", Column(kTypeBlob, 65535), 65535, 2},
      {"MEDIUMBLOB", Column(kTypeMediumBlob, 16777215), 16777215, 3},
      {"LONGBLOB", Column(kTypeLongBlob, 4294967295u), 4294967295u, 4},
      {"GEOMETRY", Column(kTypeGeometry, 4294967295u), 4294967295u, 4},
      {"NULL type", Column(kTypeNull, 0), 0, 0},
      {"unknown code", Column(100, 7), 0, 0},
  };
  // Size and prefix are checked together because the blob types differ only in their prefix width,
  // 1 to 4 bytes.
  for (const Case& c : cases) {
    EXPECT_EQ(StoredSize(c.column), c.size) << c.what;
    EXPECT_EQ(LengthPrefixBytes(c.column), c.prefix) << c.what;
  }
}

// The pack flags may name a BLOB's length prefix by an integer type of that
// size; then it wins over the type's own.
TEST(SqlTypeTest, PackFlagsNameTheBlobPrefix) {
  // Each case gives the type, the integer code written into the pack flags, and the prefix
  // expected as a result.
  struct Case {
    uint32_t type, namedBy, prefix;
  } cases[] = {{kTypeBlob, kTypeTiny, 1},       {kTypeTinyBlob, kTypeLong, 4}, {kTypeLongBlob, kTypeInt24, 3},
               {kTypeGeometry, kTypeShort, 2},  {kTypeBlob, kTypeDouble, 2},  {kTypeString, kTypeLong, 0}};
  for (const Case& c : cases) {
    COLUMNDEF col = Column(c.type, 10);
    // The named code sits in packFlags from bit 3 upward. Named by TINY, a BLOB's prefix becomes 1
    // instead of 2; named by LONG, a TINYBLOB's becomes 4. DOUBLE names no integer size, so BLOB
    // keeps its own 2. A CHAR column gets 0 whatever the flags name.
    col.packFlags = static_cast<uint16_t>(c.namedBy << 3);
    EXPECT_EQ(LengthPrefixBytes(col), c.prefix) << c.type << " " << c.namedBy;
  }
}

// TemporalPrecision reads the fractional digits from the length for temporal codes only. TIME at
// length 15 gives 4, DATETIME at 23 gives 3, TIMESTAMP at 19 gives 0 and TIME2 at 30 gives 6. The
// new DATE and CHAR give 0 whatever their length.
TEST(SqlTypeTest, FractionalDigitsOnlyForTimes) {
  struct Case {
    uint32_t type, length, precision;
  } cases[] = {{kTypeTime, 15, 4},      {kTypeDatetime, 23, 3}, {kTypeTimestamp, 19, 0},
               {kTypeTime2, 30, 6},     {kTypeNewDate, 15, 0},  {kTypeString, 40, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(TemporalPrecision(Column(c.type, c.length)), c.precision) << c.type << " " << c.length;
  }
  // DecimalGroupBytes maps a count of leftover decimal digits to bytes: 0 gives 0, 5 gives 3 and 9
  // gives 4. A count of 10, more than one group, gives 0 here.
  EXPECT_EQ(DecimalGroupBytes(0), 0u);
  EXPECT_EQ(DecimalGroupBytes(5), 3u);
  EXPECT_EQ(DecimalGroupBytes(9), 4u);
  EXPECT_EQ(DecimalGroupBytes(10), 0u);
}

}  // namespace
}  // namespace qm
