// Name lists of a .frm file (column names, ENUM/SET value lists, key names).
//
// A list starts with its separator byte (0xFF as a rule, but any byte the
// entries do not hold); each entry follows, ended by the separator; a zero
// byte closes the list. A list whose first byte is zero is empty and takes
// that one byte.
#ifndef QUARRIMEND_DEFINITIONS_FRM_NAME_LIST_H_
#define QUARRIMEND_DEFINITIONS_FRM_NAME_LIST_H_

#include <cstddef>
#include <vector>

#include "engine/byte_view.h"

namespace qm {

struct FrmNameList {
  std::vector<ByteView> entries;
  // Bytes the list takes, closing zero included.
  size_t size = 0;
  // False when the bytes ran out, or a zero byte came, before the list was
  // closed; entries then holds the entries that were closed.
  bool complete = false;
};

// Splits the list that starts at the first byte of bytes.
FrmNameList SplitNameList(ByteView bytes);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_FRM_NAME_LIST_H_
