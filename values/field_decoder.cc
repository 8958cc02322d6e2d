#include "values/field_decoder.h"

#include <cstring>
#include <string>
#include <string_view>

namespace qm {
namespace {

// The display width a ZEROFILL number is padded to; 0 without ZEROFILL.
// (YEAR columns carry the flag too; only numbers are padded.)
uint32_t ZerofillWidth(const COLUMNDEF& c) { return (c.packFlags & kPackFlagZerofill) ? c.length : 0; }

Value TemporalValue(const COLUMNDEF& c, ValueKind kind, const TemporalParts& t) {
  Value v;
  v.kind = kind;
  v.fieldType = c.type;
  v.t = t;
  return v;
}

// A type stored as an integer: fixed-size types by their width, ENUM and
// SET by the size of their field.
Value DecodeIntegerStored(const COLUMNDEF& c, ByteView b, bool isSigned, IntegerEncoding integers) {
  size_t width = IntegerWidth(c.type);
  if (width == 0) width = b.size();
  uint64_t bits = ReadIntegerBits(b, width, integers, isSigned);
  Value v;
  v.fieldType = c.type;
  switch (c.type) {
    case kTypeNewDate: return TemporalValue(c, ValueKind::kDate, DecodeDate(static_cast<uint32_t>(bits)));
    case kTypeDate: return TemporalValue(c, ValueKind::kDate, DecodeDateNumber(static_cast<uint32_t>(bits)));
    case kTypeTime:
      return TemporalValue(c, ValueKind::kTime, DecodeTimeNumber(static_cast<int32_t>(SignExtend(bits, width))));
    case kTypeDatetime: return TemporalValue(c, ValueKind::kDateTime, DecodeDateTimeNumber(bits));
    case kTypeTimestamp: return TimestampValue(c.type, bits, 0, 0);
    case kTypeYear:
      v.kind = ValueKind::kYear;
      v.u = bits == 0 ? 0 : 1900u + bits;
      return v;
    case kTypeEnum: return EnumValue(c, bits);
    case kTypeSet: return SetValue(c, bits);
    default:
      break;
  }
  if (isSigned) {
    v.kind = ValueKind::kSigned;
    v.i = SignExtend(bits, width);
  } else {
    v.kind = ValueKind::kUnsigned;
    v.u = bits;
  }
  v.width = ZerofillWidth(c);
  return v;
}

// FLOAT and DOUBLE: their IEEE bytes, little-endian.
Value RealValue(const COLUMNDEF& c, ByteView b) {
  Value v;
  v.fieldType = c.type;
  if (c.type == kTypeDouble) {
    uint64_t bits = b.u64le(0);
    std::memcpy(&v.d, &bits, sizeof v.d);
    v.kind = ValueKind::kDouble;
  } else {
    uint32_t bits = b.u32le(0);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    v.kind = ValueKind::kFloat;
    v.d = f;
  }
  v.decimals = c.decimals;
  v.width = ZerofillWidth(c);
  return v;
}

// Packed DECIMAL, or the old form: digits as characters, right-aligned.
Value DecimalValue(const COLUMNDEF& c, ByteView b) {
  Value v;
  v.kind = ValueKind::kDecimal;
  v.fieldType = c.type;
  if (c.type == kTypeDecimalOld) {
    std::string_view s = b.chars();
    size_t first = s.find_first_not_of(' ');
    v.bytes = first == std::string_view::npos ? "0" : std::string(s.substr(first));
    return v;
  }
  FormatDecimal(b, c.precision, c.decimals, &v.bytes);
  v.width = ZerofillWidth(c);
  return v;
}

// TIME2, DATETIME2, TIMESTAMP2 (the other temporal types are stored as integers).
Value BinaryTemporalValue(const COLUMNDEF& c, ByteView b) {
  uint32_t precision = TemporalPrecision(c);
  switch (c.type) {
    case kTypeTime2: return TemporalValue(c, ValueKind::kTime, DecodeTime2(b, precision));
    case kTypeDatetime2: return TemporalValue(c, ValueKind::kDateTime, DecodeDateTime2(b, precision));
    default: {
      uint64_t seconds = 0;
      uint32_t micro = 0;
      DecodeTimestamp2(b, precision, &seconds, &micro);
      return TimestampValue(c.type, seconds, micro, precision);
    }
  }
}

}  // namespace

Value DecodeFieldValue(const COLUMNDEF& c, ByteView b, bool isSigned, uint64_t bitHighBits,
                       const CollationTable& collations, IntegerEncoding integers) {
  const SqlType& type = SqlTypeOf(c.type);
  if (type.integerStored) return DecodeIntegerStored(c, b, isSigned, integers);
  switch (type.typeClass) {
    case TypeClass::kFloat: return RealValue(c, b);
    case TypeClass::kDecimal: return DecimalValue(c, b);
    case TypeClass::kTemporal: return BinaryTemporalValue(c, b);
    case TypeClass::kBit: {
      uint64_t bits = bitHighBits;
      // At most 8 bytes: BIT(64) is the widest.
      for (size_t i = 0; i < b.size() && i < 8; ++i) bits = (bits << 8) | b.u8(i);
      return BitValue(c, bits);
    }
    // CHAR loses its pad spaces; VARCHAR and the old VARCHAR form keep theirs.
    case TypeClass::kCharacter: return StringValue(c, b, collations, c.type == kTypeString);
    case TypeClass::kBlob:
    case TypeClass::kJson: return StringValue(c, b, collations, false);
    case TypeClass::kGeometry: {
      Value v;
      v.kind = ValueKind::kGeometry;
      v.fieldType = c.type;
      v.u = b.size();
      v.bytes = std::string(b.chars());
      return v;
    }
    default: {
      Value v;
      v.kind = ValueKind::kNone;
      v.fieldType = c.type;
      return v;
    }
  }
}

}  // namespace qm
