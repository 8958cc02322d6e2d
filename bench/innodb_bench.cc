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

#include "engine/table_reader.h"
#include "engine/value_text.h"

namespace {

std::string DataFolder() {
  const char* root = std::getenv("QM_INNODB_BENCH_DATA");
  return root ? root : "innodb-bench-data/data";
}

qm::AppValues& App() {
  static qm::AppValues app = [] {
    qm::AppValues a;
    a.m_collations.LoadFromKnownPlaces();
    return a;
  }();
  return app;
}

// Reads the definition and the dictionary (the catalogue scan's work, not
// timed) and opens the tablespace; false when the files are missing.
bool Prepare(benchmark::State& state, qm::CTableReader* reader, bool exact) {
  state.PauseTiming();
  std::string root = DataFolder();
  bool ok = reader->ReadFrmFile(root + "/bench/inno_rows.frm") &&
            reader->LoadSystemDictionary(root + "/ibdata1") &&
            reader->OpenTableTablespace(root + "/bench/inno_rows.ibd");
  reader->m_loadExternalValues = exact;
  state.ResumeTiming();
  return ok;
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
    qm::CTableReader reader(App());
    if (!Prepare(state, &reader, true) || !reader.StartInnoDbTable("bench\\inno_rows")) {
      state.SkipWithError("no benchmark data: run bench/make_innodb_bench_data.sh");
      return;
    }
    rows += static_cast<int64_t>(reader.m_rows.size());
    text += ExactTextBytes(reader.m_rows);
    // One round per batch of 1000 rows; a table of 1,000,000 rows has 1000.
    for (int batch = 0; reader.m_moreRows && batch < 10000; ++batch) {
      qm::RowBookmark next = reader.m_bookmarks.back();
      reader.m_rows.clear();
      reader.ReadRowsFromTableFile(next.page, next.offset);
      rows += static_cast<int64_t>(reader.m_rows.size());
      text += ExactTextBytes(reader.m_rows);
    }
  }
  benchmark::DoNotOptimize(text);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

void FirstBatch(benchmark::State& state) {
  for (auto _ : state) {
    qm::CTableReader reader(App());
    if (!Prepare(state, &reader, false) || !reader.StartInnoDbTable("bench\\inno_rows")) {
      state.SkipWithError("no benchmark data: run bench/make_innodb_bench_data.sh");
      return;
    }
    benchmark::DoNotOptimize(reader.m_rows.data());
  }
}

BENCHMARK(AllRowsExact)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstBatch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
