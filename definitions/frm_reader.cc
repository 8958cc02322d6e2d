#include "definitions/frm_reader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "definitions/enum_label.h"
#include "definitions/frm_name_list.h"
#include "engine/file.h"
#include "engine/folder.h"
#include "engine/text.h"

namespace qm {

namespace {

// A .frm file holds a header, key and column descriptions and a default
// record; even a table of the maximum column count stays far below this.
constexpr size_t kMaxFrmFile = 64 * 1024 * 1024;

constexpr size_t kHeaderSize = 64;
constexpr size_t kFormNamesStart = 64;
constexpr size_t kFormInfoSize = 288;
constexpr size_t kKeyBlockHeader = 6;

// The expression section of a format-11 file: a 16-byte base, then one entry
// per expression: kind (1 byte), column number counted from 0 (u16),
// expression length (u16), name length (1 byte), the name, the expression.
constexpr size_t kExpressionBase = 16;
constexpr size_t kExpressionEntryHeader = 6;
constexpr uint8_t kExpressionVirtual = 0;
constexpr uint8_t kExpressionStored = 1;
constexpr uint8_t kExpressionDefault = 2;
constexpr uint8_t kExpressionColumnCheck = 3;
constexpr uint8_t kExpressionTableCheck = 4;

// Generated columns in files of format 10. MariaDB before 10.2 gives them the
// type code 245 (its record's byte 12 is then the length of the column's
// entry in the expression section: 1 or 2, the real type code, flags with bit
// 0 = stored, [the value-list number when the first byte is 2], the
// expression). MySQL 5.7 sets bit 7 of record byte 10 instead (entry: 1, the
// expression length as u16, the stored flag, the expression).
constexpr uint32_t kOldGeneratedType = 245;
constexpr uint8_t kMySql57Generated = 0x80;
constexpr size_t kMySql57EntryHeader = 4;

constexpr uint16_t kPackFlagTypeBit = 0x4000;  // short records: cleared before use

// Byte 10 of a column record: what the server fills in by itself (bit 7 is
// MySQL 5.7's generated-column mark).
constexpr uint8_t kUniregMask = 0x7F;
constexpr uint8_t kUniregAutoIncrement = 15;
constexpr uint8_t kUniregDefaultNow = 21;
constexpr uint8_t kUniregUpdateNow = 22;
constexpr uint8_t kUniregDefaultAndUpdateNow = 23;

// The extra2 section (MariaDB 10.0 and later) right after the header: entries
// of a type byte, a length (1 byte; 0 then 2 more bytes) and the data.
constexpr uint8_t kExtra2IndexFlags = 5;
constexpr uint8_t kExtra2EngineOptions = 128;
constexpr uint8_t kExtra2FieldFlags = 129;
constexpr uint8_t kIndexFlagIgnored = 1;
constexpr uint8_t kFieldFlagVisibility = 3;

// Create options (header offset 30) that move data into the extra segment.
constexpr uint16_t kOptionLegacyTextOptions = 0x4000;
// Engine option values: the high bit of the length marks a quoted value.
constexpr uint16_t kOptionQuotedValue = 0x8000;
// Table comments longer than the form information holds are in the extra
// segment; the comment length byte is then this.
constexpr uint8_t kLongCommentMark = 255;
constexpr size_t kFormCommentLength = 46;
constexpr size_t kFormComment = 47;

struct FrmHeader {
  uint8_t version = 0;
  unsigned v = 0;  // version - 6
  uint8_t engine = 0;
  uint16_t formNamesLength = 0;
  uint16_t keyInfoOffset = 0;
  uint16_t formNameCount = 0;
  uint16_t keyInfoLength = 0;
  uint16_t createOptions = 0;
  bool nullFlagsLead = false;
  uint32_t tableCollation = 0;
  uint32_t serverVersion = 0;
  // Where the default record starts, counted from keyInfoOffset, and its
  // length; the length of the extra segment that follows it.
  uint32_t recordGap = 0;
  uint16_t recordLength = 0;
  uint32_t extraLength = 0;
  uint32_t maxRows = 0;
  uint32_t minRows = 0;
  uint32_t avgRowLength = 0;
  uint8_t choices = 0;  // transactional (bits 0-1), page checksum (bits 2-3)
  uint8_t rowFormat = 0;
  uint16_t statsSamplePages = 0;
  uint8_t statsAutoRecalc = 0;
  uint16_t keyBlockSize = 0;

