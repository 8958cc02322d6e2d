// The Aria readers against the server: every table of the aria_rows
// database of the server fixture (QM_SERVER_FIXTURE) is read with the row
// source its .MAI's data file type calls for, batch after batch, with no
// damage and as many rows as the server's SELECT returned (the values
// themselves are compared by the exact-rows test of the command-line tool).
// Copies of server-written files with one thing damaged must report it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "engine/damage.h"
#include "engine/folder.h"
#include "myisam/aria_index.h"
#include "myisam/aria_rows.h"
#include "myisam/myisam_rows.h"
#include "preview/table_reader.h"
#include "tests/test_util.h"
#include "values/row_source.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing_util::ReadWholeFile;

constexpr size_t kBlock = 8192;

struct Read {
  std::vector<ValueRow> rows;
  std::vector<size_t> batches;
  std::vector<RowBookmark> bookmarks;
  std::optional<uint64_t> knownRows;
  bool pageSource = false, myisamSource = false;
  size_t mismatches = 0;
  DamageReport damage;
};

class AriaServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* fixture = std::getenv("QM_SERVER_FIXTURE");
    ASSERT_NE(fixture, nullptr) << "QM_SERVER_FIXTURE is not set (run through ctest)";
    root_ = fixture;
    ASSERT_TRUE(collations_.LoadFile(std::string(QM_SOURCE_DIR) + "/engine/" + kCollationFileName));
  }

  std::string Base(const std::string& table) const { return root_ + "/data/aria_rows/" + table; }

  // Every row of the table whose files start with base, batch by batch.
  void ReadAll(const std::string& base, Read* out) {
    CTableReader reader(collations_);
    ASSERT_TRUE(reader.ReadFrmFile(base + ".frm")) << reader.frmError();
    if (!reader.OpenRows(TableFiles{base, ""}, nullptr, ExternalValues::kReadInFull, &out->damage)) return;
    RowSource* rows = reader.rows();
    if (auto* page = dynamic_cast<AriaPageRowSource*>(rows)) {
      out->pageSource = true;
      out->mismatches = page->layout().mismatches;
    }
    if (auto* myisam = dynamic_cast<MyisamRowSource*>(rows)) {
      out->myisamSource = true;
      out->mismatches = myisam->layout().mismatches;
    }
    out->knownRows = rows->KnownRowCount();
    RowBatch batch;
    out->bookmarks.push_back(rows->First());
    // The fixture's tables hold a few batches at most.
    for (int round = 0; round < 100; ++round) {
      rows->ReadBatch(out->bookmarks.back(), &batch);
      out->batches.push_back(batch.rows.size());
      for (ValueRow& r : batch.rows) out->rows.push_back(std::move(r));
      if (!batch.more) break;
      out->bookmarks.push_back(batch.next);
    }
  }

  // The number of rows of the server's SELECT.
  size_t ServerRows(const std::string& table) const {
    std::string text = ReadWholeFile(root_ + "/expected/aria_rows." + table + ".tsv");
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines ? lines - 1 : 0;  // the heading (none for an empty result)
  }

  std::string root_;
  CollationTable collations_;
};

