// Arbitrary text as a file of CREATE TABLE statements: the parser must end,
// and every definition it gives has columns laid out inside its record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "definitions/create_statement.h"
#include "engine/collations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qm::CollationTable collations = [] {
    qm::CollationTable t;
    t.LoadFromKnownPlaces();
    return t;
  }();
  std::vector<qm::StatementTable> tables;
  std::string error;
  qm::ParseCreateStatements(std::string(reinterpret_cast<const char*>(data), size), collations, &tables, &error);
  for (const qm::StatementTable& t : tables) {
    if (t.definition.m_columns.empty()) __builtin_trap();
    for (const qm::COLUMNDEF& c : t.definition.m_columns)
      if (c.position == 0 || c.position > t.definition.m_recordLength + 1) __builtin_trap();
  }
  return 0;
}
