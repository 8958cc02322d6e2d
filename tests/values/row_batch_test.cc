#include <gtest/gtest.h>

#include <string>

#include "values/row_source.h"

namespace qm {
namespace {

// Fills a batch the way the sources do: Restart, NextRow per row, Finish.
void Fill(RowBatch* batch, size_t rows, const std::string& text) {
  batch->Restart();
  for (size_t i = 0; i < rows; ++i) {
    ValueRow& row = batch->NextRow();
    row.resize(1);
    row[0].Reset(0);
    row[0].kind = ValueKind::kString;
    row[0].bytes = text + std::to_string(i);
  }
  batch->Finish();
}

// A shorter batch holds only its own rows; the rows it put aside come back
// to a longer one after it, which again holds exactly what was read into it.
TEST(RowBatch, ShorterBatchesKeepOnlyTheirRows) {
  RowBatch batch;
  const struct {
    size_t rows;
    const char* text;
  } rounds[] = {{3, "a long text that needs memory of its own "}, {1, "b"}, {0, "c"}, {4, "d"}, {2, "e"}};
  for (const auto& round : rounds) {
    Fill(&batch, round.rows, round.text);
    ASSERT_EQ(batch.rows.size(), round.rows) << round.text;
    for (size_t i = 0; i < round.rows; ++i)
      EXPECT_EQ(batch.rows[i][0].bytes, round.text + std::to_string(i)) << round.text;
  }
}

}  // namespace
}  // namespace qm