TEST_F(AriaServerTest, EveryTableReadsWholeWithTheSourceOfItsFormat) {
  struct Case {
    const char* table;
    AriaDataFormat format;
  } cases[] = {
      {"types_page", AriaDataFormat::kPage},         {"types_page_nolog", AriaDataFormat::kPage},
      {"types_checksum", AriaDataFormat::kPage},     {"types_fixed", AriaDataFormat::kFixed},
      {"types_dynamic", AriaDataFormat::kDynamic},   {"blobs_page", AriaDataFormat::kPage},
      {"blobs_page_nolog", AriaDataFormat::kPage},   {"blobs_dynamic", AriaDataFormat::kDynamic},
      {"split_page", AriaDataFormat::kPage},         {"split_dynamic", AriaDataFormat::kDynamic},
      {"fixed_deleted", AriaDataFormat::kFixed},     {"generated_cols", AriaDataFormat::kPage},
      {"not_null_page", AriaDataFormat::kPage},      {"empty_page", AriaDataFormat::kPage},
      {"rows_2500_page", AriaDataFormat::kPage},     {"rows_2500_fixed", AriaDataFormat::kFixed},
      {"rows_2500_dynamic", AriaDataFormat::kDynamic}, {"trans_rows", AriaDataFormat::kPage},
      {"types_fixed_checksum", AriaDataFormat::kFixed}, {"types_dynamic_checksum", AriaDataFormat::kDynamic},
      {"types_page_nopagesum", AriaDataFormat::kPage}, {"blobs_page_nopagesum", AriaDataFormat::kPage},
  };
  size_t rows = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    AriaIndex index;
    std::string problem;
    ASSERT_TRUE(ReadAriaIndexFile(Base(c.table) + ".MAI", &index, &problem)) << problem;
    EXPECT_EQ(index.format, c.format);
    EXPECT_EQ(index.base.blockSize, kBlock);
    Read got;
    ReadAll(Base(c.table), &got);
    EXPECT_EQ(got.pageSource, c.format == AriaDataFormat::kPage);
    EXPECT_EQ(got.myisamSource, c.format != AriaDataFormat::kPage);
    EXPECT_EQ(got.mismatches, 0u) << "the .frm and .MAI disagree on a column's place";
    EXPECT_TRUE(got.damage.empty()) << (got.damage.empty() ? "" : got.damage.Details().front());
    EXPECT_EQ(got.rows.size(), ServerRows(c.table));
    EXPECT_EQ(got.knownRows, std::optional<uint64_t>(got.rows.size())) << "the .MAI state's row count";
    rows += got.rows.size();
  }
  std::printf("%zu Aria tables, %zu rows\n", std::size(cases), rows);
}

// 2,475 rows: batches of 1000, 1000, 475 whose bookmarks move forward; the
// ranges of a PAGE table, read one after another, give the same rows.
TEST_F(AriaServerTest, BatchesBookmarksAndRanges) {
  for (const char* table : {"rows_2500_page", "rows_2500_fixed", "rows_2500_dynamic"}) {
    SCOPED_TRACE(table);
    Read got;
    ReadAll(Base(table), &got);
    EXPECT_EQ(got.batches, (std::vector<size_t>{1000, 1000, 475}));
    for (size_t i = 1; i < got.bookmarks.size(); ++i) {
      const RowBookmark& a = got.bookmarks[i - 1];
      const RowBookmark& b = got.bookmarks[i];
      EXPECT_TRUE(b.page > a.page || (b.page == a.page && b.offset > a.offset));
    }
  }
  CTableReader reader(collations_);
  ASSERT_TRUE(reader.ReadFrmFile(Base("rows_2500_page") + ".frm"));
  DamageReport damage;
  ASSERT_TRUE(reader.OpenRows(TableFiles{Base("rows_2500_page"), ""}, nullptr, ExternalValues::kReadInFull, &damage));
  std::vector<RowBookmark> starts = reader.rows()->RangeStarts(4, 2 * kBlock);
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_EQ(starts.front(), reader.rows()->First());
  std::vector<int64_t> ids, rangeIds;
  Read whole;
  ReadAll(Base("rows_2500_page"), &whole);
  for (const ValueRow& r : whole.rows) ids.push_back(r[0].i);
  RowBatch batch;
  for (size_t r = 0; r < starts.size(); ++r) {
    RowBookmark at = starts[r];
    const RowBookmark end = r + 1 < starts.size() ? starts[r + 1] : RowBookmark{UINT64_MAX, 0};
    // 2,475 rows: a few batches per range.
    for (int round = 0; round < 10; ++round) {
      reader.rows()->ReadRangeBatch(at, end, &batch);
      for (const ValueRow& row : batch.rows) rangeIds.push_back(row[0].i);
      if (!batch.more) break;
      at = batch.next;
    }
  }
  EXPECT_EQ(rangeIds, ids);
  EXPECT_TRUE(damage.empty());
}

