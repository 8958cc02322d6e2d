// The SQL type text of a column for the structure listing: VARCHAR(50),
// DECIMAL(10,2), ENUM('a','b') ...
#ifndef QUARRIMEND_DEFINITIONS_SQL_TYPE_NAME_H_
#define QUARRIMEND_DEFINITIONS_SQL_TYPE_NAME_H_

#include <cstdint>
#include <string>

#include "engine/collations.h"
#include "engine/table_definition.h"

namespace qm {

std::string GetSqlTypeName(const COLUMNDEF& column, uint32_t tableCharset,
                           const CollationTable& collations);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_SQL_TYPE_NAME_H_
