/*
 * Assembles .frm byte images for the reader tests. Build lays out a 64-byte header, three
 * form-name bytes with one 4-byte position per form name, the key block, a 288-byte
 * form-information block, then column records, names, value lists, comments and expressions.
 * Integers go little-endian through Put and Append, which pad with zero bytes as needed.
 * ShortRecords picks the smaller records below version 9, and FrmImage's override fields replace
 * derived counts so a test can write a self-contradicting file.
 */
#include "tests/definitions/frm_image.h"

namespace qm {
namespace testing_util {

namespace {

// Writes the low width bytes of value, least significant first; Put(s, 4, 0x1E0, 2) puts E0 at 4
// and 01 at 5, dropping any higher bytes.
void Put(std::string* s, size_t at, uint64_t value, size_t width) {
  if (s->size() < at + width) s->resize(at + width, '\0');
  for (size_t i = 0; i < width; ++i) (*s)[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void Append(std::string* s, uint64_t value, size_t width) { Put(s, s->size(), value, width); }

bool ShortRecords(uint8_t version) { return version < 9; }

// Layout: key count and part count one byte each, four zero bytes, then per key a 4-byte (short)
// or 8-byte record, and per part 7 bytes for version 6 or 9 otherwise, then the key names.
std::string KeyBlock(const FrmImage& f) {
  std::string block;
  size_t parts = 0;
  for (const FrmKeySpec& k : f.keys) parts += k.fields.size();
  if (f.keyPartCountOverride >= 0) parts = static_cast<size_t>(f.keyPartCountOverride);
  Append(&block, f.keys.size(), 1);
  Append(&block, parts, 1);
  Append(&block, 0, 4);
  for (const FrmKeySpec& k : f.keys) {
    if (ShortRecords(f.version)) {
      Append(&block, k.storedFlags, 1);
      Append(&block, 4, 2);
      Append(&block, k.fields.size(), 1);
    } else {
      Append(&block, k.storedFlags, 2);
      Append(&block, 4, 2);
      Append(&block, k.fields.size(), 1);
      Append(&block, 0, 3);
    }
    for (uint16_t field : k.fields) {
      // The field number goes out with bit 15 set; the reader tests still expect fieldNumber 1 for
      // field 1.
      Append(&block, field | 0x8000u, 2);
      Append(&block, 1, 2);
      if (f.version == 6) {
        Append(&block, 4, 1);
        Append(&block, 0x4000, 2);
      } else {
        Append(&block, 0, 1);
        Append(&block, 0x4000, 2);
        Append(&block, 4, 2);
      }
    }
  }
  block += NameList(f.keyNames);
  return block;
}

// Short records are 11 bytes with a one-byte length; long ones are 17, with the collation's high
// byte at record offset 11 and low byte at 14.
std::string ColumnRecord(const FrmImage& f, const FrmColumnSpec& c) {
  std::string r;
  if (ShortRecords(f.version)) {
    Append(&r, 0, 3);
    Append(&r, c.length, 1);
    Append(&r, c.position, 2);
    Append(&r, c.flags, 2);
    Append(&r, 0, 3);
    return r;
  }
  Append(&r, 0, 3);
  Append(&r, c.length, 2);
  Append(&r, c.position, 3);
  Append(&r, c.flags, 2);
  Append(&r, c.byte10, 1);
  Append(&r, c.collation >> 8, 1);
  Append(&r, c.listNumber, 1);
  Append(&r, c.type, 1);
  Append(&r, c.collation & 0xFF, 1);
  Append(&r, c.comment.size(), 2);
  return r;
}

}  // namespace

std::string NameList(const std::vector<std::string>& entries) {
  // An empty list is a lone zero byte; {"a","b"} gives FF a FF b FF 00.
  if (entries.empty()) return std::string(1, '\0');
  std::string list = "\xFF";
  for (const std::string& e : entries) list += e + "\xFF";
  return list + std::string(1, '\0');
}

std::string FrmImage::Build() const {
  const std::string form_names = "abc";  // the form-names data
  std::string file(64, '\0');
  std::string key_block = KeyBlock(*this);
  // With the default single form name the key block starts at 64 + 3 + 4 = 71.
  const size_t key_offset = 64 + form_names.size() + 4 * formNameCount;
  const size_t form_pos = key_offset + key_block.size();

  Put(&file, 0, 0xFE, 1);
  Put(&file, 1, 0x01, 1);
  Put(&file, 2, version, 1);
  Put(&file, 3, engine, 1);
  Put(&file, 4, form_names.size(), 2);
  Put(&file, 6, key_offset, 2);
  Put(&file, 8, formNameCount, 2);
  Put(&file, 28, key_block.size(), 2);
  Put(&file, 30, createOptions, 2);
  Put(&file, 32, byte32, 1);
  Put(&file, 38, tableCollation & 0xFF, 1);
  Put(&file, 41, tableCollation >> 8, 1);
  Put(&file, 51, serverVersion, 4);
  file += form_names;
  // Only the first slot holds the form position; 0xFFFFFFFF in formPositionOverride means use the
  // computed one.
  for (uint16_t i = 0; i < formNameCount; ++i)
    Append(&file, i == 0 ? (formPositionOverride != 0xFFFFFFFF ? formPositionOverride : form_pos) : 0, 4);
  file += key_block;

  std::vector<std::string> names;
  for (const FrmColumnSpec& c : columns) names.push_back(c.name);
  if (namesOverride >= 0) names.resize(static_cast<size_t>(namesOverride), "extra");
  std::string name_list = NameList(names);
  std::string lists;
  for (const auto& l : valueLists) lists += NameList(l);
  std::string comments;
  std::string records;
  size_t nullable = 0;
  for (const FrmColumnSpec& c : columns) {
    records += ColumnRecord(*this, c);
    if (!ShortRecords(version)) comments += c.comment;
    if (c.flags & 0x8000) ++nullable;
  }
  if (nullableOverride >= 0) nullable = static_cast<size_t>(nullableOverride);

  std::string form(288, '\0');
  Put(&form, 258, columns.size(), 2);
  Put(&form, 260, 0, 2);
  Put(&form, 266, 100, 2);
  Put(&form, 268, name_list.size(), 2);
  Put(&form, 270, valueLists.size(), 2);
  Put(&form, 274, lists.size(), 2);
  Put(&form, 282, nullable, 2);
  Put(&form, 284, comments.size(), 2);
  Put(&form, 286, expressions.size(), 2);
  file += form + records + name_list + lists + comments + expressions;
  return file;
}

}  // namespace testing_util
}  // namespace qm
