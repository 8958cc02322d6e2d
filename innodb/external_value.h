// Values stored outside their record: the 20-byte reference at the end of an
// external field and the chain of BLOB pages it names.
#ifndef QUARRIMEND_INNODB_EXTERNAL_VALUE_H_
#define QUARRIMEND_INNODB_EXTERNAL_VALUE_H_

#include <cstdint>
#include <functional>

#include "engine/byte_view.h"
#include "innodb/page.h"

namespace qm {

constexpr size_t kExternalReferenceSize = 20;

struct ExternalReference {
  uint32_t spaceId = 0;
  uint32_t page = 0;
  uint32_t offset = 0;  // of the first part's header on that page
  uint64_t length = 0;  // bytes held on the BLOB pages
};

// The reference in the last 20 bytes of field (zeros when shorter).
ExternalReference ReadExternalReference(ByteView field);

// Receives the value's bytes part by part; returns false to stop.
using ExternalSink = std::function<bool(ByteView part)>;

// Streams the parts of an external value to sink, one BLOB page at a time:
// at the part offset a 4-byte part length and a 4-byte next page, then the
// part (the first part at the reference's offset, later ones at 38). Only
// one page is held at a time. The chain ends at FIL_NULL, at page 0, at a
// page beyond the file or seen before, when a part header would run past its
// page, or when the reference's length is reached; a part running past its
// page is cut at the page end. A reference to the first page of a LOB of
// MySQL 8's format is read by ReadLobValue instead. Returns the number of
// bytes delivered. The values of a ROW_FORMAT=COMPRESSED tablespace are
// read as ReadZipExternalValue reads them.
uint64_t ReadExternalValue(const Tablespace& space, const ExternalReference& reference,
                           const ExternalSink& sink);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_EXTERNAL_VALUE_H_
