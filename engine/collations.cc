/*
 * Reads a binary table of collations into a map keyed by collation number, answers lookups by
 * number, by collation name and by character set, and writes the map back in the same layout. Each
 * record is a little-endian u32 number, minimum bytes and maximum bytes, then a
 * u32-length-prefixed collation name and character set name. Lookups fall back to a built-in list
 * of MySQL 8 utf8mb4 collations when the loaded map lacks a number or name. LoadFile clears the
 * map before Parse refills it, and every parse takes a fresh stamp.
 */
#include "engine/collations.h"

#include <atomic>

#include "engine/file.h"
#include "engine/folder.h"
#include "engine/table_definition.h"

#ifndef QUARRIMEND_DATADIR
// Build-time default for the shared data folder; LoadFromKnownPlaces tries it last.
#define QUARRIMEND_DATADIR "/usr/local/share/quarrimend"
#endif

namespace qm {

namespace {
// The table of every collation a server knows is a few kilobytes; a larger
// file is not one of ours.
constexpr size_t kMaxCollationFile = 4 * 1024 * 1024;

// The utf8mb4 collations of MySQL 8 (numbers 255 to 309) that MariaDB does
// not number: tables written by MySQL 8 name them.
const std::map<uint32_t, CHARSETDEF>& MySql8Collations() {
  // Built once, on first use, by the lambda. Numbers missing from the list, such as 272 or 276,
  // get the empty default from Lookup.
  static const std::map<uint32_t, CHARSETDEF> table = [] {
    static constexpr struct {
      uint32_t number;
      const char* name;
    } kNames[] = {
        {255, "utf8mb4_0900_ai_ci"},       {256, "utf8mb4_de_pb_0900_ai_ci"}, {257, "utf8mb4_is_0900_ai_ci"},
        {258, "utf8mb4_lv_0900_ai_ci"},    {259, "utf8mb4_ro_0900_ai_ci"},    {260, "utf8mb4_sl_0900_ai_ci"},
        {261, "utf8mb4_pl_0900_ai_ci"},    {262, "utf8mb4_et_0900_ai_ci"},    {263, "utf8mb4_es_0900_ai_ci"},
        {264, "utf8mb4_sv_0900_ai_ci"},    {265, "utf8mb4_tr_0900_ai_ci"},    {266, "utf8mb4_cs_0900_ai_ci"},
        {267, "utf8mb4_da_0900_ai_ci"},    {268, "utf8mb4_lt_0900_ai_ci"},    {269, "utf8mb4_sk_0900_ai_ci"},
        {270, "utf8mb4_es_trad_0900_ai_ci"}, {271, "utf8mb4_la_0900_ai_ci"},  {273, "utf8mb4_eo_0900_ai_ci"},
        {274, "utf8mb4_hu_0900_ai_ci"},    {275, "utf8mb4_hr_0900_ai_ci"},    {277, "utf8mb4_vi_0900_ai_ci"},
        {278, "utf8mb4_0900_as_cs"},       {279, "utf8mb4_de_pb_0900_as_cs"}, {280, "utf8mb4_is_0900_as_cs"},
        {281, "utf8mb4_lv_0900_as_cs"},    {282, "utf8mb4_ro_0900_as_cs"},    {283, "utf8mb4_sl_0900_as_cs"},
        {284, "utf8mb4_pl_0900_as_cs"},    {285, "utf8mb4_et_0900_as_cs"},    {286, "utf8mb4_es_0900_as_cs"},
        {287, "utf8mb4_sv_0900_as_cs"},    {288, "utf8mb4_tr_0900_as_cs"},    {289, "utf8mb4_cs_0900_as_cs"},
        {290, "utf8mb4_da_0900_as_cs"},    {291, "utf8mb4_lt_0900_as_cs"},    {292, "utf8mb4_sk_0900_as_cs"},
        {293, "utf8mb4_es_trad_0900_as_cs"}, {294, "utf8mb4_la_0900_as_cs"},  {296, "utf8mb4_eo_0900_as_cs"},
        {297, "utf8mb4_hu_0900_as_cs"},    {298, "utf8mb4_hr_0900_as_cs"},    {300, "utf8mb4_vi_0900_as_cs"},
        {303, "utf8mb4_ja_0900_as_cs"},    {304, "utf8mb4_ja_0900_as_cs_ks"}, {305, "utf8mb4_0900_as_ci"},
        {306, "utf8mb4_ru_0900_ai_ci"},    {307, "utf8mb4_ru_0900_as_cs"},    {308, "utf8mb4_zh_0900_as_cs"},
        {309, "utf8mb4_0900_bin"},
    };
    std::map<uint32_t, CHARSETDEF> m;
    // Every entry takes one to four bytes per character, in character set utf8mb4.
    for (const auto& n : kNames) m[n.number] = CHARSETDEF{1, 4, n.name, "utf8mb4"};
    return m;
  }();
  return table;
}

}  // namespace

// The counter is shared by all tables and starts at 1, so Touch never hands out 0. Each call, even
// on the same table, gets a value no other table holds.
void CollationTable::Touch() {
  static std::atomic<uint64_t> stamps{0};
  stamp_ = ++stamps;
}

// Adds to map_ without clearing it, and a repeated number overwrites the earlier record. The count
// returned includes records numbered 0. For example, "latin1_swedish_ci" (17 bytes) with "latin1"
// (6 bytes) takes 16 + 17 + 4 + 6 = 43 bytes.
size_t CollationTable::Parse(ByteView file) {
  Touch();
  size_t pos = 0, records = 0;
  // Each record consumes at least 20 bytes, so the loop ends.
  while (file.has(pos, 20)) {
    uint32_t number = file.u32le(pos);
    CHARSETDEF def;
    def.minBytes = file.u32le(pos + 4);
    def.maxBytes = file.u32le(pos + 8);
    size_t name_length = file.u32le(pos + 12);
    // A record cut short by the end of the file stops the parse, and the records before it are
    // kept.
    if (!file.has(pos + 16, name_length)) break;
    def.collationName = std::string(file.chars(pos + 16, name_length));
    size_t next = pos + 16 + name_length;
    if (!file.has(next, 4)) break;
    size_t charset_length = file.u32le(next);
    if (!file.has(next + 4, charset_length)) break;
    def.charsetName = std::string(file.chars(next + 4, charset_length));
    // No collation is numbered 0 (lookups answer 0 for "none"): such a
    // record is read past, never kept.
    if (number != 0) map_[number] = std::move(def);
    pos = next + 4 + charset_length;
    ++records;
  }
  return records;
}

bool CollationTable::LoadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  // When the read fails, the current map is left as it was.
  if (!ReadFilePrefix(path, kMaxCollationFile, &bytes)) return false;
  map_.clear();
  Parse(ByteView(bytes));  // a new stamp
  return true;
}

