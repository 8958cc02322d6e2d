// Values stored outside their record in the LOB format of MySQL 8: a first
// page that holds a list of index entries and the value's first bytes, and
// data pages, each named by one entry, for the rest. The entries beyond
// those the first page has room for lie on index pages; the list links them
// all in the order of the value's bytes.
#ifndef QUARRIMEND_INNODB_LOB_H_
#define QUARRIMEND_INNODB_LOB_H_

#include <cstdint>

#include "innodb/external_value.h"
#include "innodb/page.h"

namespace qm {

// Page types of the uncompressed LOB format.
constexpr uint16_t kPageTypeLobIndex = 22;
constexpr uint16_t kPageTypeLobData = 23;
constexpr uint16_t kPageTypeLobFirst = 24;

// Streams the bytes of the LOB whose first page is firstPage to sink, entry
// after entry, one page held at a time, up to length bytes. The walk ends
// at the end of the entry list, at an entry seen before, at an entry or
// data page that cannot be read, or when length bytes were delivered.
// Returns the number of bytes delivered.
uint64_t ReadLobValue(const Tablespace& space, uint32_t firstPage, uint64_t length, const ExternalSink& sink);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_LOB_H_