// The command-line tool lists Aria tables, their view and trigger in the
// catalogue and gives their structure as for the other engines.
TEST_F(AriaServerTest, CatalogueAndStructureListing) {
  testing_util::TempDir logs;
  auto run = [&](std::vector<std::string> args, std::string* out) {
    args.insert(args.begin(), {"--log-dir", logs.path()});
    std::ostringstream o, e;
    int status = RunCli(args, o, e);
    *out = o.str();
    return status;
  };
  std::string catalogue;
  ASSERT_EQ(run({"catalogue", root_ + "/data"}, &catalogue), 0);
  const size_t db = catalogue.find("    aria_rows\n");
  ASSERT_NE(db, std::string::npos);
  // The database's lines: up to the next line indented no deeper than its.
  std::string part;
  std::istringstream lines(catalogue.substr(db));
  for (std::string line; std::getline(lines, line);) {
    if (!part.empty() && line.compare(0, 5, "     ") != 0) break;
    part += line + "\n";
  }
  size_t tables = 0;
  std::istringstream listed(ReadWholeFile(root_ + "/expected/tables.tsv"));
  for (std::string line; std::getline(listed, line);) {
    std::vector<std::string> f = testing_util::SplitTabs(line);
    if (f.size() < 4 || f[0] != "aria_rows") continue;
    EXPECT_NE(part.find("        " + f[1] + "\n"), std::string::npos) << f[1];
    tables += f[3] == "Aria";
  }
  EXPECT_GE(tables, 20u);
  EXPECT_NE(part.find("      Views\n        page_view\n"), std::string::npos) << part;
  EXPECT_NE(part.find("      Trigger\n        not_null_page\n"), std::string::npos) << part;
  std::string keys;
  ASSERT_EQ(run({"keys", root_ + "/data", "aria_rows", "trans_rows"}, &keys), 0);
  EXPECT_EQ(keys,
            "Column Name\tData Type\tsize\tAllow Nulls\tKey Name\n"
            "id\tINT\t11\tFalse\tPrimary Key\n"
            "v\tVARCHAR(20)\t80\tTrue\t\n");
}

