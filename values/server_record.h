// The server's own record layout of a table, for definitions that come
// without one (a CREATE TABLE statement, the InnoDB dictionary, the .MYI
// field definitions): the null flags first, then the stored columns in
// order, then the VIRTUAL ones.
#ifndef QUARRIMEND_VALUES_SERVER_RECORD_H_
#define QUARRIMEND_VALUES_SERVER_RECORD_H_

#include <cstdint>

#include "engine/table_definition.h"

namespace qm {

// The create option that packs records: no null flag is kept for the
// deleted mark (as in a .frm header and the .MYI header).
constexpr uint16_t kCreateOptionPackRecord = 0x0001;

// Bytes a column's field takes in the server's record: the stored size, a
// VARCHAR's length prefix and longest value, a BLOB's length prefix and an
// 8-byte pointer, a BIT's whole bytes when its odd bits live among the null
// flags.
uint32_t ServerFieldBytes(const COLUMNDEF& c);

// The pack flags that name the length prefix of a type stored like a BLOB,
// as a .frm keeps them (the integer type code of the prefix's width,
// shifted by 3); 0 for other types.
uint16_t BlobPrefixPackFlags(uint32_t type);

// Sets each column's position, m_nullBytes, m_recordLength and
// m_nullFlagsLead of def from its columns and m_createOptions.
void LayOutServerRecord(TableDefinition* def);

}  // namespace qm

#endif  // QUARRIMEND_VALUES_SERVER_RECORD_H_
