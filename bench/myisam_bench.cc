// MyISAM read speed: every row of a 1,000,000-row table, fixed-length and
// variable-length, batch after batch from the bookmarks as the paging does,
// and the time of the first batch. The tables come from
// bench/make_myisam_bench_data.sh; the folder is named by QM_BENCH_DATA
// (default: bench-data/data beside the build's working folder).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/table_reader.h"

namespace {

std::string TableBase(const char* table) {
  const char* root = std::getenv("QM_BENCH_DATA");
  return std::string(root ? root : "bench-data/data") + "/bench/" + table;
}

qm::AppValues& App() {
  static qm::AppValues app = [] {
    qm::AppValues a;
    a.m_collations.LoadFromKnownPlaces();
    return a;
  }();
  return app;
}

// Opens the table and reads its first batch; false when the files are missing.
bool OpenTable(qm::CTableReader* reader, const char* table) {
  std::string base = TableBase(table);
  if (!reader->ReadFrmFile(base + ".frm")) return false;
  reader->ReadMyiFile(base + ".MYI");
  reader->ReadMydRows(base + ".MYD");
  return reader->m_mydFile.IsOpen();
}

void AllRows(benchmark::State& state, const char* table) {
  int64_t rows = 0;
  for (auto _ : state) {
    qm::CTableReader reader(App());
    if (!OpenTable(&reader, table)) {
      state.SkipWithError("no benchmark data: run bench/make_myisam_bench_data.sh");
      return;
    }
    rows += static_cast<int64_t>(reader.m_rows.size());
    // One round per batch of 1000 rows.
    while (reader.m_moreRows) {
      reader.m_rows.clear();
      reader.m_moreRows = false;
      uint64_t from = reader.m_bookmarks.back().offset;
      if (reader.m_recordFormat == qm::RecordFormat::Dynamic)
        reader.WalkDynamicRecords(from);
      else
        reader.WalkFixedRecords(from);
      rows += static_cast<int64_t>(reader.m_rows.size());
    }
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
  state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}

void FirstBatch(benchmark::State& state, const char* table) {
  for (auto _ : state) {
    qm::CTableReader reader(App());
    if (!OpenTable(&reader, table)) {
      state.SkipWithError("no benchmark data: run bench/make_myisam_bench_data.sh");
      return;
    }
    benchmark::DoNotOptimize(reader.m_rows.data());
  }
}

BENCHMARK_CAPTURE(AllRows, fixed, "fixed_rows")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AllRows, dynamic, "dynamic_rows")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstBatch, fixed, "fixed_rows")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FirstBatch, dynamic, "dynamic_rows")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