  bool LongRecords() const { return v >= 3; }
  size_t ColumnRecordSize() const { return v < 2 ? 11 : 17; }
};

struct FormInfo {
  uint16_t columnCount = 0;
  uint16_t screensLength = 0;
  uint16_t recordLength = 0;
  uint16_t namesLength = 0;
  uint16_t valueListCount = 0;
  uint16_t valueListsLength = 0;
  uint16_t nullableCount = 0;
  uint16_t commentsLength = 0;
  uint16_t expressionsLength = 0;  // format 9 and later
};

// The pieces of the column section, in file order.
struct ColumnSection {
  ByteView records;
  ByteView names;
  ByteView valueLists;
  ByteView comments;
  ByteView expressions;
};

// A column while the file is read: its definition and the index of its
// value list (-1 for none).
struct ColumnEntry {
  COLUMNDEF def;
  int valueList = -1;
};

bool Fail(std::string* error, const std::string& what, uint64_t offset) {
  *error = what + " at offset " + std::to_string(offset);
  return false;
}

bool IsKnownVersion(uint8_t version) {
  return version == 6 || version == 7 || version == 9 || version == 10 || version == 11;
}

bool ReadHeader(ByteView file, FrmHeader* h, std::string* error) {
  if (!file.has(0, kHeaderSize))
    return Fail(error, "file of " + std::to_string(file.size()) + " bytes is shorter than the header", 0);
  if (file.u8(0) != 0xFE || file.u8(1) != 0x01)
    return Fail(error, "not a table definition (magic bytes)", 0);
  if (!IsKnownVersion(file.u8(2)))
    return Fail(error, "unknown format version " + std::to_string(file.u8(2)), 2);
  h->version = file.u8(2);
  h->v = h->version - 6u;
  h->engine = file.u8(3);
  h->formNamesLength = file.u16le(4);
  h->keyInfoOffset = file.u16le(6);
  h->formNameCount = file.u16le(8);
  h->keyInfoLength = file.u16le(28);
  h->createOptions = file.u16le(30);
  h->nullFlagsLead = file.u8(32) == 0;
  h->tableCollation = (uint32_t{file.u8(41)} << 8) | file.u8(38);
  h->serverVersion = file.u32le(51);
  h->recordGap = file.u16le(14) == 0xFFFF ? file.u32le(47) : file.u16le(14);
  h->recordLength = file.u16le(16);
  h->extraLength = file.u32le(55);
  h->maxRows = file.u32le(18);
  h->minRows = file.u32le(22);
  h->keyBlockSize = file.u16le(62);
  if (h->nullFlagsLead) {
    h->avgRowLength = file.u32le(34);
    h->choices = file.u8(39);
    h->rowFormat = file.u8(40);
    h->statsSamplePages = file.u16le(42);
    h->statsAutoRecalc = file.u8(44);
  }
  return true;
}

// The file offset of the form information: the first entry after the
// form-names data.
bool FindFormInfo(ByteView file, const FrmHeader& h, size_t* form_pos, std::string* error) {
  *form_pos = 0;
  if (file.size() < kHeaderSize + 4) return true;
  if (h.formNameCount == 0) return Fail(error, "no form names", 8);
  size_t length = size_t{h.formNamesLength} + 4 * size_t{h.formNameCount};
  if (!file.has(kFormNamesStart, length)) return Fail(error, "form names cut short", kFormNamesStart);
  *form_pos = file.u32le(kFormNamesStart + h.formNamesLength);
  if (*form_pos == 0)
    return Fail(error, "form information position is zero", kFormNamesStart + h.formNamesLength);
  return true;
}

FormInfo DecodeFormInfo(ByteView form, const FrmHeader& h) {
  FormInfo f;
  f.columnCount = form.u16le(258);
  f.screensLength = form.u16le(260);
  f.recordLength = form.u16le(266);
  f.namesLength = form.u16le(268);
  f.valueListCount = form.u16le(270);
  f.valueListsLength = form.u16le(274);
  f.nullableCount = form.u16le(282);
  f.commentsLength = form.u16le(284);
  if (h.LongRecords()) f.expressionsLength = form.u16le(286);
  return f;
}

bool SplitColumnSection(ByteView file, size_t start, const FrmHeader& h, const FormInfo& f,
                        ColumnSection* s, std::string* error) {
  size_t records = size_t{f.columnCount} * h.ColumnRecordSize();
  size_t length = size_t{f.screensLength} + records + f.namesLength + f.valueListsLength +
                  f.commentsLength + f.expressionsLength;
  if (!file.has(start, length)) return Fail(error, "column section cut short", start);
  ByteView section = file.sub(start, length);
  size_t pos = f.screensLength;
  s->records = section.sub(pos, records);
  pos += records;
  s->names = section.sub(pos, f.namesLength);
  pos += f.namesLength;
  s->valueLists = section.sub(pos, f.valueListsLength);
  pos += f.valueListsLength;
  s->comments = section.sub(pos, f.commentsLength);
  pos += f.commentsLength;
  s->expressions = section.sub(pos, f.expressionsLength);
  return true;
}

// ---- keys ----

struct KeyBlock {
  std::vector<KEYDEF> keys;
  uint32_t partCount = 0;  // as the block's header gives it
};

KEYPARTDEF DecodeKeyPart(ByteView p, const FrmHeader& h) {
  KEYPARTDEF part;
  part.fieldNumber = static_cast<uint16_t>(p.u16le(0) & 0x3FFF);
  part.offset = p.u16le(2);
  part.keyType = p.u16le(5);
  if (h.v >= 1) {
    part.flags = p.u8(4);
    part.length = p.u16le(7);
  } else {
    uint8_t length = p.u8(4);
    part.length = length > 128 ? (length & 0x7F) : length;  // over 128: a descending part
  }
  return part;
}

// The key records, their parts and the key names. The block is taken as
// keyInfoLength bytes; bytes the file does not hold read as zero.
KeyBlock ReadKeyBlock(ByteView file, const FrmHeader& h) {
  std::vector<uint8_t> bytes(h.keyInfoLength, 0);
  ByteView present = file.sub(h.keyInfoOffset, h.keyInfoLength);
  // present is at most keyInfoLength bytes long, the size of bytes.
  for (size_t i = 0; i < present.size(); ++i) bytes[i] = present.u8(i);
  ByteView block(bytes);

  KeyBlock result;
  uint32_t key_count;
  if (block.u8(0) & 0x80) {
    key_count = (uint32_t{block.u8(1)} << 7) | (block.u8(0) & 0x7Fu);
    result.partCount = block.u16le(2);
  } else {
    key_count = block.u8(0);
    result.partCount = block.u8(1);
  }
  const size_t key_header = h.v >= 3 ? 8 : 4;
  const size_t part_size = h.v >= 1 ? 9 : 7;
  const size_t length = block.size();
  size_t consumed = kKeyBlockHeader;
  // Every key and every part consumes bytes of a block of at most 64 KiB.
  for (uint32_t k = 0; k < key_count && consumed < length; ++k) {
    ByteView r = block.sub(consumed, key_header);
    KEYDEF key;
    if (h.v >= 3) {
      key.flags = r.u16le(0) ^ 1u;
      key.keyLength = r.u16le(2);
      key.partCount = r.u8(4);
      key.algorithm = r.u8(5);
      key.blockSize = r.u16le(6);
    } else {
      key.flags = r.u8(0) ^ 1u;
      key.keyLength = r.u16le(1);
      key.partCount = r.u8(3);
    }
    consumed += key_header;
    // At most 255 parts, each consuming bytes of the block.
    for (unsigned p = 0; p < key.partCount && consumed < length; ++p) {
      key.parts.push_back(DecodeKeyPart(block.sub(consumed, part_size), h));
      consumed += part_size;
    }
    result.keys.push_back(std::move(key));
  }
  FrmNameList names = SplitNameList(block.sub(consumed));
  for (size_t k = 0; k < result.keys.size() && k < names.entries.size(); ++k)
    result.keys[k].name = Utf8OrCp1252(names.entries[k].chars());
  // The comments of the keys that have one follow the names, each after its
  // length (2 bytes).
  size_t pos = consumed + names.size;
  for (KEYDEF& key : result.keys) {
    if (!(key.flags & kKeyFlagHasComment) || !block.has(pos, 2)) continue;
    size_t comment_length = block.u16le(pos);
    key.comment = Utf8OrCp1252(block.sub(pos + 2, comment_length).chars());
    pos += 2 + comment_length;
  }
  return result;
}

// The prefix length of each key part: a part holding fewer bytes than its
// column's whole value is a prefix of that many characters. The whole value
// of a CHAR, VARCHAR or binary string is the column's length; a BLOB, TEXT,
// JSON or spatial column has none, so any part of it with a length is a
// prefix. FULLTEXT and SPATIAL parts always take the whole column.
void SetPrefixLengths(const std::vector<ColumnEntry>& columns, const CollationTable& collations,
                      std::vector<KEYDEF>* keys) {
  for (KEYDEF& key : *keys) {
    if (key.IsFulltext() || key.IsSpatial()) continue;
    for (KEYPARTDEF& part : key.parts) {
      if (part.fieldNumber == 0 || part.fieldNumber > columns.size()) continue;
      const COLUMNDEF& c = columns[part.fieldNumber - 1u].def;
      uint32_t whole;
      switch (c.type) {
        case kTypeVarchar:
        case kTypeString:
        case kTypeVarString:
          whole = c.length;
          break;
        case kTypeTinyBlob:
        case kTypeMediumBlob:
        case kTypeLongBlob:
        case kTypeBlob:
        case kTypeGeometry:
        case kTypeJson:
          whole = 0;
          break;
        default:
          continue;  // numbers, temporal types, ENUM, SET, BIT: always whole
      }
      if (part.length == 0 || part.length == whole) continue;
      uint32_t width = c.charset == kBinaryCollation ? 1 : collations.Lookup(c.charset).maxBytes;
      if (width == 0) width = 1;
      part.prefixLength = static_cast<uint16_t>(part.length / width);
    }
  }
}

// ---- columns ----

// Format 10 and before: the entries of the expression section, taken in
// column order by the generated columns.
class OldExpressionCursor {
 public:
  explicit OldExpressionCursor(ByteView section) : section_(section) {}