// Tries the bare file name, then the executable's folder, then the data folder. Returns the first
// path that loads, or empty when none does.
std::string CollationTable::LoadFromKnownPlaces() {
  const std::string places[] = {
      kCollationFileName,
      ExecutableFolder().empty() ? std::string() : ExecutableFolder() + kCollationFileName,
      JoinPath(QUARRIMEND_DATADIR, kCollationFileName),
  };
  for (const std::string& path : places)
    if (!path.empty() && LoadFile(path)) return path;
  return std::string();
}

// Loaded records win over built-in ones. An unknown number yields a reference to a static,
// default-built CHARSETDEF that lives for the whole run.
const CHARSETDEF& CollationTable::Lookup(uint32_t collation) const {
  static const CHARSETDEF kNone;
  auto it = map_.find(collation);
  if (it != map_.end()) return it->second;
  auto mysql8 = MySql8Collations().find(collation);
  return mysql8 == MySql8Collations().end() ? kNone : mysql8->second;
}

// A case-insensitive linear search of the loaded map, then of the built-in list. A result of 0 can
// only mean not found, since Parse never stores 0.
uint32_t CollationTable::FindCollation(const std::string& name) const {
  const std::string wanted = ToLowerAscii(name);
  for (const auto& [number, def] : map_)
    if (ToLowerAscii(def.collationName) == wanted) return number;
  for (const auto& [number, def] : MySql8Collations())
    if (ToLowerAscii(def.collationName) == wanted) return number;
  return 0;
}

// For example, "UTF8MB4" gives utf8mb4_general_ci when loaded. Otherwise it gives the
// lowest-numbered loaded collation of that set. For latin1, a missing latin1_swedish_ci gives 0
// with no further search.
uint32_t CollationTable::DefaultCollationOf(const std::string& charsetName) const {
  const std::string charset = ToLowerAscii(charsetName);
  if (charset == "binary") return kBinaryCollation;
  if (charset == "latin1") return FindCollation("latin1_swedish_ci");
  if (uint32_t general = FindCollation(charset + "_general_ci")) return general;
  for (const auto& [number, def] : map_)  // in number order
    if (ToLowerAscii(def.charsetName) == charset) return number;
  return 0;
}

// Writes only the loaded map, not the built-in list, in ascending number order, in the layout
// Parse reads.
std::vector<uint8_t> CollationTable::Serialize() const {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto text = [&](const std::string& s) {
    u32(static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  };
  for (const auto& [number, def] : map_) {
    u32(number);
    u32(def.minBytes);
    u32(def.maxBytes);
    text(def.collationName);
    text(def.charsetName);
  }
  return out;
}

}  // namespace qm
