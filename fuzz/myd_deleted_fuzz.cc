// Arbitrary bytes as the .MYD of a table of fixed-length records, read for
// its deleted rows (the slots the free-record list went through, their
// first bytes written over by its links), and for its live ones. The table
// has no .MYI, so its definition alone lays out the slots. The walks must
// end, give each row one value per column, page forward, and report damage
// inside the file only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/damage.h"
#include "fuzz/support.h"
#include "myisam/myisam_rows.h"

namespace {

class CheckedSink : public qm::DamageSink {
 public:
  CheckedSink(std::string path, uint64_t length) : path_(std::move(path)), length_(length) {}
  void Report(const qm::DamageEvent& e) override {
    if (e.file != path_ || e.problem.empty()) __builtin_trap();
    if (e.unit != qm::DamageUnit::kTable && e.offset >= length_) __builtin_trap();
  }

 private:
  std::string path_;
  uint64_t length_;
};

const qm::TableDefinition& Shelf() {
  static const qm::TableDefinition def = qm_fuzz::DefinitionFromSql(
      "CREATE TABLE shelf (slot CHAR(10) NOT NULL, id INT NOT NULL PRIMARY KEY, name CHAR(12) NOT NULL,"
      " qty SMALLINT NULL) ENGINE=MyISAM DEFAULT CHARSET=latin1");
  return def;
}

void Walk(const std::string& path, uint64_t length, qm::RowSelection selection) {
  CheckedSink sink(path, length);
  std::unique_ptr<qm::MyisamRowSource> source =
      qm::MyisamRowSource::Open(Shelf(), path + ".no.MYI", path, qm_fuzz::Collations(), &sink);
  if (!source) return;
  source->SetRowSelection(selection);
  qm::RowBatch batch;
  qm::RowBookmark from = source->First();
  // Each batch starts past the one before.
  for (uint64_t round = 0; round <= length + 1; ++round) {
    source->ReadBatch(from, &batch);
    if (batch.rows.size() > qm::maxRowsPerBatch) __builtin_trap();
    for (const qm::ValueRow& row : batch.rows)
      if (row.size() != Shelf().m_columns.size()) __builtin_trap();
    if (!batch.more) return;
    if (batch.next.page != 0 || batch.next.offset <= from.offset) __builtin_trap();
    from = batch.next;
  }
  __builtin_trap();  // more batches than bytes
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qm_fuzz::TempFile myd(data, size, ".MYD");
  if (!myd.ok()) return 0;
  Walk(myd.path(), size, qm::RowSelection::kDeleted);
  Walk(myd.path(), size, qm::RowSelection::kLive);
  return 0;
}