  // A MariaDB (before 10.2) generated column whose entry is length bytes.
  bool NextMariaDb(size_t length, uint32_t* type, uint8_t* list_number, bool* stored,
                   std::string* expression) {
    uint8_t form = section_.u8(pos_);
    size_t header = form == 2 ? 4 : 3;
    if ((form != 1 && form != 2) || length < header || !section_.has(pos_, length)) return false;
    *type = section_.u8(pos_ + 1);
    *stored = (section_.u8(pos_ + 2) & 1) != 0;
    *list_number = form == 2 ? section_.u8(pos_ + 3) : 0;
    *expression = Utf8OrCp1252(section_.sub(pos_ + header, length - header).chars());
    pos_ += length;
    return true;
  }

  // A MySQL 5.7 generated column.
  bool NextMySql57(bool* stored, std::string* expression) {
    size_t length = kMySql57EntryHeader + section_.u16le(pos_ + 1);
    if (section_.u8(pos_) != 1 || !section_.has(pos_, length)) return false;
    *stored = section_.u8(pos_ + 3) != 0;
    ByteView text = section_.sub(pos_ + kMySql57EntryHeader, length - kMySql57EntryHeader);
    *expression = Utf8OrCp1252(text.chars());
    pos_ += length;
    return true;
  }

 private:
  ByteView section_;
  size_t pos_ = 0;
};

void SetDecimalPrecision(COLUMNDEF* c) {
  uint32_t decimals = (c->packFlags >> 8) & 31u;
  uint32_t precision = c->length;
  if (decimals > 0) precision -= 1;  // the decimal point
  if ((c->packFlags & kPackFlagSigned) && c->length > 0) precision -= 1;  // the sign
  c->decimals = decimals;
  c->precision = precision > 65 ? 65 : precision;
}

void SetFloatScale(COLUMNDEF* c) {
  uint32_t decimals = (c->packFlags >> 8) & 31u;
  if (decimals < 31) {  // 31: declared without a scale
    c->precision = c->length;
    c->decimals = decimals;
  }
}

// A 17-byte column record (format 9 and later). *list_number is the record's
// value-list number (from 1; 0 for none).
void DecodeLongRecord(ByteView r, const FrmHeader& h, OldExpressionCursor* old_expressions,
                      COLUMNDEF* c, uint8_t* list_number) {
  c->length = r.u16le(3);
  c->position = r.u24le(5);
  c->packFlags = r.u16le(8);
  c->nullable = (c->packFlags & kPackFlagNullable) ? 1 : 0;
  c->charset = (uint32_t{r.u8(11)} << 8) | r.u8(14);
  c->type = r.u8(13);
  c->noDefault = (c->packFlags & kPackFlagNoDefault) != 0;
  *list_number = r.u8(12);
  bool generated57 = (r.u8(10) & kMySql57Generated) != 0;
  if (h.version <= 10) {
    bool stored = true;
    if (c->type == kOldGeneratedType && (h.serverVersion < 50600 || h.serverVersion >= 100000)) {
      c->isGenerated = old_expressions->NextMariaDb(r.u8(12), &c->type, list_number, &stored,
                                                    &c->generatedExpression);
      c->isVirtual = c->isGenerated && !stored;
    } else if (generated57) {
      c->isGenerated = old_expressions->NextMySql57(&stored, &c->generatedExpression);
      c->isVirtual = c->isGenerated && !stored;
    }
  }
  if (!generated57) {
    uint8_t unireg = r.u8(10) & kUniregMask;
    c->autoIncrement = unireg == kUniregAutoIncrement;
    c->defaultNow = unireg == kUniregDefaultNow || unireg == kUniregDefaultAndUpdateNow;
    c->onUpdateNow = unireg == kUniregUpdateNow || unireg == kUniregDefaultAndUpdateNow;
  }
  if (c->type == kTypeGeometry) c->geometryKind = r.u8(14);
  if (c->type == kTypeDecimalOld || c->type == kTypeNewDecimal) SetDecimalPrecision(c);
  if (c->type == kTypeFloat || c->type == kTypeDouble) SetFloatScale(c);
}

// An 11-byte column record (formats 6 and 7).
void DecodeShortRecord(ByteView r, COLUMNDEF* c) {
  c->length = r.u8(3);
  c->position = r.u16le(4);
  c->packFlags = static_cast<uint16_t>(r.u16le(6) & ~kPackFlagTypeBit);
  c->type = (c->packFlags >> 3) & 15u;
  c->nullable = (c->packFlags & kPackFlagNullable) ? 1 : 0;
}

std::vector<ColumnEntry> DecodeColumns(const ColumnSection& s, const FrmHeader& h,
                                       const FrmNameList& names, uint16_t count) {
  std::vector<ColumnEntry> columns(count);
  OldExpressionCursor old_expressions(s.expressions);
  const size_t record_size = h.ColumnRecordSize();
  size_t comment_pos = 0;
  int enums_seen = 0;
  // count comes from the form information (at most 65535).
  for (uint16_t i = 0; i < count; ++i) {
    ColumnEntry& e = columns[i];
    ByteView r = s.records.sub(i * record_size, record_size);
    if (h.LongRecords()) {
      uint8_t list_number = 0;
      DecodeLongRecord(r, h, &old_expressions, &e.def, &list_number);
      if (e.def.type == kTypeEnum || e.def.type == kTypeSet) {
        e.valueList = list_number ? list_number - 1 : enums_seen;
        ++enums_seen;
      }
      size_t comment_length = r.u16le(15);
      if (comment_length) {
        std::string_view comment = s.comments.sub(comment_pos, comment_length).chars();
        e.def.comment = Utf8OrCp1252(comment.substr(0, comment.find('\0')));
        comment_pos += comment_length;
      }
    } else {
      DecodeShortRecord(r, &e.def);
    }
    e.def.name = Utf8OrCp1252(names.entries[i].chars());
    e.def.index = i;
  }
  return columns;
}

// Format 11: the expressions of generated columns, DEFAULT expressions and
// CHECK constraints, each with its column (or a table constraint's name).
void ReadExpressions(ByteView section, std::vector<ColumnEntry>* columns,
                     std::vector<CheckConstraint>* checks) {
  size_t pos = kExpressionBase;
  // Each entry consumes at least its header; the section is at most 64 KiB.
  while (section.has(pos, kExpressionEntryHeader)) {
    uint8_t kind = section.u8(pos);
    uint16_t column = section.u16le(pos + 1);
    size_t text_length = section.u16le(pos + 3);
    size_t name_length = section.u8(pos + 5);
    ByteView name = section.sub(pos + kExpressionEntryHeader, name_length);
    std::string text =
        Utf8OrCp1252(section.sub(pos + kExpressionEntryHeader + name_length, text_length).chars());
    pos += kExpressionEntryHeader + name_length + text_length;
    if (kind == kExpressionTableCheck) {
      checks->push_back({Utf8OrCp1252(name.chars()), std::move(text)});
      continue;
    }
    if (column >= columns->size()) continue;
    COLUMNDEF& c = (*columns)[column].def;
    switch (kind) {
      case kExpressionVirtual:
      case kExpressionStored:
        c.isGenerated = true;
        c.isVirtual = kind == kExpressionVirtual;
        c.generatedExpression = std::move(text);
        break;
      case kExpressionDefault:
        c.defaultExpression = std::move(text);
        break;
      case kExpressionColumnCheck:
        c.checkExpression = std::move(text);
        break;
      default:
        break;
    }
  }
}

// ---- value lists ----

std::vector<FrmNameList> SplitValueLists(ByteView bytes, uint16_t count) {
  std::vector<FrmNameList> lists;
  size_t pos = 0;
  // count comes from the form information; each list takes at least one byte.
  for (uint16_t i = 0; i < count && pos < bytes.size(); ++i) {
    FrmNameList list = SplitNameList(bytes.sub(pos));
    pos += list.size;
    lists.push_back(std::move(list));
  }
  return lists;
}

// The labels of every list, in the character set of the first column that
// uses the list.
std::vector<std::vector<std::string>> DecodeValueLists(const std::vector<FrmNameList>& lists,
                                                       const std::vector<ColumnEntry>& columns,
                                                       const CollationTable& collations) {
  std::vector<std::vector<std::string>> decoded(lists.size());
  for (size_t l = 0; l < lists.size(); ++l) {
    static const CHARSETDEF kUnknown;
    const CHARSETDEF* charset = &kUnknown;
    for (const ColumnEntry& c : columns) {
      if (c.valueList == static_cast<int>(l)) {
        charset = &collations.Lookup(c.def.charset);
        break;
      }
    }
    for (const ByteView& value : lists[l].entries)
      decoded[l].push_back(EnumLabelToUtf8(value.chars(), *charset));
  }
  return decoded;
}

void AttachValueList(const std::vector<std::string>& values, COLUMNDEF* c) {
  c->values = values;
  for (const std::string& value : values) {
    if (value.empty()) continue;
    if (!c->valueListText.empty()) c->valueListText += ',';
    c->valueListText += "'" + value + "'";
  }
}

// ---- record layout and keys ----

uint32_t NullBytes(const FrmHeader& h, const FormInfo& f, const std::vector<ColumnEntry>& columns) {
  if (!h.nullFlagsLead) return (f.nullableCount + 7u) / 8u;
  uint32_t bits = (h.createOptions & 1) ? 0 : 1;
  bits += f.nullableCount;
  for (const ColumnEntry& c : columns)
    if (c.def.type == kTypeBit && !(c.def.packFlags & kPackFlagBitAsChars)) bits += c.def.length % 8;
  return (bits + 7) / 8;
}

void MarkKeyColumns(const KeyBlock& keys, std::vector<ColumnEntry>* columns) {
  if (keys.partCount == 0) return;
  for (const KEYDEF& key : keys.keys) {
    bool primary = ToUpperAscii(key.name) == "PRIMARY";
    for (const KEYPARTDEF& part : key.parts) {
      size_t f = part.fieldNumber;
      if (f == 0 || f > columns->size()) continue;
      COLUMNDEF& c = (*columns)[f - 1].def;
      if (primary)
        c.primary = 1;
      else if (key.IsUnique())
        c.unique = 1;
    }
  }
}

// ---- table options ----

// The parts of the extra2 section this reader uses.
struct Extra2 {
  ByteView fieldFlags;     // one byte per column
  ByteView indexFlags;     // one byte per key
  ByteView engineOptions;  // engine-defined options of the table, columns and keys
};

Extra2 ReadExtra2(ByteView file, const FrmHeader& h) {
  Extra2 e;
  ByteView section = file.sub(kHeaderSize, h.formNamesLength);
  if (section.u8(0) == '/') return e;  // older files: form names, no extra2
  size_t pos = 0;
  // Every entry takes at least 3 bytes of a section of at most 64 KiB.
  while (section.has(pos, 3)) {
    uint8_t type = section.u8(pos);
    size_t length = section.u8(pos + 1);
    pos += 2;
    if (length == 0) {
      length = section.u16le(pos);
      pos += 2;
    }
    if (length == 0 || !section.has(pos, length)) break;
    ByteView data = section.sub(pos, length);
    if (type == kExtra2FieldFlags) e.fieldFlags = data;
    if (type == kExtra2IndexFlags) e.indexFlags = data;
    if (type == kExtra2EngineOptions) e.engineOptions = data;
    pos += length;
  }
  return e;
}

// One list of engine-defined options (a length byte and the name, the value
// length in 2 bytes with bit 15 marking a quoted value, the value), closed by
// a zero byte. Returns the bytes the list takes.
size_t ReadOptionList(ByteView bytes, std::vector<EngineOption>* options) {
  size_t pos = 0;
  // Each option consumes at least 3 bytes.
  while (pos < bytes.size() && bytes.u8(pos) != 0) {
    size_t name_length = bytes.u8(pos);
    uint16_t raw = bytes.u16le(pos + 1 + name_length);
    size_t value_length = raw & ~kOptionQuotedValue;
    size_t length = 3 + name_length + value_length;
    if (!bytes.has(pos, length)) return bytes.size();
    EngineOption option;
    option.name = Utf8OrCp1252(bytes.sub(pos + 1, name_length).chars());
    option.value = Utf8OrCp1252(bytes.sub(pos + 3 + name_length, value_length).chars());
    option.quoted = (raw & kOptionQuotedValue) != 0;
    options->push_back(std::move(option));
    pos += length;
  }
  return pos + 1;
}

// The options of the table, then of each column, then of each key.
void ReadEngineOptions(ByteView bytes, TableDefinition* def, std::vector<ColumnEntry>* columns,
                       std::vector<KEYDEF>* keys) {
  if (bytes.empty()) return;
  size_t pos = ReadOptionList(bytes, &def->m_options);
  for (ColumnEntry& c : *columns) pos += ReadOptionList(bytes.sub(pos), &c.def.options);
  for (KEYDEF& k : *keys) pos += ReadOptionList(bytes.sub(pos), &k.options);
}

// The default-values record, and the extra segment after it: the connection
// string, the engine's name, the partitioning clause, the parsers of FULLTEXT
// keys, a long table comment and (older files) the engine-defined options.
void ReadRecordAndExtra(ByteView file, const FrmHeader& h, ByteView form, TableDefinition* def,
                        std::vector<KEYDEF>* keys, ByteView* legacy_options) {
  size_t record_start = size_t{h.keyInfoOffset} + h.recordGap;
  if (h.recordLength > 0 && file.has(record_start, h.recordLength)) {
    ByteView record = file.sub(record_start, h.recordLength);
    def->m_defaultRecord.assign(record.size(), 0);
    // record is recordLength bytes long, the size of m_defaultRecord.
    for (size_t i = 0; i < record.size(); ++i) def->m_defaultRecord[i] = record.u8(i);
  }

  ByteView extra = file.sub(record_start + h.recordLength, h.extraLength);
  size_t pos = 0;
  if (extra.has(0, 2)) {
    size_t length = extra.u16le(0);
    def->m_connection = Utf8OrCp1252(extra.sub(2, length).chars());
    pos = 2 + length;
  }
  if (pos + 2 < extra.size()) {
    size_t length = extra.u16le(pos);
    def->m_engineName = Utf8OrCp1252(extra.sub(pos + 2, length).chars());
    pos += 2 + length;
  }
  if (pos + 5 < extra.size()) pos += 5 + size_t{extra.u32le(pos)};  // partitioning, and a zero
  if (h.serverVersion >= 50110 && pos < extra.size()) ++pos;       // auto-partitioned flag
  for (KEYDEF& key : *keys) {
    if (!(key.flags & kKeyFlagHasParser) || pos >= extra.size()) continue;
    size_t end = extra.find(0, pos);
    if (end == ByteView::npos) end = extra.size();
    key.parser = Utf8OrCp1252(extra.sub(pos, end - pos).chars());
    pos = end + 1;
  }
  if (form.u8(kFormCommentLength) == kLongCommentMark) {
    if (extra.has(pos, 2)) {
      size_t length = extra.u16le(pos);
      def->m_comment = Utf8OrCp1252(extra.sub(pos + 2, length).chars());
      pos += 2 + length;
    }
  } else {
    def->m_comment = Utf8OrCp1252(form.sub(kFormComment, form.u8(kFormCommentLength)).chars());
  }
  if ((h.createOptions & kOptionLegacyTextOptions) && extra.has(pos, 4))
    *legacy_options = extra.sub(pos + 4, extra.u32le(pos));
}

void SetTableOptions(const FrmHeader& h, TableDefinition* def) {
  def->m_rowFormat = h.rowFormat;
  def->m_maxRows = h.maxRows;
  def->m_minRows = h.minRows;
  def->m_avgRowLength = h.avgRowLength;
  def->m_keyBlockSize = h.keyBlockSize;
  def->m_transactional = static_cast<uint8_t>(h.choices & 3u);
  def->m_pageChecksum = static_cast<uint8_t>((h.choices >> 2) & 3u);
  def->m_statsAutoRecalc = h.statsAutoRecalc;
  def->m_statsSamplePages = h.statsSamplePages;
}

}  // namespace

bool ParseFrm(ByteView file, const CollationTable& collations, TableDefinition* def,
              std::string* error, FrmReadProgress* progress) {
  FrmReadProgress ignored;
  if (!progress) progress = &ignored;
  *progress = FrmReadProgress();
  error->clear();

  FrmHeader h;
  if (!ReadHeader(file, &h, error)) return false;
  progress->headerAccepted = true;
  def->m_engineCode = h.engine;
  def->m_frmVersion = h.version;

  size_t form_pos = 0;
  if (!FindFormInfo(file, h, &form_pos, error)) return false;
  if (!file.has(form_pos, kFormInfoSize)) return Fail(error, "form information cut short", form_pos);
  FormInfo form = DecodeFormInfo(file.sub(form_pos, kFormInfoSize), h);

  def->m_serverVersion = h.serverVersion;
  def->m_tableCharset = h.nullFlagsLead ? h.tableCollation : 0;
  def->m_nullFlagsLead = h.nullFlagsLead;
  def->m_createOptions = h.createOptions;
  progress->tableValuesSet = true;

  KeyBlock keys = ReadKeyBlock(file, h);

  ColumnSection section;
  if (!SplitColumnSection(file, form_pos + kFormInfoSize, h, form, &section, error)) return false;
  FrmNameList names = SplitNameList(section.names);
  if (names.entries.size() != form.columnCount)
    return Fail(error,
                "column names list holds " + std::to_string(names.entries.size()) + " names for " +
                    std::to_string(form.columnCount) + " columns",
                section.names.file_offset());

  std::vector<ColumnEntry> columns = DecodeColumns(section, h, names, form.columnCount);
  std::vector<CheckConstraint> checks;
  if (h.version >= 11) ReadExpressions(section.expressions, &columns, &checks);
  Extra2 extra2 = ReadExtra2(file, h);
  for (size_t i = 0; i < columns.size() && i < extra2.fieldFlags.size(); ++i)
    columns[i].def.visibility = static_cast<uint8_t>(extra2.fieldFlags.u8(i) & kFieldFlagVisibility);
  for (size_t i = 0; i < keys.keys.size() && i < extra2.indexFlags.size(); ++i)
    keys.keys[i].ignored = (extra2.indexFlags.u8(i) & kIndexFlagIgnored) != 0;
  ByteView legacy_options;
  TableDefinition read;  // what the record and the extra segment give
  ReadRecordAndExtra(file, h, file.sub(form_pos, kFormInfoSize), &read, &keys.keys, &legacy_options);
  ReadEngineOptions(extra2.engineOptions.empty() ? legacy_options : extra2.engineOptions, &read, &columns,
                    &keys.keys);
  std::vector<std::vector<std::string>> lists = DecodeValueLists(
      SplitValueLists(section.valueLists, form.valueListCount), columns, collations);
  for (ColumnEntry& c : columns)
    if (c.valueList >= 0 && static_cast<size_t>(c.valueList) < lists.size())
      AttachValueList(lists[static_cast<size_t>(c.valueList)], &c.def);
  MarkKeyColumns(keys, &columns);
  SetPrefixLengths(columns, collations, &keys.keys);

  def->m_nullBytes = NullBytes(h, form, columns);
  for (const std::vector<std::string>& list : lists)
    def->m_enumValues.insert(def->m_enumValues.end(), list.begin(), list.end());
  for (ColumnEntry& c : columns) def->m_columns.push_back(std::move(c.def));
  def->m_keys.insert(def->m_keys.end(), keys.keys.begin(), keys.keys.end());
  def->m_recordLength = form.recordLength;
  def->m_defaultRecord = std::move(read.m_defaultRecord);
  def->m_engineName = std::move(read.m_engineName);
  def->m_comment = std::move(read.m_comment);
  def->m_connection = std::move(read.m_connection);
  def->m_options = std::move(read.m_options);
  def->m_checks = std::move(checks);
  SetTableOptions(h, def);
  return true;
}

bool ReadFrmFile(const std::string& path, const CollationTable& collations, TableDefinition* def,
                 std::string* error) {
  std::vector<uint8_t> image;
  error->clear();
  // Read-only, and whole: the file is not held open after this.
  if (!ReadFilePrefix(path, kMaxFrmFile, &image)) {
    *error = "cannot open " + path;
    return false;
  }
  return ParseFrm(ByteView(image), collations, def, error);
}

}  // namespace qm
