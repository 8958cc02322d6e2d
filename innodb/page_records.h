// The record list of one index page: the origins of its user records in
// list order, from the infimum's link to the supremum.
#ifndef QUARRIMEND_INNODB_PAGE_RECORDS_H_
#define QUARRIMEND_INNODB_PAGE_RECORDS_H_

#include <cstdint>
#include <vector>

#include "engine/byte_view.h"
#include "innodb/page.h"

namespace qm {

// Follows the next-record links of page from the infimum. The list ends at
// the supremum, at a link of 0, at a link that leaves the record area of the
// page, or at a record already visited (a loop); the records before such a
// link are kept. *complete (when given) tells whether the list reached the
// supremum; a page of no known format has no list and is not complete.
std::vector<uint16_t> ListRecordOrigins(ByteView page, InnoRecordFormat format,
                                        bool* complete = nullptr);

// Follows the free list of page (records deleted and purged, whose space
// waits to be used again) from the page header's PAGE_FREE link, with the
// same bounds as the record list.
std::vector<uint16_t> ListFreeOrigins(ByteView page, InnoRecordFormat format);

// The origin of the supremum of a page of this format.
uint16_t SupremumOrigin(InnoRecordFormat format);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_PAGE_RECORDS_H_
