#include "definitions/sql_type_name.h"

namespace qm {

std::string GetSqlTypeName(const COLUMNDEF& column, uint32_t tableCharset,
                           const CollationTable& collations) {
  (void)column;
  (void)tableCharset;
  (void)collations;
  return "UNKNOWN DATATYPE";
}

}  // namespace qm
