// Every row of a table, read by several threads (a range of the table's
// storage each, where the row source can cut it) and handed over batch by
// batch in the table's order: the export and the command-line listing of
// whole tables read through it. Memory stays bounded by a few batches per
// reader, whatever the table's size.
#ifndef QUARRIMEND_PREVIEW_ORDERED_ROWS_H_
#define QUARRIMEND_PREVIEW_ORDERED_ROWS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/damage.h"
#include "values/row_source.h"

namespace qm {

// Opens another source of the same table, reporting its damage to sink;
// null when it cannot.
using OpenRowSourceFn = std::function<std::unique_ptr<RowSource>(DamageSink* sink)>;

// The rows of a batch turned into text on the reading thread (statement
// tuples, output lines): row i is text[ends[i - 1], ends[i]), ends[-1]
// being 0.
struct RowTexts {
  std::string text;
  std::vector<size_t> ends;

  std::string_view Row(size_t i) const {
    size_t start = i == 0 ? 0 : ends[i - 1];
    return std::string_view(text).substr(start, ends[i] - start);
  }
};

// Appends the text of one row to out. Called on the reading threads, for
// several rows at once: it must only read what it shares.
using RowTextFn = std::function<void(const ValueRow& row, std::string* out)>;

struct OrderedReadOptions {
  // Reading threads; 0: one per processor.
  size_t readers = 0;
  // The smallest range, in bytes of storage: about a batch or two of rows.
  uint64_t minRangeBytes = uint64_t{256} << 10;
  // When set, each batch's rows are turned into text by it on the reading
  // thread, and consume gets the texts with the batch.
  RowTextFn rowText;
};

// Calls consume with every batch of the table, in order, on the calling
// thread, until it returns false (then false is returned). source (opened
// already) tells the ranges; the rows are read by up to options.readers
// threads, each through a source of its own from open. The damage the
// readers meet goes to damage, range by range in the table's order, from
// the calling thread. A walk that comes back to a batch start it read
// before ends there.
bool ReadRowsInOrder(const RowSource& source, const OpenRowSourceFn& open, const OrderedReadOptions& options,
                     DamageSink* damage, const std::function<bool(const RowBatch&, const RowTexts&)>& consume);

}  // namespace qm

#endif  // QUARRIMEND_PREVIEW_ORDERED_ROWS_H_
