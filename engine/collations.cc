#include "engine/collations.h"

#include <atomic>

#include "engine/file.h"
#include "engine/folder.h"

#ifndef QUARRIMEND_DATADIR
#define QUARRIMEND_DATADIR "/usr/local/share/quarrimend"
#endif

namespace qm {

namespace {
// The table of every collation a server knows is a few kilobytes; a larger
// file is not one of ours.
constexpr size_t kMaxCollationFile = 4 * 1024 * 1024;
}  // namespace

void CollationTable::Touch() {
  static std::atomic<uint64_t> stamps{0};
  stamp_ = ++stamps;
}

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
    if (!file.has(pos + 16, name_length)) break;
    def.collationName = std::string(file.chars(pos + 16, name_length));
    size_t next = pos + 16 + name_length;
    if (!file.has(next, 4)) break;
    size_t charset_length = file.u32le(next);
    if (!file.has(next + 4, charset_length)) break;
    def.charsetName = std::string(file.chars(next + 4, charset_length));
    map_[number] = std::move(def);
    pos = next + 4 + charset_length;
    ++records;
  }
  return records;
}

bool CollationTable::LoadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFilePrefix(path, kMaxCollationFile, &bytes)) return false;
  map_.clear();
  Parse(ByteView(bytes));  // a new stamp
  return true;
}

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

const CHARSETDEF& CollationTable::Lookup(uint32_t collation) const {
  static const CHARSETDEF kNone;
  auto it = map_.find(collation);
  return it == map_.end() ? kNone : it->second;
}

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
