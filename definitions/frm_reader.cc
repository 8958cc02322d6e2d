#include "definitions/frm_reader.h"

#include <vector>

#include "engine/file.h"
#include "engine/table_reader.h"

namespace qm {

namespace {
// A .frm file holds a header, key and column descriptions and a default
// record; even a table of the maximum column count stays far below this.
constexpr size_t kMaxFrmFile = 64 * 1024 * 1024;
}  // namespace

bool ParseFrm(ByteView file, const CollationTable& collations, TableDefinition* def,
              std::string* error) {
  (void)file;
  (void)collations;
  (void)def;
  *error = "not implemented";
  return false;
}

bool CTableReader::ReadFrmFile(const std::string& path) {
  std::vector<uint8_t> image;
  m_lastFrmError.clear();
  if (!ReadFilePrefix(path, kMaxFrmFile, &image)) {
    m_lastFrmError = "cannot open " + path;
    return false;
  }
  bool ok = ParseFrm(ByteView(image), m_app.m_collations, &m_definition, &m_lastFrmError);
  m_app.m_bNewTemporalFormat = m_definition.m_serverVersion >= 50600;
  return ok;
}

}  // namespace qm
