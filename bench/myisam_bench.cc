// MyISAM read speed: every row of a 1,000,000-row table, fixed-length and
// variable-length, batch after batch from the bookmarks as the paging does,
// and the time of the first batch. The tables come from
// bench/make_myisam_bench_data.sh; the folder is named by QM_BENCH_DATA
// (default: bench-data/data beside the build's working folder).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/collations.h"
#include "engine/damage.h"
#include "preview/table_reader.h"
#include "values/row_source.h"

namespace {

std::string TableBase(const char* table) {
  const char* root = std::getenv("QM_BENCH_DATA");
  return std::string(root ? root : "bench-data/data") + "/bench/" + table;
}

const qm::CollationTable& Collations() {
  static const qm::CollationTable collations = [] {
    qm::CollationTable t;
    t.LoadFromKnownPlaces();
    return t;
  }();
  return collations;
}

// Opens the table and reads its first batch into *batch; false when the
// files are missing.
bool OpenTable(qm::CTableReader* reader, const char* table, qm::DamageSink* sink, qm::RowBatch* batch) {
  std::string base = TableBase(table);
  if (!reader->ReadFrmFile(base + ".frm")) return false;
  if (!reader->OpenRows(qm::TableFiles{base, std::string("bench/") + table}, nullptr,
                        qm::ExternalValues::kPlaceholder, sink))
    return false;
  reader->rows()->ReadBatch(reader->rows()->First(), batch);
  return true;
}

void AllRows(benchmark::State& state, const char* table) {
  int64_t rows = 0;
  for (auto _ : state) {
    qm::CTableReader reader(Collations());
    qm::IgnoreDamage sink;
    qm::RowBatch batch;
    if (!OpenTable(&reader, table, &sink, &batch)) {
      state.SkipWithError("no benchmark data: run bench/make_myisam_bench_data.sh");
      return;
    }
    rows += static_cast<int64_t>(batch.rows.size());
    // One round per batch of 1000 rows.
    while (batch.more) {
      const qm::RowBookmark from = batch.next;
      reader.rows()->ReadBatch(from, &batch);
      rows += static_cast<int64_t>(batch.rows.size());
    }
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

void FirstBatch(benchmark::State& state, const char* table) {
  for (auto _ : state) {
    qm::CTableReader reader(Collations());
    qm::IgnoreDamage sink;
    qm::RowBatch batch;
    if (!OpenTable(&reader, table, &sink, &batch)) {
      state.SkipWithError("no benchmark data: run bench/make_myisam_bench_data.sh");
      return;
    }
    benchmark::DoNotOptimize(batch.rows.data());
  }
}

BENCHMARK_CAPTURE(AllRows, fixed, "fixed_rows")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AllRows, dynamic, "dynamic_rows")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstBatch, fixed, "fixed_rows")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FirstBatch, dynamic, "dynamic_rows")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
