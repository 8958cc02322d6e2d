// Deleted records of a variable-length MyISAM data file (.MYD).
//
// Deleting a record writes a 20-byte header over the start of each of its
// blocks: a zero type byte, the block's length (which takes in a deleted
// block right after it), the free-list link and a link to another block.
// The record's own block header and the first bytes of its packed data (the
// flag bytes, the null flags, the first fields) are lost; the rest of the
// packed record survives up to its end, followed by the block's unused
// bytes, which are zeros.
//
// The surviving bytes are read every way the field definitions allow: which
// field is the first to start after the lost bytes, and where, and how each
// field after it was packed. A reading counts when it ends where the record
// can end, packs every field the way the server packs it, and decodes to
// values the server could have written. A column is given only when every
// reading gives it the same value, or, when the table's live rows are
// known, every reading whose values all look like theirs (if any does).
#ifndef QUARRIMEND_MYISAM_DELETED_BLOCKS_H_
#define QUARRIMEND_MYISAM_DELETED_BLOCKS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/byte_view.h"
#include "engine/collations.h"
#include "engine/table_definition.h"
#include "myisam/myi_format.h"
#include "myisam/record_layout.h"
#include "values/value.h"
#include "values/value_profile.h"

namespace qm {

// The bytes a deletion writes over the start of each block.
constexpr size_t kDeletedBlockHeader = 20;

// Where the records in a deleted block start, as offsets in block (the
// block's bytes from its header to the end its length gives): 0, then the
// start of each deleted block joined to it whose header is still there.
// The record that starts at one offset ends at the next (the last at the
// block's end).
std::vector<size_t> DeletedBlockPieces(ByteView block, uint64_t fileLength);

struct DeletedRecordContext {
  const MyiBaseInfo& base;
  const std::vector<MyiFieldDef>& fields;
  const MyisamLayout& layout;
  const TableDefinition& def;
  const CollationTable& collations;
  // What the table's live rows look like, to choose among readings that
  // disagree; none: every reading counts.
  const ValueProfile* live = nullptr;
};

enum class RebuildResult {
  kRebuilt,        // *row holds the record, lost columns kUnknown
  kNothingLeft,    // no byte of a field is known to survive
  kNoReading,      // no reading of the bytes ends where the record can end
  kAmbiguous,      // the readings agree on no column
  kTooManyReadings,
};

// Rebuilds the record whose only block is piece (from the 20 bytes its
// deletion wrote, up to where the next block starts).
RebuildResult RebuildDeletedRecord(ByteView piece, const DeletedRecordContext& context, ValueRow* row);

// What a result other than kRebuilt says about the block.
std::string RebuildProblem(RebuildResult result);

}  // namespace qm

#endif  // QUARRIMEND_MYISAM_DELETED_BLOCKS_H_
