// Checks that the committed sample data folder (samples/data) and the server's
// answers for it (samples/expected) belong together, so a rebuild by
// samples/make-samples.sh that lost a file fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine/folder.h"
#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::ReadWholeFile;
using testing_util::SourceDir;

std::string Samples(const std::string& relative) {
  return JoinPath(SourceDir(), "samples/" + relative);
}

// The stored form of an ASCII name: letters, digits and '_' stay, every other
// character becomes '@' and four hex digits.
std::string StoredName(const std::string& name) {
  std::string out;
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '_';
    if (plain) {
      out += c;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "@%04x", static_cast<unsigned char>(c));
      out += code;
    }
  }
  return out;
}

struct TableRow {
  std::string db, table, type, engine;
};

std::vector<TableRow> ListedTables() {
  std::vector<TableRow> rows;
  std::istringstream in(ReadWholeFile(Samples("expected/tables.tsv")));
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    TableRow row;
    std::getline(fields, row.db, '\t');
    std::getline(fields, row.table, '\t');
    std::getline(fields, row.type, '\t');
    std::getline(fields, row.engine, '\t');
    rows.push_back(row);
  }
  return rows;
}

// Every table and view the server listed has its files, and every base table
// its recorded rows.
TEST(Samples, EveryListedTableHasItsFiles) {
  std::vector<TableRow> rows = ListedTables();
  ASSERT_GE(rows.size(), 10u);
  for (const TableRow& row : rows) {
    std::string base = Samples("data/" + row.db + "/" + StoredName(row.table));
    EXPECT_TRUE(PathExists(base + ".frm")) << base;
    if (row.type == "VIEW") continue;
    EXPECT_TRUE(PathExists(Samples("expected/" + row.db + "." + row.table + ".tsv")))
        << row.table;
    if (row.engine == "MyISAM") {
      EXPECT_TRUE(PathExists(base + ".MYD")) << base;
      EXPECT_TRUE(PathExists(base + ".MYI")) << base;
    } else {
      EXPECT_EQ(row.engine, "InnoDB") << row.table;
      EXPECT_TRUE(PathExists(base + ".ibd")) << base;
    }
  }
  EXPECT_TRUE(PathExists(Samples("data/ibdata1")));
  EXPECT_TRUE(PathExists(Samples("data/shop/orders.TRG")));
}

// The folder is a copy without the server's own databases and logs.
TEST(Samples, ServerFilesLeftOut) {
  for (const char* name : {"mysql", "performance_schema", "sys", "ib_logfile0",
                           "aria_log_control", "ib_buffer_pool"})
    EXPECT_FALSE(PathExists(Samples(std::string("data/") + name))) << name;
}

// The large table is recorded in full: a header line and 3,002 rows.
TEST(Samples, LargeTableRecorded) {
  std::string text = ReadWholeFile(Samples("expected/shop.orders.tsv"));
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 1u + 3002u);
}

}  // namespace
}  // namespace qm
