// The MyISAM readers against the server: every MyISAM table of the server
// fixture (QM_SERVER_FIXTURE) is read from its .frm, .MYI and .MYD files,
// batch after batch from the bookmarks, and its rows are compared, as a
// multiset, with the server's SELECT * (expected/<db>.<table>.tsv, the
// client's batch format). Values are written here the way that client
// writes them; VIRTUAL columns, which have no stored bytes, are left out of
// the comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "definitions/file_name.h"
#include "engine/damage.h"
#include "engine/folder.h"
#include "myisam/myisam_rows.h"
#include "myisam/record_layout.h"
#include "preview/table_reader.h"
#include "tests/test_util.h"
#include "values/row_source.h"
#include "values/value_text.h"

namespace qm {
namespace {

std::string Two(uint32_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

std::string Fraction(const TemporalParts& t) {
  if (t.precision == 0) return "";
  std::string digits = std::to_string(1000000 + t.microsecond).substr(1);
  return "." + digits.substr(0, t.precision);
}

std::string Date(const TemporalParts& t) {
  std::string y = std::to_string(t.year);
  return std::string(y.size() < 4 ? 4 - y.size() : 0, '0') + y + "-" + Two(t.month) + "-" + Two(t.day);
}

std::string Time(const TemporalParts& t) {
  return Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second) + Fraction(t);
}

// A value as the mariadb client's batch output shows it (before escaping).
std::string ClientText(const Value& v, const COLUMNDEF& c) {
  switch (v.kind) {
    case ValueKind::kNull: return "NULL";
    case ValueKind::kSigned:
    case ValueKind::kUnsigned:
    case ValueKind::kFloat:
    case ValueKind::kDouble:
    case ValueKind::kDecimal: {
      // ZEROFILL columns: the decoder gives the display width, the exact text pads.
      EXPECT_EQ(v.width, (c.packFlags & kPackFlagZerofill) ? c.length : 0u) << c.name;
      return ExactText(v);
    }
    case ValueKind::kDate: return Date(v.t);
    case ValueKind::kTime: return (v.t.negative ? "-" : "") + Time(v.t);
    case ValueKind::kDateTime:
    case ValueKind::kTimestamp: return Date(v.t) + " " + Time(v.t);
    case ValueKind::kYear: {
      std::string y = std::to_string(v.u);
      return std::string(4 - std::min<size_t>(4, y.size()), '0') + y;
    }
    case ValueKind::kBit: {
      std::string bytes;
      for (uint32_t i = (v.width + 7) / 8; i-- > 0;) bytes += static_cast<char>((v.u >> (8 * i)) & 0xFF);
      return bytes;
    }
    default: return v.bytes;
  }
}

struct TableRows {
  std::vector<COLUMNDEF> columns;  // of the .frm
  std::vector<ValueRow> rows;
  std::vector<size_t> batchSizes;
  // The bookmark of each batch read: First(), then each batch's next.
  std::vector<RowBookmark> bookmarks;
  size_t layoutMismatches = 0;
  RecordFormat format = RecordFormat::Fixed;
  // The slot length of a fixed-length data file, from the .MYI.
  uint32_t packedRecordLength = 0;
  // The row count the .MYI state gives (the server closed every table).
  std::optional<uint64_t> knownRows;
};

class MyisamServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* fixture = std::getenv("QM_SERVER_FIXTURE");
    ASSERT_NE(fixture, nullptr) << "QM_SERVER_FIXTURE is not set (run through ctest)";
    root_ = fixture;
    ASSERT_TRUE(collations_.LoadFile(std::string(QM_SOURCE_DIR) + "/engine/" + kCollationFileName));
  }

  // Reads the definition of the table whose files start with base and every
  // row of it, batch by batch from the bookmarks. The fixture's tables are
  // whole: nothing may be reported as damaged.
  TableRows ReadAll(const std::string& base, const std::string& dictionaryName) {
    TableRows out;
    MyiImage myi;
    EXPECT_TRUE(ReadMyiFile(FindFileIgnoringCase(base + ".myi"), &myi));
    out.packedRecordLength = myi.base.packedRecordLength;
    DamageReport damage;  // outlives the row source that reports to it
    CTableReader reader(collations_);
    EXPECT_TRUE(reader.ReadFrmFile(base + ".frm")) << reader.frmError();
    out.columns = reader.definition().m_columns;
    EXPECT_TRUE(reader.OpenRows(TableFiles{base, dictionaryName}, nullptr, ExternalValues::kReadInFull, &damage))
        << damage.Summary();
    const auto* source = dynamic_cast<const MyisamRowSource*>(reader.rows());
    EXPECT_NE(source, nullptr) << "not a MyISAM row source";
    if (!source) return out;
    out.format = source->format();
    EXPECT_EQ(out.format, myi.format);
    out.layoutMismatches = source->layout().mismatches;
    out.knownRows = source->KnownRowCount();
    RowBatch batch;
    out.bookmarks.push_back(reader.rows()->First());
    // A batch holds 1000 rows; the fixture's tables hold far fewer batches.
    for (int round = 0; round < 100; ++round) {
      reader.rows()->ReadBatch(out.bookmarks.back(), &batch);
      out.batchSizes.push_back(batch.rows.size());
      for (ValueRow& r : batch.rows) out.rows.push_back(std::move(r));
      if (!batch.more) break;
      out.bookmarks.push_back(batch.next);
    }
    EXPECT_TRUE(damage.empty()) << (damage.empty() ? "" : damage.Details().front());
    return out;
  }

