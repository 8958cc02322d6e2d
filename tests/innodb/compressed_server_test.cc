// The compressed tables of the server fixture (QM_SERVER_FIXTURE,
// innodb_compressed.sql): their files really are compressed as their names
// say (so that the comparison of every table with the server's SELECT in
// innodb_server_test.cc reads compressed pages), and a compressed page that
// does not decompress is passed over and reported with the reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/damage.h"
#include "engine/file.h"
#include "engine/folder.h"
#include "innodb/innodb_rows.h"
#include "innodb/page.h"
#include "innodb/page_compression.h"
#include "innodb/zip_blob.h"
#include "preview/table_reader.h"
#include "tests/test_util.h"
#include "values/row_source.h"

namespace qm {
namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

class CompressedServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* fixture = std::getenv("QM_SERVER_FIXTURE");
    if (!fixture) GTEST_SKIP() << "QM_SERVER_FIXTURE is not set";
    folder_ = std::string(fixture) + "/data/innodb_compressed/";
    ASSERT_TRUE(collations_.LoadFile(testing_util::SourceDir() + "/engine/" + kCollationFileName));
  }
  bool Has(const std::string& table) const { return std::filesystem::exists(folder_ + table + ".ibd"); }
  std::string Ibd(const std::string& table) const { return testing_util::ReadWholeFile(folder_ + table + ".ibd"); }

  // Every row of table, read from a copy whose .ibd holds ibd, and what
  // was reported.
  size_t ReadRows(const std::string& table, const std::string& ibd, DamageReport* damage) {
    testing_util::TempDir dir;
    dir.WriteFile("db/" + table + ".frm", testing_util::ReadWholeFile(folder_ + table + ".frm"));
    dir.WriteFile("db/" + table + ".ibd", ibd);
    CTableReader reader(collations_);
    EXPECT_TRUE(reader.ReadFrmFile(dir.Path("db/" + table + ".frm")));
    if (!reader.OpenRows(TableFiles{dir.Path("db/" + table), "db/" + table}, nullptr,
                         ExternalValues::kReadInFull, damage))
      return 0;
    size_t rows = 0;
    RowBatch batch;
    RowBookmark from = reader.rows()->First();
    // Each batch moves the bookmark on; a fixture table has a few batches.
    for (int turn = 0; turn < 1000; ++turn) {
      reader.rows()->ReadBatch(from, &batch);
      rows += batch.rows.size();
      if (!batch.more) break;
      from = batch.next;
    }
    return rows;
  }

  std::string folder_;
  CollationTable collations_;
};

// The pages of a tablespace image, read as the readers read them.
struct Space {
  explicit Space(const std::string& bytes)
      : bytes_(bytes), space(ByteView(reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size())) {}
  std::vector<uint8_t> Page(uint32_t p) const {
    std::vector<uint8_t> page;
    space.ReadPage(p, &page);
    return page;
  }
  std::vector<uint8_t> Stored(uint32_t p) const {
    std::vector<uint8_t> page;
    space.ReadStoredPage(p, &page);
    return page;
  }
  // The leaves of the clustered index (root 3), in file order.
  std::vector<uint32_t> Leaves() const {
    const uint64_t index = ReadIndexPageHeader(ByteView(Page(3))).indexId;
    std::vector<uint32_t> out;
    for (uint32_t p = 4; p < space.pageCount(); ++p) {
      std::vector<uint8_t> page = Page(p);
      IndexPageHeader h = ReadIndexPageHeader(ByteView(page));
      if (IsIndexPageType(ReadFilHeader(ByteView(page)).pageType) && h.indexId == index && h.level == 0)
        out.push_back(p);
    }
    return out;
  }
  std::string bytes_;
  Tablespace space;
};

