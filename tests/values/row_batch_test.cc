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

// Writes down what it is told: each row's text once it is done, and a
// restart as "|".
class Notes : public RowWatcher {
 public:
  void Restarted() override { told += "|"; }
  void RowDone(const ValueRow& row) override { told += row[0].bytes + ";"; }
  std::string told;
};

// The watcher hears of each row once, in order, after the row is filled:
// when the next one is asked for or the batch is finished; a second Finish
// tells nothing again. A batch filled again starts with a restart.
TEST(RowBatch, WatcherHearsOfEachFilledRowOnce) {
  RowBatch batch;
  Notes notes;
  batch.watcher = &notes;
  Fill(&batch, 3, "a");
  batch.Finish();
  EXPECT_EQ(notes.told, "|a0;a1;a2;");
  Fill(&batch, 0, "b");
  Fill(&batch, 1, "c");
  EXPECT_EQ(notes.told, "|a0;a1;a2;||c0;");
  // Without a watcher the batch fills as before.
  batch.watcher = nullptr;
  Fill(&batch, 2, "d");
  EXPECT_EQ(notes.told, "|a0;a1;a2;||c0;");
  ASSERT_EQ(batch.rows.size(), 2u);
  EXPECT_EQ(batch.rows[1][0].bytes, "d1");
}

}  // namespace
}  // namespace qm