  std::string root_;
  CollationTable collations_;
};

TEST_F(MyisamServerTest, EveryMyisamTableEqualsTheServersSelect) {
  size_t tables = 0, rowsCompared = 0;
  for (const FolderEntry& dbEntry : ListFolder(root_ + "/data")) {
    if (!dbEntry.is_directory || dbEntry.name == "." || dbEntry.name == ".." || dbEntry.name == "mysql")
      continue;
    std::string folder = root_ + "/data/" + dbEntry.name;
    for (const FolderEntry& frm : ListFolder(folder, "*.frm")) {
      std::string stem = frm.name.substr(0, frm.name.size() - 4);
      std::string base = folder + "/" + stem;
      CTableReader reader(collations_);
      if (!reader.ReadFrmFile(base + ".frm") || reader.definition().m_engineCode != kEngineMyISAM) continue;
      std::string name = DecodeFileName(dbEntry.name) + "." + DecodeFileName(stem);
      SCOPED_TRACE(name);
      ++tables;
      TableRows got = ReadAll(base, dbEntry.name + "/" + stem);
      EXPECT_EQ(got.layoutMismatches, 0u) << "the .frm and .MYI disagree on a column's place";

      std::stringstream in(testing_util::ReadWholeFile(root_ + "/expected/" + name + ".tsv"));
      std::string line;
      std::getline(in, line);  // the heading (the client writes none for an empty result)
      const std::vector<COLUMNDEF>& columns = got.columns;
      std::vector<std::string> expected, actual;
      while (std::getline(in, line)) {
        std::vector<std::string> fields = testing_util::SplitTabs(line);
        for (size_t i = 0; i < fields.size() && i < columns.size(); ++i)
          if (columns[i].isVirtual) fields[i] = "(virtual)";
        std::string joined;
        for (size_t i = 0; i < fields.size(); ++i) joined += (i ? "\t" : "") + fields[i];
        expected.push_back(joined);
      }
      for (const ValueRow& row : got.rows) {
        ASSERT_EQ(row.size(), columns.size());
        std::string joined;
        for (size_t i = 0; i < row.size(); ++i)
          joined += (i ? "\t" : "") + (columns[i].isVirtual ? "(virtual)" : testing_util::TsvEscape(ClientText(row[i], columns[i])));
        actual.push_back(joined);
      }
      std::sort(expected.begin(), expected.end());
      std::sort(actual.begin(), actual.end());
      EXPECT_EQ(actual.size(), expected.size());
      EXPECT_EQ(got.knownRows, std::optional<uint64_t>(expected.size())) << "the .MYI state's row count";
      std::vector<std::string> missing, extra;
      std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                          std::back_inserter(missing));
      std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                          std::back_inserter(extra));
      for (size_t i = 0; i < missing.size() && i < 5; ++i) ADD_FAILURE() << "server row not read: " << missing[i];
      for (size_t i = 0; i < extra.size() && i < 5; ++i) ADD_FAILURE() << "row the server lacks: " << extra[i];
      rowsCompared += actual.size();
      for (size_t i = 0; i + 1 < got.batchSizes.size(); ++i) EXPECT_EQ(got.batchSizes[i], maxRowsPerBatch);
    }
  }
  EXPECT_GE(tables, 15u);
  std::printf("%zu MyISAM tables, %zu rows compared\n", tables, rowsCompared);
}

// Batches of the 2,500-row tables: 1000, 1000, 500 rows, bookmarks at the
// start of each batch (fixed-length: whole slots; variable-length: the first
// block after the 1000th record).
TEST_F(MyisamServerTest, BatchesAndBookmarksOfLargeTables) {
  struct Case {
    const char* table;
    std::vector<size_t> batches;
    bool fixedSteps;
  } cases[] = {
      {"rows_2500", {1000, 1000, 500}, true},
      {"rows_2500_dynamic", {1000, 1000, 500}, false},
      {"rows_1000", {1000, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    std::string base = root_ + "/data/myisam_rows/" + c.table;
    TableRows got = ReadAll(base, std::string("myisam_rows/") + c.table);
    EXPECT_EQ(got.batchSizes, c.batches);
    ASSERT_EQ(got.bookmarks.size(), c.batches.size());
    EXPECT_EQ(got.bookmarks[0].offset, 0u);
    for (size_t i = 1; i < got.bookmarks.size(); ++i) {
      EXPECT_EQ(got.bookmarks[i].page, 0u);
      EXPECT_GT(got.bookmarks[i].offset, got.bookmarks[i - 1].offset);
      if (c.fixedSteps) {
        EXPECT_EQ(got.bookmarks[i].offset, i * 1000 * uint64_t{got.packedRecordLength});
      }
    }
  }
}

}  // namespace
}  // namespace qm
