// Tablespaces written by MySQL 8.0.18 (QM_MYSQL8_SAMPLES: ibd/<table>.ibd and
// the SQL that made them), in a data folder as MySQL 8 leaves it: .ibd files
// under a database folder, no .frm. Each table must be listed, its structure
// read from the definition the file carries (SDI) and its rows equal to the
// SELECT of the same SQL run on MariaDB (QM_MYSQL8_FIXTURE, written by
// tests/server/mysql8_fixture.sh), in the exact forms and in the record
// list's. Damaged copies say what they could not read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "tests/test_util.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing_util::ReadWholeFile;
using testing_util::SplitTabs;
using testing_util::TempDir;

struct Result {
  int status;
  std::string out, err;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string Join(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
  return line;
}

class Mysql8SamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* samples = std::getenv("QM_MYSQL8_SAMPLES");
    const char* fixture = std::getenv("QM_MYSQL8_FIXTURE");
    if (!samples || !fs::is_directory(std::string(samples) + "/ibd"))
      GTEST_SKIP() << "no MySQL 8 samples (QM_MYSQL8_SAMPLES=" << (samples ? samples : "")
                   << " holds no ibd/ folder)";
    ASSERT_NE(fixture, nullptr) << "QM_MYSQL8_FIXTURE is not set (run through ctest)";
    samples_ = samples;
    fixture_ = fixture;
    ASSERT_TRUE(fs::is_directory(fixture_ + "/expected-exact")) << "the server's answers were not built";
    for (const fs::directory_entry& e : fs::directory_iterator(samples_ + "/ibd"))
      if (e.path().extension() == ".ibd") tables_.push_back(e.path().stem().string());
    std::sort(tables_.begin(), tables_.end());
    // The samples' database is `test`.
    data_ = dir_.MakeFolder("data");
    fs::create_directory(data_ + "/test");
    for (const std::string& t : tables_) fs::create_symlink(Sample(t), data_ + "/test/" + t + ".ibd");
    logs_ = dir_.MakeFolder("logs");
  }

  std::string Sample(const std::string& table) const { return samples_ + "/ibd/" + table + ".ibd"; }

  Result Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--log-dir", logs_});
    std::ostringstream out, err;
    int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
  }

  // A folder holding one database `test` with a copy of a sample, changed
  // by change; its path.
  std::string DamagedCopy(const std::string& table, const std::function<void(std::string*)>& change,
                          const std::string& name) {
    std::string folder = dir_.MakeFolder(name + "/test");
    std::string bytes = ReadWholeFile(Sample(table));
    change(&bytes);
    std::ofstream(folder + "/" + table + ".ibd", std::ios::binary) << bytes;
    return dir_.Path(name);
  }

  std::string samples_, fixture_, data_, logs_;
  std::vector<std::string> tables_;
  TempDir dir_;
};

// Sorted lines after the heading.
std::vector<std::string> Body(const std::vector<std::string>& lines) {
  std::vector<std::string> body(lines.empty() ? lines.begin() : lines.begin() + 1, lines.end());
  std::sort(body.begin(), body.end());
  return body;
}

void ExpectSameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  EXPECT_EQ(actual.size(), expected.size());
  std::vector<std::string> missing, extra;
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  for (size_t i = 0; i < missing.size() && i < 3; ++i) ADD_FAILURE() << "server row not printed: " << missing[i];
  for (size_t i = 0; i < extra.size() && i < 3; ++i) ADD_FAILURE() << "row the server lacks: " << extra[i];
}

TEST_F(Mysql8SamplesTest, EveryTableIsListed) {
  Result r = Run({"catalogue", data_});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expected = "MYSQL database\n  " + data_ + "/\n    test\n      Tables\n";
  for (const std::string& t : tables_) expected += "        " + t + "\n          Keys\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(tables_.size(), 8u);
}

