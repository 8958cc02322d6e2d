#include "values/field_decoder.h"

#include <cstring>
#include <string>
#include <string_view>

namespace qm {
namespace {

// The display width a ZEROFILL number is padded to; 0 without ZEROFILL.
// (YEAR columns carry the flag too; only numbers are padded.)
uint32_t ZerofillWidth(const COLUMNDEF& c) { return (c.packFlags & kPackFlagZerofill) ? c.length : 0; }

void TemporalValue(const COLUMNDEF& c, ValueKind kind, const TemporalParts& t, Value* v) {
  v->Reset(c.type);
  v->kind = kind;
  // Part by part: the parts were just stored one by one, and a copy of the
  // whole would read them back in wider pieces than were written, which the
  // processor cannot take from its store queue.
  v->t.negative = t.negative;
  v->t.year = t.year;
  v->t.month = t.month;
  v->t.day = t.day;
  v->t.hour = t.hour;
  v->t.minute = t.minute;
  v->t.second = t.second;
  v->t.microsecond = t.microsecond;
  v->t.precision = t.precision;
}

// A type stored as an integer: fixed-size types by their width, ENUM and
// SET by the size of their field.
void DecodeIntegerStored(const COLUMNDEF& c, const ByteView& b, bool isSigned, IntegerEncoding integers, Value* v) {
  size_t width = IntegerWidth(c.type);
  if (width == 0) width = b.size();
  uint64_t bits = ReadIntegerBits(b, width, integers, isSigned);
  switch (c.type) {
    case kTypeNewDate: return TemporalValue(c, ValueKind::kDate, DecodeDate(static_cast<uint32_t>(bits)), v);
    case kTypeDate: return TemporalValue(c, ValueKind::kDate, DecodeDateNumber(static_cast<uint32_t>(bits)), v);
    case kTypeTime:
      return TemporalValue(c, ValueKind::kTime, DecodeTimeNumber(static_cast<int32_t>(SignExtend(bits, width))), v);
    case kTypeDatetime: return TemporalValue(c, ValueKind::kDateTime, DecodeDateTimeNumber(bits), v);
    case kTypeTimestamp: *v = TimestampValue(c.type, bits, 0, 0); return;
    case kTypeEnum: *v = EnumValue(c, bits); return;
    case kTypeSet: *v = SetValue(c, bits); return;
    default:
      break;
  }
  v->Reset(c.type);
  if (c.type == kTypeYear) {
    v->kind = ValueKind::kYear;
    v->u = bits == 0 ? 0 : 1900u + bits;
    return;
  }
  if (isSigned) {
    v->kind = ValueKind::kSigned;
    v->i = SignExtend(bits, width);
  } else {
    v->kind = ValueKind::kUnsigned;
    v->u = bits;
  }
  v->width = ZerofillWidth(c);
}

// FLOAT and DOUBLE: their IEEE bytes, little-endian.
void RealValue(const COLUMNDEF& c, const ByteView& b, Value* v) {
  v->Reset(c.type);
  if (c.type == kTypeDouble) {
    uint64_t bits = b.u64le(0);
    std::memcpy(&v->d, &bits, sizeof v->d);
    v->kind = ValueKind::kDouble;
  } else {
    uint32_t bits = b.u32le(0);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    v->kind = ValueKind::kFloat;
    v->d = f;
  }
  v->decimals = c.decimals;
  v->width = ZerofillWidth(c);
}

// Packed DECIMAL, or the old form: digits as characters, right-aligned.
void DecimalValue(const COLUMNDEF& c, const ByteView& b, Value* v) {
  v->Reset(c.type);
  v->kind = ValueKind::kDecimal;
  if (c.type == kTypeDecimalOld) {
    std::string_view s = b.chars();
    size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos)
      v->bytes.assign(1, '0');
    else
      v->bytes.assign(s.substr(first));
    return;
  }
  FormatDecimal(b, c.precision, c.decimals, &v->bytes);
  v->width = ZerofillWidth(c);
}

// TIME2, DATETIME2, TIMESTAMP2 and the high-resolution forms of the old
// codes (the other temporal types are stored as integers).
void BinaryTemporalValue(const COLUMNDEF& c, const ByteView& b, Value* v) {
  uint32_t precision = TemporalPrecision(c);
  switch (c.type) {
    case kTypeTime2: return TemporalValue(c, ValueKind::kTime, DecodeTime2(b, precision), v);
    case kTypeDatetime2: return TemporalValue(c, ValueKind::kDateTime, DecodeDateTime2(b, precision), v);
    case kTypeTime: return TemporalValue(c, ValueKind::kTime, DecodeTimeHires(b, precision), v);
    case kTypeDatetime: return TemporalValue(c, ValueKind::kDateTime, DecodeDateTimeHires(b, precision), v);
    case kTypeTimestamp: {
      uint64_t seconds = 0;
      uint32_t micro = 0;
      DecodeTimestampHires(b, precision, &seconds, &micro);
      *v = TimestampValue(c.type, seconds, micro, precision);
      return;
    }
    default: {
      uint64_t seconds = 0;
      uint32_t micro = 0;
      DecodeTimestamp2(b, precision, &seconds, &micro);
      *v = TimestampValue(c.type, seconds, micro, precision);
      return;
    }
  }
}

}  // namespace

void DecodeFieldValueInto(const COLUMNDEF& c, const ByteView& b, bool isSigned, uint64_t bitHighBits,
                          const CollationTable& collations, IntegerEncoding integers, Value* out) {
  const SqlType& type = ColumnSqlType(c);
  // One dispatch on the class: the types stored as integers are all in the
  // first four.
  switch (type.typeClass) {
    case TypeClass::kInteger:
    case TypeClass::kEnum:
    case TypeClass::kSet:
    case TypeClass::kTemporal:
      if (type.integerStored) return DecodeIntegerStored(c, b, isSigned, integers, out);
      if (type.typeClass == TypeClass::kTemporal) return BinaryTemporalValue(c, b, out);
      break;
    case TypeClass::kFloat: return RealValue(c, b, out);
    case TypeClass::kDecimal: return DecimalValue(c, b, out);
    case TypeClass::kBit: {
      uint64_t bits = bitHighBits;
      // At most 8 bytes: BIT(64) is the widest.
      for (size_t i = 0; i < b.size() && i < 8; ++i) bits = (bits << 8) | b.u8(i);
      *out = BitValue(c, bits);
      return;
    }
    // CHAR loses its pad spaces; VARCHAR and the old VARCHAR form keep theirs.
    case TypeClass::kCharacter: DecodeStringInto(c, b, collations, c.type == kTypeString, out); return;
    case TypeClass::kBlob:
    case TypeClass::kJson: DecodeStringInto(c, b, collations, false, out); return;
    case TypeClass::kGeometry:
      out->Reset(c.type);
      out->kind = ValueKind::kGeometry;
      out->u = b.size();
      out->bytes.assign(b.chars());
      return;
    default:
      break;
  }
  out->Reset(c.type);
  out->kind = ValueKind::kNone;
}

}  // namespace qm
