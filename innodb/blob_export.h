// Save mode: a value stored on BLOB pages copied out to a file of its own,
// "<save folder>/blobdata/<n>", n counting the exports of the whole run.
#ifndef QUARRIMEND_INNODB_BLOB_EXPORT_H_
#define QUARRIMEND_INNODB_BLOB_EXPORT_H_

#include <string>

#include "engine/byte_view.h"
#include "innodb/page.h"

namespace qm {

// Writes the local prefix of an external field (its bytes before the 20-byte
// reference), then the parts of the page chain the reference names, one BLOB
// page in memory at a time. Returns the file's path; the empty text when the
// field is shorter than its reference or the file cannot be created (the
// "blobdata" folder must exist). The counter grows with every attempt at a
// file, failed ones included, so a name is never used twice in a run.
std::string ExportExternalBlob(const Tablespace& space, ByteView field, const std::string& saveFolder);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_BLOB_EXPORT_H_