TEST_F(Mysql8SamplesTest, EveryTableEqualsTheServersSelect) {
  size_t rows = 0;
  for (const std::string& t : tables_) {
    SCOPED_TRACE(t);
    Result r = Run({"rows", data_, "test", t, "--all", "--exact", "--format", "tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> actual = Lines(r.out);
    std::vector<std::string> expected = Lines(ReadWholeFile(fixture_ + "/expected-exact/test." + t + ".tsv"));
    ASSERT_FALSE(actual.empty());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(actual.front(), expected.front()) << "heading";
    ExpectSameLines(Body(actual), Body(expected));
    rows += actual.size() - 1;
  }
  EXPECT_GE(rows, 60u);
  std::printf("%zu MySQL 8 tables, %zu rows compared\n", tables_.size(), rows);
}

// The record list's forms: as the server's batch output, except values kept
// on LOB pages, which show the placeholder.
TEST_F(Mysql8SamplesTest, RecordListEqualsTheServersSelect) {
  size_t placeholders = 0;
  for (const std::string& t : tables_) {
    SCOPED_TRACE(t);
    Result r = Run({"rows", data_, "test", t, "--all", "--format", "tsv"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> actual = Body(Lines(r.out));
    std::vector<std::string> expected = Body(Lines(ReadWholeFile(fixture_ + "/expected/test." + t + ".tsv")));
    ASSERT_EQ(actual.size(), expected.size());
    // Sorted by their first cell (the key, or a unique value): the same
    // order on both sides.
    for (size_t i = 0; i < actual.size(); ++i) {
      std::vector<std::string> a = SplitTabs(actual[i]), e = SplitTabs(expected[i]);
      ASSERT_EQ(a.size(), e.size()) << actual[i];
      for (size_t c = 0; c < a.size(); ++c) {
        // Values of 1000 bytes or more show a placeholder.
        if ((a[c] == "Large Size Blob Data" || a[c] == "Large Blob Data") && e[c].size() >= 1000) {
          ++placeholders;
          continue;
        }
        EXPECT_EQ(a[c], e[c]) << "row " << i << " column " << c;
      }
    }
  }
  // tb04utf8mb4.h of the even rows, emp.profile of the long ones.
  EXPECT_GE(placeholders, 5u);
}

// The structure listing from the SDI is the one MariaDB's .frm of the same
// SQL gives, but for the size of TEXT columns: the .frm keeps 8 there, the
// SDI the longest value in bytes.
TEST_F(Mysql8SamplesTest, StructureEqualsTheOneOfTheFrm) {
  for (const std::string& t : tables_) {
    SCOPED_TRACE(t);
    Result sdi = Run({"keys", data_, "test", t});
    Result frm = Run({"keys", fixture_ + "/data", "test", t});
    ASSERT_EQ(sdi.status, 0) << sdi.err;
    ASSERT_EQ(frm.status, 0) << frm.err;
    std::vector<std::string> a = Lines(sdi.out), e = Lines(frm.out);
    ASSERT_EQ(a.size(), e.size());
    ASSERT_GT(a.size(), 1u);
    for (size_t i = 0; i < a.size(); ++i) {
      std::vector<std::string> ac = SplitTabs(a[i]), ec = SplitTabs(e[i]);
      ASSERT_EQ(ac.size(), 5u) << a[i];
      if (ec.size() == 5 && ac[1] == "TEXT") {
        EXPECT_EQ(ac[2], "65535");
        ac[2] = ec[2];
      }
      EXPECT_EQ(Join(ac), Join(ec));
    }
  }
}

// The lines of each CREATE TABLE of a script (columns with their defaults,
// keys), by table.
std::map<std::string, std::vector<std::string>> CreateTableLines(const std::string& script) {
  std::map<std::string, std::vector<std::string>> tables;
  std::string table;
  for (const std::string& line : Lines(script)) {
    const std::string head = "CREATE TABLE IF NOT EXISTS `";
    if (line.rfind(head, 0) == 0) {
      table = line.substr(head.size(), line.find('`', head.size()) - head.size());
    } else if (line.rfind(")", 0) == 0) {
      table.clear();
    } else if (!table.empty()) {
      tables[table].push_back(line);
    }
  }
  return tables;
}

// The export's CREATE TABLE from the SDI has the columns, defaults and keys
// that the one from MariaDB's .frm of the same SQL has.
TEST_F(Mysql8SamplesTest, CreateTableEqualsTheOneOfTheFrm) {
  std::string sdiFolder = dir_.Path("script-sdi"), frmFolder = dir_.Path("script-frm");
  Result sdi = Run({"export", data_, "--script", sdiFolder, "test"});
  Result frm = Run({"export", fixture_ + "/data", "--script", frmFolder, "test"});
  ASSERT_EQ(sdi.status, 0) << sdi.err;
  ASSERT_EQ(frm.status, 0) << frm.err;
  auto fromSdi = CreateTableLines(ReadWholeFile(sdiFolder + "/test.sql"));
  auto fromFrm = CreateTableLines(ReadWholeFile(frmFolder + "/test.sql"));
  for (const std::string& t : tables_) {
    SCOPED_TRACE(t);
    ASSERT_FALSE(fromSdi[t].empty());
    EXPECT_EQ(fromSdi[t], fromFrm[t]);
  }
  // tb01.c and tb12's columns keep their defaults.
  EXPECT_NE(ReadWholeFile(sdiFolder + "/test.sql").find("`d` varchar(32) NULL DEFAULT 'sorry'"), std::string::npos);
}

// A MySQL 8 .ibd beside a .frm (here MariaDB's for the same SQL): the
// clustered index root comes from the file's SDI, not from page 3 (the SDI
// root). With the SDI's root unnamed, the root is found among the pages.
TEST_F(Mysql8SamplesTest, BesideAFrmTheRootIsNotPageThree) {
  const std::string expected = ReadWholeFile(fixture_ + "/expected-exact/test.tb21.tsv");
  struct Case {
    const char* name;
    bool damageSdi;
    int status;
  } cases[] = {{"root-from-sdi", false, 0}, {"root-found", true, kExitDamaged}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data = DamagedCopy(
        "tb21",
        [&](std::string* bytes) {
          // The SDI root page number in the tablespace header of page 0.
          if (c.damageSdi) bytes->replace(10509, 4, std::string(4, '\0'));
        },
        c.name);
    fs::copy_file(fixture_ + "/data/test/tb21.frm", data + "/test/tb21.frm");
    Result r = Run({"rows", data, "test", "tb21", "--all", "--exact", "--format", "tsv"});
    EXPECT_EQ(r.status, c.status) << r.err;
    ExpectSameLines(Body(Lines(r.out)), Body(Lines(expected)));
    if (c.damageSdi) {
      EXPECT_NE(r.err.find("SDI"), std::string::npos) << r.err;
    }
  }
}

// `rows FILE.ibd` and `keys FILE.ibd`: one tablespace file, in the samples'
// own folder (no folders beside it) and in a database folder of a data
// folder.
TEST_F(Mysql8SamplesTest, OneIbdFileOpensAlone) {
  const std::string expected = ReadWholeFile(fixture_ + "/expected-exact/test.tb05.tsv");
  for (const std::string& file : {Sample("tb05"), data_ + "/test/tb05.ibd"}) {
    SCOPED_TRACE(file);
    Result r = Run({"rows", file, "--all", "--exact", "--format", "tsv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out).front(), Lines(expected).front());
    ExpectSameLines(Body(Lines(r.out)), Body(Lines(expected)));
    Result keys = Run({"keys", file});
    EXPECT_EQ(keys.status, 0) << keys.err;
    EXPECT_EQ(Lines(keys.out).size(), 3u) << keys.out;
  }
}

// What cannot be read is said, never an empty table with exit status 0.
TEST_F(Mysql8SamplesTest, DamageIsReported) {
  const size_t page = 16384;
  struct Case {
    const char* name;
    const char* table;
    size_t offset;       // bytes set to zero
    size_t length;
    int status;
    const char* said;    // part of the message on standard error
    size_t rows;         // rows still printed
  } cases[] = {
      // The compressed table object of the SDI (page 3, the record at 393,
      // its document from 426): no definition.
      {"sdi-table-object", "tb01", 3 * page + 500, 64, kExitDamaged, "does not inflate", 0},
      // The compressed tablespace object (the record at 127): the table is
      // read, the record is reported.
      {"sdi-tablespace-object", "tb01", 3 * page + 200, 64, kExitDamaged, "damaged record", 10},
      // The SDI root named nowhere and no .frm: no definition.
      {"sdi-root", "tb01", 10509, 4, kExitDamaged, "names no page of table definitions", 0},
      // The type of a LOB data page of tb04utf8mb4 (page 6): a value cut short.
      {"lob-data-page", "tb04utf8mb4", 6 * page + 24, 2, kExitDamaged, "damaged chain", 10},
      // The clustered root's page type: no index page holds the table.
      {"clustered-root", "tb05", 4 * page + 24, 2, kExitDamaged, "root", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data = DamagedCopy(
        c.table, [&](std::string* bytes) { bytes->replace(c.offset, c.length, std::string(c.length, '\0')); },
        c.name);
    Result listed = Run({"catalogue", data});
    EXPECT_NE(listed.out.find(c.table), std::string::npos) << "the table is listed";
    Result r = Run({"rows", data, "test", c.table, "--all", "--exact", "--format", "tsv"});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    EXPECT_EQ(lines.empty() ? 0 : lines.size() - 1, c.rows) << r.out;
  }
}

}  // namespace
}  // namespace qm