// Copies of a server-written table, one thing damaged in each: the damage is
// reported with what was skipped, and the rows around it are still read.
class AriaDamageTest : public AriaServerTest {
 protected:
  // Copies table's files to the scratch folder as db/t.*.
  std::string Copy(const std::string& table) {
    std::string folder = dir_.MakeFolder("db");
    for (const char* ext : {".frm", ".MAI", ".MAD"})
      fs::copy_file(Base(table) + ext, folder + "/t" + ext, fs::copy_options::overwrite_existing);
    return folder + "/t";
  }
  static std::string Load(const std::string& path) { return ReadWholeFile(path); }
  static void Save(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // The page's checksum made right again, so that the deeper check is met.
  static void FixChecksum(std::string* file, size_t page) {
    uint8_t* p = reinterpret_cast<uint8_t*>(&(*file)[page * kBlock]);
    uint32_t crc = static_cast<uint32_t>(crc32(static_cast<uLong>(page), p, kBlock - 4));
    for (int i = 0; i < 4; ++i) p[kBlock - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
  }
  testing_util::TempDir dir_;
};

TEST_F(AriaDamageTest, DamageIsReportedNeverSilent) {
  struct Case {
    const char* name;
    const char* table;
    std::function<void(const std::string& base)> damage;
    DamageUnit unit;
    const char* problem;  // part of the reported problem
    size_t rows;          // rows still read
  } cases[] = {
      {"head page fails its checksum", "blobs_page",
       [](const std::string& b) {
         std::string mad = Load(b + ".MAD");
         mad[kBlock + 100] ^= 0x55;
         Save(b + ".MAD", mad);
       },
       DamageUnit::kPage, "fails its checksum", 1},
      {"directory entry points outside its page", "blobs_page",
       [](const std::string& b) {
         std::string mad = Load(b + ".MAD");
         const size_t entry = 2 * kBlock - 4 - 4;  // page 1, entry 0
         mad[entry] = static_cast<char>(0xF0);
         mad[entry + 1] = static_cast<char>(0x1F);  // offset 8176: into the directory
         FixChecksum(&mad, 1);
         Save(b + ".MAD", mad);
       },
       DamageUnit::kRecord, "points outside the page", 4},
      {"row shorter than its header", "types_page",
       [](const std::string& b) {
         std::string mad = Load(b + ".MAD");
         const size_t entry = 2 * kBlock - 4 - 4 * 2;  // page 1, entry 1
         mad[entry + 2] = 2;
         mad[entry + 3] = 0;
         FixChecksum(&mad, 1);
         Save(b + ".MAD", mad);
       },
       DamageUnit::kRecord, "shorter than its header", 4},
      {"a full page of a BLOB emptied", "blobs_page",
       [](const std::string& b) {
         std::string mad = Load(b + ".MAD");
         std::fill(mad.begin() + 5 * kBlock, mad.begin() + 6 * kBlock, '\0');
         Save(b + ".MAD", mad);
       },
       DamageUnit::kRecord, "is not a full data page", 4},
      {"data file cut inside a BLOB's pages", "blobs_page",
       [](const std::string& b) { fs::resize_file(b + ".MAD", 30 * kBlock); }, DamageUnit::kRecord,
       "cannot be read", 3},
      {"data file cut inside its head page", "types_page",
       [](const std::string& b) { fs::resize_file(b + ".MAD", kBlock + 4000); }, DamageUnit::kPage,
       "ends 4000 bytes into page 1", 0},
      {"every head page emptied", "types_page",
       [](const std::string& b) { fs::resize_file(b + ".MAD", kBlock); }, DamageUnit::kTable, "counts 5 rows", 0},
      {"no index file", "types_page", [](const std::string& b) { fs::remove(b + ".MAI"); }, DamageUnit::kTable,
       "cannot be read", 0},
      {"not an index file", "types_page",
       [](const std::string& b) {
         std::string mai = Load(b + ".MAI");
         mai[2] = 0x07;
         Save(b + ".MAI", mai);
       },
       DamageUnit::kTable, "not an Aria index file", 0},
      {"compressed data file", "types_page",
       [](const std::string& b) {
         std::string mai = Load(b + ".MAI");
         mai[22] = 2;
         Save(b + ".MAI", mai);
       },
       DamageUnit::kTable, "compressed Aria tables", 0},
      {"columns outside the record", "types_page",
       [](const std::string& b) {
         std::string mai = Load(b + ".MAI");
         const size_t base = (static_cast<uint8_t>(mai[12]) << 8) | static_cast<uint8_t>(mai[13]);
         mai[base + 60] = mai[base + 61] = mai[base + 62] = 0;
         mai[base + 63] = 8;  // record length 8
         Save(b + ".MAI", mai);
       },
       DamageUnit::kTable, "lies outside the record", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string base = Copy(c.table);
    c.damage(base);
    Read got;
    ReadAll(base, &got);
    EXPECT_EQ(got.rows.size(), c.rows);
    ASSERT_FALSE(got.damage.empty());
    EXPECT_GE(got.damage.Count(c.unit), 1u) << got.damage.Details().front();
    bool named = false;
    for (const std::string& line : got.damage.Details()) named = named || line.find(c.problem) != std::string::npos;
    EXPECT_TRUE(named) << got.damage.Details().front();
  }
}

// A .frm whose header byte names an engine loaded as a plugin: the engine
// name in its extra segment says Aria.
TEST_F(AriaDamageTest, EngineNamedInTheFrmExtraSegment) {
  const std::string base = Copy("types_page");
  std::string frm = Load(base + ".frm");
  ASSERT_EQ(static_cast<uint8_t>(frm[3]), kEngineAria);
  frm[3] = 45;
  Save(base + ".frm", frm);
  Read got;
  ReadAll(base, &got);
  EXPECT_TRUE(got.pageSource);
  EXPECT_EQ(got.rows.size(), 5u);
  EXPECT_TRUE(got.damage.empty());
}

// The command-line tool says so in its exit status and its summary.
TEST_F(AriaDamageTest, CommandLineToolFailsOnDamage) {
  const std::string base = Copy("blobs_page");
  std::string mad = Load(base + ".MAD");
  mad[kBlock + 100] ^= 0x55;
  Save(base + ".MAD", mad);
  std::ostringstream out, err;
  int status = RunCli({"--log-dir", dir_.MakeFolder("logs"), "rows", dir_.path(), "db", "t", "--all"}, out, err);
  EXPECT_NE(status, 0);
  EXPECT_NE(err.str().find("damaged page"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace qm
