#include "innodb/field_value.h"

#include <cstring>

#include "innodb/external_value.h"
#include "myisam/field_decoder.h"

namespace qm {
namespace {

// The display width a ZEROFILL number is padded to; 0 without ZEROFILL.
uint32_t ZerofillWidth(const COLUMNDEF& c) { return (c.packFlags & kPackFlagZerofill) ? c.length : 0; }

bool IsIntegerType(uint32_t type) {
  return type == kTypeTiny || type == kTypeShort || type == kTypeInt24 || type == kTypeLong ||
         type == kTypeLongLong;
}

// Signedness of an integer column: the dictionary's unsigned flag (a .frm
// description sets it from the column's pack flags).
Value Integer(const InnoColumnDesc& desc, ByteView le) {
  Value v;
  v.fieldType = desc.definition.type;
  uint64_t raw = le.uint_le(0, le.size());
  if (desc.preciseType & kPreciseUnsigned) {
    v.kind = ValueKind::kUnsigned;
    v.u = raw;
  } else {
    v.kind = ValueKind::kSigned;
    v.i = SignExtend(raw, le.size());
  }
  v.width = ZerofillWidth(desc.definition);
  return v;
}

Value Real(const COLUMNDEF& c, ByteView b) {
  Value v;
  v.fieldType = c.type;
  v.decimals = c.decimals;
  v.width = ZerofillWidth(c);
  if (c.type == kTypeFloat) {
    uint32_t bits = b.u32le(0);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    v.kind = ValueKind::kFloat;
    v.d = f;
  } else {
    uint64_t bits = b.u64le(0);
    std::memcpy(&v.d, &bits, sizeof v.d);
    v.kind = ValueKind::kDouble;
  }
  return v;
}

Value Temporal(const COLUMNDEF& c, ValueKind kind, const TemporalParts& t) {
  Value v;
  v.kind = kind;
  v.fieldType = c.type;
  v.t = t;
  return v;
}

// A field after NormalizeIntegerBytes: integer-stored types are
// little-endian here, as in a MyISAM record; the binary forms (DECIMAL,
// TIME2, DATETIME2, TIMESTAMP2, BIT) are big-endian in both engines.
Value DecodeByType(const InnoColumnDesc& desc, ByteView b, const CollationTable& collations) {
  const COLUMNDEF& c = desc.definition;
  Value v;
  v.fieldType = c.type;
  if (IsIntegerType(c.type)) return Integer(desc, b);
  switch (c.type) {
    case kTypeFloat:
    case kTypeDouble: return Real(c, b);
    case kTypeNewDecimal:
      v.kind = ValueKind::kDecimal;
      DecodeDecimal(b, c.precision, c.decimals, &v.bytes);
      v.width = ZerofillWidth(c);
      return v;
    case kTypeDecimalOld: {  // digits as characters, right-aligned
      v.kind = ValueKind::kDecimal;
      std::string_view s = b.chars();
      size_t first = s.find_first_not_of(' ');
      v.bytes = first == std::string_view::npos ? "0" : std::string(s.substr(first));
      return v;
    }
    case kTypeNewDate: return Temporal(c, ValueKind::kDate, DecodeDate(b.u24le(0)));
    case kTypeDate: return Temporal(c, ValueKind::kDate, DecodeDateNumber(b.u32le(0)));
    case kTypeTime:
      return Temporal(c, ValueKind::kTime, DecodeTimeNumber(static_cast<int32_t>(SignExtend(b.u24le(0), 3))));
    case kTypeTime2: return Temporal(c, ValueKind::kTime, DecodeTime2(b, TemporalPrecision(c)));
    case kTypeDatetime: return Temporal(c, ValueKind::kDateTime, DecodeDateTimeNumber(b.u64le(0)));
    case kTypeDatetime2: return Temporal(c, ValueKind::kDateTime, DecodeDateTime2(b, TemporalPrecision(c)));
    case kTypeTimestamp: return TimestampValue(c.type, b.u32le(0), 0, 0);
    case kTypeTimestamp2: {
      uint64_t seconds = 0;
      uint32_t micro = 0;
      uint32_t precision = TemporalPrecision(c);
      DecodeTimestamp2(b, precision, &seconds, &micro);
      return TimestampValue(c.type, seconds, micro, precision);
    }
    case kTypeYear:
      v.kind = ValueKind::kYear;
      v.u = b.u8(0) == 0 ? 0 : 1900u + b.u8(0);
      return v;
    case kTypeBit: {
      uint64_t bits = 0;
      // At most 8 bytes: BIT(64) is the widest.
      for (size_t i = 0; i < b.size() && i < 8; ++i) bits = (bits << 8) | b.u8(i);
      return BitValue(c, bits);
    }
    case kTypeEnum: return EnumValue(c, b.uint_le(0, b.size()));
    case kTypeSet: return SetValue(c, b.uint_le(0, b.size()));
    case kTypeString: return StringValue(c, b, collations, true);
    case kTypeVarchar:
    case kTypeVarString:
    case kTypeJson:
    case kTypeTinyBlob:
    case kTypeMediumBlob:
    case kTypeLongBlob:
    case kTypeBlob: return StringValue(c, b, collations, false);
    case kTypeGeometry:
      v.kind = ValueKind::kGeometry;
      v.u = b.size();
      v.bytes = std::string(b.chars());
      return v;
    default:
      v.kind = ValueKind::kNone;
      return v;
  }
}

}  // namespace

Value InnoFieldToValue(const InnoColumnDesc& desc, const InnoField& field, const CollationTable& collations) {
  if (field.null) {
    Value v = Value::Null(desc.definition.type);
    v.collation = desc.definition.charset;
    return v;
  }
  if (field.external) {
    Value v;
    v.kind = ValueKind::kExternal;
    v.fieldType = desc.definition.type;
    v.collation = desc.definition.charset;
    size_t local = field.bytes.size() >= kExternalReferenceSize ? field.bytes.size() - kExternalReferenceSize : 0;
    v.u = local + ReadExternalReference(field.bytes).length;
    v.bytes = std::string(field.bytes.chars());
    return v;
  }
  if (desc.mainType != kMainInt) return DecodeByType(desc, field.bytes, collations);
  std::string le = NormalizeIntegerBytes(desc, field.bytes);
  return DecodeByType(desc, ByteView(le), collations);
}

std::string NormalizeIntegerBytes(const InnoColumnDesc& desc, ByteView bytes) {
  std::string out(bytes.chars());
  if (desc.mainType != kMainInt || out.empty()) return out;
  std::string reversed(out.rbegin(), out.rend());
  if (!(desc.preciseType & kPreciseUnsigned))
    reversed.back() = static_cast<char>(static_cast<uint8_t>(reversed.back()) ^ 0x80);
  return reversed;
}

}  // namespace qm
