// Arbitrary bytes as a .frm image: the reader must end, touch nothing outside
// the image, and leave a definition the type-name code can describe.
#include <cstddef>
#include <cstdint>
#include <string>

#include "definitions/frm_reader.h"
#include "definitions/sql_type_name.h"
#include "engine/byte_view.h"
#include "engine/collations.h"
#include "engine/table_definition.h"

namespace {

const qm::CollationTable& Collations() {
  static const qm::CollationTable table = [] {
    qm::CollationTable t;
    t.Add(8, {1, 1, "latin1_swedish_ci", "latin1"});
    t.Add(33, {1, 3, "utf8mb3_general_ci", "utf8mb3"});
    t.Add(35, {2, 2, "ucs2_general_ci", "ucs2"});
    t.Add(45, {1, 4, "utf8mb4_general_ci", "utf8mb4"});
    t.Add(54, {2, 4, "utf16_general_ci", "utf16"});
    t.Add(60, {4, 4, "utf32_general_ci", "utf32"});
    t.Add(63, {1, 1, "binary", "binary"});
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qm::TableDefinition def;
  std::string error;
  bool ok = qm::ParseFrm(qm::ByteView(data, size), Collations(), &def, &error);
  if (ok != error.empty()) __builtin_trap();
  for (const qm::COLUMNDEF& column : def.m_columns)
    (void)qm::GetSqlTypeName(column, def.m_tableCharset, Collations());
  return 0;
}
