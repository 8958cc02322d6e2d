// Values of ROW_FORMAT=COMPRESSED tables stored outside their records: one
// zlib stream over a chain of compressed BLOB pages (type 11 for the first,
// 12 for the others). The first page's next-page number lies at the
// reference's offset (12, the FIL header's next link, when the value starts
// at the page) and its part of the stream after it (at 38 in that case);
// later pages carry their next-page number at 12 and their part from 38 to
// the page's end.
#ifndef QUARRIMEND_INNODB_ZIP_BLOB_H_
#define QUARRIMEND_INNODB_ZIP_BLOB_H_

#include <cstdint>

#include "innodb/external_value.h"
#include "innodb/page.h"

namespace qm {

constexpr uint16_t kPageTypeZipBlob = 11;
constexpr uint16_t kPageTypeZipBlob2 = 12;

// Streams the value's bytes to sink as they inflate, at most the
// reference's length. The chain ends at FIL_NULL, at a page that is not of
// the expected type, beyond the file or seen before, or where the stream
// does not inflate. Returns the number of bytes delivered.
uint64_t ReadZipExternalValue(const Tablespace& space, const ExternalReference& reference,
                              const ExternalSink& sink);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_ZIP_BLOB_H_
