// InnoDB read speed: every row of a 1,000,000-row table in its own tablespace,
// batch after batch from the bookmarks as the paging does, each value turned
// into its exact text and values on BLOB pages read in full (what
// `rows --all --exact` does), and the time of the first batch. The table
// comes from bench/make_innodb_bench_data.sh; the folder is named by
// QM_INNODB_BENCH_DATA (default: innodb-bench-data/data beside the build's
// working folder).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/collations.h"
#include "engine/damage.h"
#include "innodb/system_tablespace.h"
#include "preview/table_reader.h"
#include "values/row_source.h"
#include "values/value_text.h"

namespace {

std::string DataFolder() {
  const char* root = std::getenv("QM_INNODB_BENCH_DATA");
  return root ? root : "innodb-bench-data/data";
}

const qm::CollationTable& Collations() {
  static const qm::CollationTable collations = [] {
    qm::CollationTable t;
    t.LoadFromKnownPlaces();
    return t;
  }();
  return collations;
}

// Reads the definition and the dictionary (the catalogue scan's work, not
// timed); false when the files are missing.
bool Prepare(benchmark::State& state, qm::CTableReader* reader, qm::SystemTablespace* system) {
  state.PauseTiming();
  std::string root = DataFolder();
  bool ok = reader->ReadFrmFile(root + "/bench/inno_rows.frm") && system->Load(root + "/ibdata1", Collations());
  state.ResumeTiming();
  return ok;
}

// Opens the table's rows (the .ibd, its columns, its leaves) and reads the
// first batch into *batch.
bool OpenTable(qm::CTableReader* reader, const qm::SystemTablespace& system, bool exact, qm::DamageSink* sink,
               qm::RowBatch* batch) {
  std::string base = DataFolder() + "/bench/inno_rows";
  if (!reader->OpenRows(qm::TableFiles{base, "bench/inno_rows"}, &system,
                        exact ? qm::ExternalValues::kReadInFull : qm::ExternalValues::kPlaceholder, sink))
    return false;
  reader->rows()->ReadBatch(reader->rows()->First(), batch);
  return true;
}

size_t ExactTextBytes(const std::vector<qm::ValueRow>& rows) {
  size_t n = 0;
  for (const qm::ValueRow& row : rows)
    for (const qm::Value& v : row) n += qm::ExactText(v).size();
  return n;
}

void AllRowsExact(benchmark::State& state) {
  int64_t rows = 0;
  size_t text = 0;
  for (auto _ : state) {
    // The system tablespace outlives the rows read from it.
    qm::SystemTablespace system;
    qm::CTableReader reader(Collations());
    qm::IgnoreDamage sink;
    qm::RowBatch batch;
    if (!Prepare(state, &reader, &system) || !OpenTable(&reader, system, true, &sink, &batch)) {
      state.SkipWithError("no benchmark data: run bench/make_innodb_bench_data.sh");
      return;
    }
    rows += static_cast<int64_t>(batch.rows.size());
    text += ExactTextBytes(batch.rows);
    // One round per batch of 1000 rows; a table of 1,000,000 rows has 1000.
    for (int round = 0; batch.more && round < 10000; ++round) {
      const qm::RowBookmark from = batch.next;
      reader.rows()->ReadBatch(from, &batch);
      rows += static_cast<int64_t>(batch.rows.size());
      text += ExactTextBytes(batch.rows);
    }
  }
  benchmark::DoNotOptimize(text);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

void FirstBatch(benchmark::State& state) {
  for (auto _ : state) {
    // The system tablespace outlives the rows read from it.
    qm::SystemTablespace system;
    qm::CTableReader reader(Collations());
    qm::IgnoreDamage sink;
    qm::RowBatch batch;
    if (!Prepare(state, &reader, &system) || !OpenTable(&reader, system, false, &sink, &batch)) {
      state.SkipWithError("no benchmark data: run bench/make_innodb_bench_data.sh");
      return;
    }
    benchmark::DoNotOptimize(batch.rows.data());
  }
}

BENCHMARK(AllRowsExact)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstBatch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
