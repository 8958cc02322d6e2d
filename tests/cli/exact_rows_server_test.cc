// The command-line tool against the server: `rows DATA DB TABLE --all --exact
// --format tsv` of every table of the server fixture (QM_SERVER_FIXTURE) whose
// engine is listed below is compared, as a multiset of lines, with what the
// server's SELECT returned in the same forms (expected-exact/<db>.<table>.tsv,
// written by tests/server/make_fixture.sh); the heading lines must be equal.
// VIRTUAL columns have no stored bytes and show empty: their fields are left
// out on both sides. Paging through `rows --page N` on the 1,000- and
// 2,500-row tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::ReadWholeFile;
using testing_util::TempDir;

// The engines whose tables must read back as the server returned them.
const std::set<std::string> kComparedEngines = {"MyISAM", "InnoDB", "Aria"};

struct Result {
  int status;
  std::string out, err;
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Bounded by the text's length: each round moves past one separator.
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The lines of a text; a final line break ends the last line.
std::vector<std::string> Lines(const std::string& text) {
  if (text.empty()) return {};
  std::vector<std::string> lines = Split(text, '\n');
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

std::string Join(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "\t" : "") + fields[i];
  return out;
}

class ExactRowsServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* fixture = std::getenv("QM_SERVER_FIXTURE");
    ASSERT_NE(fixture, nullptr) << "QM_SERVER_FIXTURE is not set (run through ctest)";
    root_ = fixture;
    data_ = root_ + "/data";
    logs_ = dir_.MakeFolder("logs");
  }

  Result Rows(const std::string& db, const std::string& table, std::vector<std::string> options) {
    std::vector<std::string> args = {"--log-dir", logs_, "rows", data_, db, table};
    args.insert(args.end(), options.begin(), options.end());
    std::ostringstream out, err;
    int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
  }

  // "db\ttable" of every base table, with its engine (expected/tables.tsv).
  std::map<std::string, std::string> TableEngines() {
    std::map<std::string, std::string> engines;
    for (const std::string& line : Lines(ReadWholeFile(root_ + "/expected/tables.tsv"))) {
      std::vector<std::string> f = Split(line, '\t');
      if (f.size() >= 4 && f[2] == "BASE TABLE") engines[f[0] + "\t" + f[1]] = f[3];
    }
    return engines;
  }

  // Column positions (from 0) of the VIRTUAL columns of a table, and its
  // column names in order (expected/columns.tsv).
  void Columns(const std::string& db, const std::string& table, std::set<size_t>* virtuals,
               std::vector<std::string>* names) {
    for (const std::string& line : Lines(ReadWholeFile(root_ + "/expected/columns.tsv"))) {
      std::vector<std::string> f = Split(line, '\t');
      if (f.size() < 16 || f[0] != db || f[1] != table) continue;
      if (f[15].find("VIRTUAL") != std::string::npos) virtuals->insert(names->size());
      names->push_back(f[3]);
    }
  }

  // Compares every table of the fixture at root_ read from data_.
  void CompareEveryTable();

  std::string root_;  // the fixture: data/, expected/, expected-exact/
  std::string data_;  // the data folder the tool reads
  TempDir dir_;
  std::string logs_;
};

// Lines without the fields of the given columns.
std::vector<std::string> WithoutColumns(const std::vector<std::string>& lines, const std::set<size_t>& drop) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::vector<std::string> fields = Split(line, '\t'), kept;
    for (size_t i = 0; i < fields.size(); ++i)
      if (!drop.count(i)) kept.push_back(fields[i]);
    out.push_back(Join(kept));
  }
  return out;
}

