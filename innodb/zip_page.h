// ROW_FORMAT=COMPRESSED index pages: the page image rebuilt from its
// compressed form, as the server rebuilds it before it reads a page.
//
// A compressed page of 1 to 16 KiB holds, in order: the FIL and INDEX page
// headers as they are (bytes 0..93); a zlib stream of the index's field
// descriptions and of the records' bytes in heap order, less the 5 fixed
// header bytes of each record and less the bytes kept apart at the page's
// end; the modification log (records written since the stream was made,
// each as its heap number, its extra bytes in reverse and its data); and,
// from the end backwards, the dense page directory (2 bytes a record: its
// origin, an "owns a directory slot" and a "delete-marked" flag; the
// records of the list in key order first, then those of the free list) and
// the bytes kept apart: per record of a clustered leaf its DB_TRX_ID and
// DB_ROLL_PTR (13 bytes) and each external field's 20-byte reference, per
// record of a node pointer page its child page number.
#ifndef QUARRIMEND_INNODB_ZIP_PAGE_H_
#define QUARRIMEND_INNODB_ZIP_PAGE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/byte_view.h"

namespace qm {

// Rebuilds the 16 KiB compact-format page of the compressed index page zip
// into *page: records at their origins with their headers, the record list
// and the free list linked, the sparse page directory, the infimum and
// supremum. False, with the reason in *problem, when the compressed page
// does not decode (*page is then all zeros).
bool DecompressZipPage(ByteView zip, std::vector<uint8_t>* page, std::string* problem);

}  // namespace qm

#endif  // QUARRIMEND_INNODB_ZIP_PAGE_H_