TEST_F(CompressedServerTest, TablesAreStoredAsTheirNamesSay) {
  struct Case {
    const char* table;
    bool optional;  // made only when the server has the algorithm's provider
    bool zip;
    size_t physical;
    bool fullCrc32;
    unsigned algorithm;  // of a full_crc32 PAGE_COMPRESSED tablespace
    bool externals;      // values on BLOB pages
  } cases[] = {
      {"zip1", false, true, 1024, false, 0, true},
      {"zip2", false, true, 2048, false, 0, true},
      {"zip4", false, true, 4096, false, 0, true},
      {"zip8", false, true, 8192, false, 0, true},
      {"zip16", false, true, 16384, false, 0, true},
      {"zip_string_key", false, true, 1024, false, 0, false},
      {"page_zlib", false, false, 16384, true, 1, true},
      {"page_zlib_1", false, false, 16384, true, 1, true},
      {"page_zlib_9", false, false, 16384, true, 1, true},
      {"page_zlib_crc32", false, false, 16384, false, 0, true},
      {"page_lz4", true, false, 16384, true, 2, true},
      {"page_lzo", true, false, 16384, true, 3, true},
      {"page_lzma", true, false, 16384, true, 4, true},
      {"page_bzip2", true, false, 16384, true, 5, true},
      {"page_snappy", true, false, 16384, true, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    if (c.optional && !Has(c.table)) continue;
    ASSERT_TRUE(Has(c.table));
    Space s(Ibd(c.table));
    const SpaceFlags& flags = s.space.flags();
    EXPECT_EQ(flags.zip, c.zip);
    EXPECT_EQ(flags.physicalPageSize, c.physical);
    EXPECT_EQ(flags.fullCrc32, c.fullCrc32);
    EXPECT_EQ(flags.pageCompressed, !c.zip);
    EXPECT_EQ(flags.algorithm, c.algorithm);
    // Two levels at least: node pointer pages are read too.
    EXPECT_GE(ReadIndexPageHeader(ByteView(s.Page(3))).level, 1u);
    size_t compressed = 0, zipBlobs = 0;
    for (uint32_t p = 3; p < s.space.pageCount(); ++p) {
      std::vector<uint8_t> stored = s.Stored(p);
      compressed += IsPageCompressed(ByteView(stored), flags);
      zipBlobs += ReadFilHeader(ByteView(stored)).pageType == kPageTypeZipBlob;
    }
    if (c.zip && c.externals) {
      EXPECT_GT(zipBlobs, 0u) << "no value on compressed BLOB pages";
    }
    if (!c.zip) {
      EXPECT_GT(compressed, 10u) << "hardly a page compressed";
    }
  }
}

TEST_F(CompressedServerTest, PagesThatDoNotDecompressAreReported) {
  // Cuts a page's compressed stream to half its length: the stored size
  // in 256-byte units in the page type's low byte of the full_crc32 form,
  // the length at 38 of the older form (whose pages each name the algorithm
  // that was set when they were written).
  auto cutFullCrc32 = [](std::vector<uint8_t>* page) { (*page)[25] = static_cast<uint8_t>((*page)[25] / 2 + 1); };
  auto cutOld = [](std::vector<uint8_t>* page) {
    const size_t half = (size_t{(*page)[38]} << 8 | (*page)[39]) / 2;
    (*page)[38] = static_cast<uint8_t>(half >> 8);
    (*page)[39] = static_cast<uint8_t>(half);
  };
  // Flips 8 bytes of a ROW_FORMAT=COMPRESSED page's stream (from 94).
  auto flipZip = [](std::vector<uint8_t>* page) {
    for (size_t i = 94 + 100; i < 94 + 108; ++i) (*page)[i] ^= 0x5A;
  };
  struct Case {
    const char* table;
    std::function<void(std::vector<uint8_t>*)> damage;
    const char* problem;
  } cases[] = {
      {"page_zlib", cutFullCrc32, "zlib-compressed page does not decompress"},
      {"page_zlib_crc32", cutOld, "-compressed page does not decompress"},
      {"page_zlib_crc32", [](std::vector<uint8_t>* page) { (*page)[24] = 37401 >> 8, (*page)[25] = 37401 & 0xFF; },
       "page is encrypted"},
      {"page_zlib_crc32", [](std::vector<uint8_t>* page) { (*page)[33] = 9; },
       "page compressed with unknown algorithm 9"},
      {"page_lz4", cutFullCrc32, "lz4-compressed page does not decompress"},
      {"page_snappy", cutFullCrc32, "snappy-compressed page does not decompress"},
      {"page_bzip2", cutFullCrc32, "bzip2-compressed page does not decompress"},
      {"zip2", flipZip, "compressed page does not decode"},
      {"zip8", flipZip, "compressed page does not decode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + ": " + c.problem);
    if (!Has(c.table)) continue;  // the server made it without the algorithm's provider
    Space s(Ibd(c.table));
    DamageReport whole;
    const size_t all = ReadRows(c.table, s.bytes_, &whole);
    ASSERT_TRUE(whole.empty()) << whole.Details().front();
    // A leaf in the middle of the file, stored compressed.
    std::vector<uint32_t> leaves = s.Leaves();
    ASSERT_GE(leaves.size(), 3u);
    uint32_t leaf = 0;
    for (size_t i = leaves.size() / 2; i < leaves.size() && leaf == 0; ++i)
      if (s.space.flags().zip || IsPageCompressed(ByteView(s.Stored(leaves[i])), s.space.flags())) leaf = leaves[i];
    ASSERT_NE(leaf, 0u);
    const size_t lost = ReadIndexPageHeader(ByteView(s.Page(leaf))).userRecords;
    std::vector<uint8_t> stored = s.Stored(leaf);
    c.damage(&stored);
    std::string damaged = s.bytes_;
    damaged.replace(s.space.PageOffset(leaf), stored.size(), std::string(stored.begin(), stored.end()));

    DamageReport report;
    EXPECT_EQ(ReadRows(c.table, damaged, &report), all - lost);
    ASSERT_EQ(report.events().size(), 1u) << Lines(report.Details());
    const DamageEvent& e = report.events().front();
    EXPECT_EQ(e.unit, DamageUnit::kPage);
    EXPECT_EQ(e.offset, s.space.PageOffset(leaf));
    EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.problem;
  }
}

// Flags naming an algorithm that is none: no page reads, and the reports
// say why.
TEST_F(CompressedServerTest, UnknownAlgorithmOfTheTablespace) {
  std::string ibd = Ibd("page_zlib");
  ibd[57] = static_cast<char>(ibd[57] | 0xE0);  // algorithm 7
  DamageReport report;
  EXPECT_EQ(ReadRows("page_zlib", ibd, &report), 0u);
  const std::string details = Lines(report.Details());
  EXPECT_NE(details.find("unknown algorithm 7"), std::string::npos) << details;
  EXPECT_EQ(report.Count(DamageUnit::kTable), 1u) << details;
}

}  // namespace
}  // namespace qm