void ExactRowsServerTest::CompareEveryTable() {
  size_t tables = 0, rows = 0;
  for (const auto& [name, engine] : TableEngines()) {
    if (!kComparedEngines.count(engine)) continue;
    std::vector<std::string> dbTable = Split(name, '\t');
    const std::string& db = dbTable[0];
    const std::string& table = dbTable[1];
    SCOPED_TRACE(db + "." + table + " (" + engine + ")");
    ++tables;
    std::set<size_t> virtuals;
    std::vector<std::string> names;
    Columns(db, table, &virtuals, &names);

    Result r = Rows(db, table, {"--all", "--exact", "--format", "tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> actual = Lines(r.out);
    std::vector<std::string> expected = Lines(ReadWholeFile(root_ + "/expected-exact/" + db + "." + table + ".tsv"));
    // The client writes no heading for an empty result; the tool always does.
    if (expected.empty()) expected.push_back(Join(names));
    ASSERT_FALSE(actual.empty());
    EXPECT_EQ(actual.front(), expected.front()) << "heading";
    EXPECT_EQ(actual.front(), Join(names)) << "heading";

    actual = WithoutColumns(std::vector<std::string>(actual.begin() + 1, actual.end()), virtuals);
    expected = WithoutColumns(std::vector<std::string>(expected.begin() + 1, expected.end()), virtuals);
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(actual.size(), expected.size());
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    for (size_t i = 0; i < missing.size() && i < 5; ++i) ADD_FAILURE() << "server row not printed: " << missing[i];
    for (size_t i = 0; i < extra.size() && i < 5; ++i) ADD_FAILURE() << "row the server lacks: " << extra[i];
    rows += actual.size();
  }
  // The tables of myisam_rows.sql, innodb_rows.sql, frm_types.sql and the others.
  EXPECT_GE(tables, 60u);
  std::printf("%s: %zu tables, %zu rows compared\n", data_.c_str(), tables, rows);
}

// InnoDB tables in their own tablespaces, described by the dictionary.
TEST_F(ExactRowsServerTest, EveryTableEqualsTheServersSelect) { CompareEveryTable(); }

// The same tables made with innodb_file_per_table=OFF: rows inside ibdata1.
TEST_F(ExactRowsServerTest, EveryTableInsideIbdataEqualsTheServersSelect) {
  const char* shared = std::getenv("QM_SERVER_FIXTURE_SHARED");
  ASSERT_NE(shared, nullptr) << "QM_SERVER_FIXTURE_SHARED is not set (run through ctest)";
  root_ = shared;
  data_ = root_ + "/data";
  CompareEveryTable();
}

// The same data folder with every MyISAM table packed by the server's
// compression tool (tests/server/make_packed_fixture.sh): the packed tables
// give the rows the server returned before they were packed.
TEST_F(ExactRowsServerTest, EveryTableOfThePackedCopyEqualsTheServersSelect) {
  const char* packed = std::getenv("QM_PACKED_FIXTURE");
  ASSERT_NE(packed, nullptr) << "QM_PACKED_FIXTURE is not set (run through ctest)";
  root_ = packed;
  data_ = root_ + "/data";
  ASSERT_FALSE(ReadWholeFile(root_ + "/packed.tsv").empty());
  CompareEveryTable();
}

// A copy of the file-per-table folder without ibdata1 (links to its files):
// every InnoDB table is described from its .frm alone.
TEST_F(ExactRowsServerTest, EveryTableWithoutIbdataEqualsTheServersSelect) {
  namespace fs = std::filesystem;
  std::string copy = dir_.MakeFolder("without-ibdata1");
  // The data folder holds database folders of files; nothing deeper.
  for (const fs::directory_entry& e : fs::directory_iterator(data_)) {
    if (!e.is_directory()) continue;
    fs::path folder = fs::path(copy) / e.path().filename();
    fs::create_directory(folder);
    for (const fs::directory_entry& f : fs::directory_iterator(e.path()))
      if (f.is_regular_file()) fs::create_symlink(f.path(), folder / f.path().filename());
  }
  ASSERT_FALSE(fs::exists(fs::path(copy) / "ibdata1"));
  data_ = copy;
  CompareEveryTable();
}

// Pages of 1000 rows, from 1: the last page of a table holds the rest, a page
// past it is an error of one line; a table of exactly 1000 rows has an empty
// second page.
TEST_F(ExactRowsServerTest, PagesOfTheTool) {
  const struct {
    const char* db;
    const char* table;
    int page;
    int status;
    size_t rows;  // lines after the heading
  } cases[] = {
      {"myisam_rows", "rows_2500", 1, 0, 1000}, {"myisam_rows", "rows_2500", 2, 0, 1000},
      {"myisam_rows", "rows_2500", 3, 0, 500},  {"myisam_rows", "rows_2500", 4, 1, 0},
      {"myisam_rows", "rows_1000", 1, 0, 1000}, {"myisam_rows", "rows_1000", 2, 0, 0},
      {"myisam_rows", "rows_1000", 3, 1, 0},    {"myisam_rows", "rows_2500_dynamic", 3, 0, 500},
      {"innodb_rows", "rows_2500", 1, 0, 1000}, {"innodb_rows", "rows_2500", 2, 0, 1000},
      {"innodb_rows", "rows_2500", 3, 0, 500},  {"innodb_rows", "rows_2500", 4, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.db) + "." + c.table + " page " + std::to_string(c.page));
    Result r = Rows(c.db, c.table, {"--page", std::to_string(c.page), "--format", "tsv"});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
      continue;
    }
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().substr(0, 3), "id\t");
    EXPECT_EQ(lines.size() - 1, c.rows);
  }
}

// A value on external pages: the preview shows the placeholder, --exact the
// whole value (compared with the server above).
TEST_F(ExactRowsServerTest, ExternalValuesArePlaceholdersOnlyInThePreview) {
  Result preview = Rows("innodb_rows", "long_dynamic", {"--format", "tsv"});
  ASSERT_EQ(preview.status, 0) << preview.err;
  EXPECT_NE(preview.out.find("\tLarge Size Blob Data"), std::string::npos);
  Result exact = Rows("innodb_rows", "long_dynamic", {"--exact", "--format", "tsv"});
  ASSERT_EQ(exact.status, 0) << exact.err;
  EXPECT_EQ(exact.out.find("Large Size Blob Data"), std::string::npos);
  EXPECT_GT(exact.out.size(), 16384u);
}

// The pages together are the whole table, each row once.
TEST_F(ExactRowsServerTest, PagesTogetherAreAllRows) {
  for (const char* db : {"myisam_rows", "innodb_rows"}) {
    SCOPED_TRACE(db);
    Result all = Rows(db, "rows_2500", {"--all", "--format", "tsv"});
    ASSERT_EQ(all.status, 0) << all.err;
    std::vector<std::string> expected = Lines(all.out);
    ASSERT_EQ(expected.size(), 2501u);
    std::vector<std::string> paged = {expected.front()};
    for (int page = 1; page <= 3; ++page) {
      Result r = Rows(db, "rows_2500", {"--page", std::to_string(page), "--format", "tsv"});
      std::vector<std::string> lines = Lines(r.out);
      if (!lines.empty()) paged.insert(paged.end(), lines.begin() + 1, lines.end());
    }
    EXPECT_EQ(paged, expected);
  }
}

}  // namespace
}  // namespace qm
