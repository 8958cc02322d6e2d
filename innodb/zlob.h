// Values of MySQL 8's ROW_FORMAT=COMPRESSED tables stored outside their
// records. A first page holds a list of index entries, each naming one zlib
// stream that inflates to the next chunk of the value: where the stream
// starts (the first page's own data area, a data page, or a fragment of a
// fragment page shared by several streams), its compressed length and the
// length it inflates to. A stream that spans pages goes on at the page its
// page's FIL header names next. Entries the first page has no room for lie
// on index pages; the list links them all in the order of the value.
// Pages are read as stored, in the tablespace's physical page size.
#ifndef QUARRIMEND_INNODB_ZLOB_H_
#define QUARRIMEND_INNODB_ZLOB_H_

#include <cstdint>

#include "innodb/external_value.h"
#include "innodb/page.h"

namespace qm {

constexpr uint16_t kPageTypeZlobFirst = 25;
constexpr uint16_t kPageTypeZlobData = 26;
constexpr uint16_t kPageTypeZlobIndex = 27;
constexpr uint16_t kPageTypeZlobFragment = 28;

// Streams the bytes of the value whose first page is firstPage to sink,
// chunk after chunk, up to length bytes. The read ends at the end of the
// entry list, at an entry seen before, at a page of an unexpected type or
// beyond the file, at a stream that is shorter than its entry says or does
// not inflate, or when length bytes were delivered. Returns the number of
// bytes delivered.
uint64_t ReadZlobValue(const Tablespace& space, uint32_t firstPage, uint64_t length, const ExternalSink& sink);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_ZLOB_H_
