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
  return result;
}

// ---- columns ----

// Format 10 and before: the entries of the expression section, taken in
// column order by the generated columns.
class OldExpressionCursor {
 public:
  explicit OldExpressionCursor(ByteView section) : section_(section) {}

  // A MariaDB (before 10.2) generated column whose entry is length bytes.
  bool NextMariaDb(size_t length, uint32_t* type, uint8_t* list_number, bool* stored) {
    uint8_t form = section_.u8(pos_);
    size_t header = form == 2 ? 4 : 3;
    if ((form != 1 && form != 2) || length < header || !section_.has(pos_, length)) return false;
    *type = section_.u8(pos_ + 1);
    *stored = (section_.u8(pos_ + 2) & 1) != 0;
    *list_number = form == 2 ? section_.u8(pos_ + 3) : 0;
    pos_ += length;
    return true;
  }

  // A MySQL 5.7 generated column.
  bool NextMySql57(bool* stored) {
    size_t length = kMySql57EntryHeader + section_.u16le(pos_ + 1);
    if (section_.u8(pos_) != 1 || !section_.has(pos_, length)) return false;
    *stored = section_.u8(pos_ + 3) != 0;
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
  *list_number = r.u8(12);
  if (h.version <= 10) {
    bool stored = true;
    if (c->type == kOldGeneratedType && (h.serverVersion < 50600 || h.serverVersion >= 100000)) {
      if (old_expressions->NextMariaDb(r.u8(12), &c->type, list_number, &stored))
        c->isVirtual = !stored;
    } else if (r.u8(10) & kMySql57Generated) {
      if (old_expressions->NextMySql57(&stored)) c->isVirtual = !stored;
    }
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

// Format 11: the VIRTUAL generated columns, named by the expression section.
void MarkVirtualColumns(ByteView section, std::vector<ColumnEntry>* columns) {
  size_t pos = kExpressionBase;
  // Each entry consumes at least its header; the section is at most 64 KiB.
  while (section.has(pos, kExpressionEntryHeader)) {
    uint8_t kind = section.u8(pos);
    uint16_t column = section.u16le(pos + 1);
    size_t length = kExpressionEntryHeader + section.u8(pos + 5) + section.u16le(pos + 3);
    if (kind == kExpressionVirtual && column < columns->size()) (*columns)[column].def.isVirtual = true;
    pos += length;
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
  if (h.version >= 11) MarkVirtualColumns(section.expressions, &columns);
  std::vector<std::vector<std::string>> lists = DecodeValueLists(
      SplitValueLists(section.valueLists, form.valueListCount), columns, collations);
  for (ColumnEntry& c : columns)
    if (c.valueList >= 0 && static_cast<size_t>(c.valueList) < lists.size())
      AttachValueList(lists[static_cast<size_t>(c.valueList)], &c.def);
  MarkKeyColumns(keys, &columns);

  def->m_nullBytes = NullBytes(h, form, columns);
  for (const std::vector<std::string>& list : lists)
    def->m_enumValues.insert(def->m_enumValues.end(), list.begin(), list.end());
  for (ColumnEntry& c : columns) def->m_columns.push_back(std::move(c.def));
  def->m_keys.insert(def->m_keys.end(), keys.keys.begin(), keys.keys.end());
  def->m_recordLength = form.recordLength;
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
