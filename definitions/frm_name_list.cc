/*
 * Scans from the leading separator byte, cutting one entry at each next separator, until a zero
 * byte closes the list; entries are views into bytes.
 */
#include "definitions/frm_name_list.h"

namespace qm {

FrmNameList SplitNameList(ByteView bytes) {
  FrmNameList list;
  if (bytes.empty()) return list;
  const uint8_t separator = bytes.u8(0);
  if (separator == 0) {
    list.size = 1;
    list.complete = true;
    return list;
  }
  size_t pos = 1;
  // Each turn consumes at least the separator byte: at most bytes.size() turns.
  while (pos < bytes.size()) {
    // Example: FF 'a' FF 00 yields entry "a", then the zero at 3 gives size 4.
    if (bytes.u8(pos) == 0) {
      list.size = pos + 1;
      list.complete = true;
      return list;
    }
    size_t end = bytes.find(separator, pos);
    if (end == ByteView::npos) break;
    // A zero before the next separator leaves the list incomplete, sized as all of bytes.
    size_t zero = bytes.find(0, pos);
    if (zero != ByteView::npos && zero < end) break;
    list.entries.push_back(bytes.sub(pos, end - pos));
    pos = end + 1;
  }
  list.size = bytes.size();
  return list;
}

}  // namespace qm
