/*
 * Reads a database's db.opt (up to 64 KiB) and, for each key, takes what follows it on the first
 * line that starts with it; a value that is no character set or collation name becomes empty.
 */
#include "definitions/db_options.h"

#include <cstdint>
#include <vector>

#include "definitions/creation_context.h"
#include "definitions/definition_text.h"
#include "engine/byte_view.h"
#include "engine/file.h"
#include "engine/folder.h"

namespace qm {

namespace {

// db.opt holds two short lines; anything longer than this is not one.
constexpr size_t kMaxOptionFileSize = 64u << 10;

}  // namespace

DatabaseOptions DatabaseOptionsFromText(std::string_view bytes) {
  ByteView file(bytes);
  DatabaseOptions options;
  bool found = false;
  // A missing line gives an empty value, and CharsetNameOrEmpty turns that into an empty name.
  options.charset = CharsetNameOrEmpty(FirstLineValue(file, "default-character-set=", &found).chars());
  options.collation = CharsetNameOrEmpty(FirstLineValue(file, "default-collation=", &found).chars());
  return options;
}

DatabaseOptions ReadDatabaseOptions(const std::string& databaseFolder) {
  std::vector<uint8_t> bytes;
  // A file that cannot be read gives empty options.
  if (!ReadFilePrefix(JoinPath(databaseFolder, "db.opt"), kMaxOptionFileSize, &bytes)) return DatabaseOptions();
  return DatabaseOptionsFromText(ByteView(bytes).chars());
}

}  // namespace qm
