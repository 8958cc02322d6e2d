// Damaged copies of server-written tables: `rows --all` gives every row of
// the pages that can still be read, names the table and what was passed over
// on standard error, and ends with exit status 3. Each case changes a few
// bytes of a copy of one table of the server fixture (QM_SERVER_FIXTURE).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "engine/byte_view.h"
#include "innodb/page.h"
#include "tests/test_util.h"

namespace qm {
namespace {

struct Result {
  int status;
  std::string out, err;
};

Result Rows(const std::string& data, const std::string& table) {
  std::ostringstream out, err;
  int status = RunCli({"rows", data, "db", table, "--all", "--exact"}, out, err);
  return {status, out.str(), err.str()};
}

size_t LineCount(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// A tablespace image and the pages of its clustered index by level.
struct Ibd {
  std::string bytes;
  size_t PageCount() const { return bytes.size() / kInnoPageSize; }
  ByteView Page(size_t p) const {
    return ByteView(reinterpret_cast<const uint8_t*>(bytes.data()) + p * kInnoPageSize, kInnoPageSize);
  }
  // Index pages of the clustered index (the root's index) at level, in
  // file order.
  std::vector<uint32_t> PagesAt(uint16_t level) const {
    uint64_t index = ReadIndexPageHeader(Page(3)).indexId;
    std::vector<uint32_t> pages;
    for (size_t p = 3; p < PageCount(); ++p) {
      ByteView page = Page(p);
      if (!IsIndexPageType(ReadFilHeader(page).pageType)) continue;
      IndexPageHeader h = ReadIndexPageHeader(page);
      if (h.indexId == index && h.level == level) pages.push_back(static_cast<uint32_t>(p));
    }
    return pages;
  }
  uint16_t UserRecords(uint32_t p) const { return ReadIndexPageHeader(Page(p)).userRecords; }
  void Put16(size_t at, uint16_t v) {
    bytes[at] = static_cast<char>(v >> 8);
    bytes[at + 1] = static_cast<char>(v & 0xFF);
  }
  void Put32(size_t at, uint32_t v) {
    Put16(at, static_cast<uint16_t>(v >> 16));
    Put16(at + 2, static_cast<uint16_t>(v & 0xFFFF));
  }
};

class DamageCliTest : public ::testing::Test {
 public:
  void SetUp() override {
    const char* fixture = std::getenv("QM_SERVER_FIXTURE");
    if (!fixture) GTEST_SKIP() << "QM_SERVER_FIXTURE is not set";
    source = std::string(fixture) + "/data/";
    data = dir.MakeFolder("data");
    dir.MakeFolder("data/db");
  }
  // Copies the table's files from database db of the fixture.
  void Copy(const std::string& db, const std::string& table) {
    for (const auto& e : std::filesystem::directory_iterator(source + db)) {
      std::string name = e.path().filename().string();
      if (name.rfind(table + ".", 0) == 0)
        std::filesystem::copy_file(e.path(), data + "/db/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
  }
  std::string Path(const std::string& file) const { return data + "/db/" + file; }
  Ibd ReadIbd(const std::string& table) const { return Ibd{testing_util::ReadWholeFile(Path(table + ".ibd"))}; }
  void WriteIbd(const std::string& table, const Ibd& ibd) const {
    dir.WriteFile("data/db/" + table + ".ibd", ibd.bytes);
  }

  testing_util::TempDir dir;
  std::string source, data;
};

TEST_F(DamageCliTest, InnoDbWalkGoesOnPastDamagedPages) {
  struct Case {
    const char* name;
    const char* table;
    // Damages the image; returns how many rows are lost.
    std::function<size_t(Ibd&)> damage;
    const char* reported;  // a text of the summary line
  } cases[] = {
      {"a zeroed leaf page", "many_rows",
       [](Ibd& ibd) {
         std::vector<uint32_t> leaves = ibd.PagesAt(0);
         uint32_t p = leaves[leaves.size() / 2];
         size_t lost = ibd.UserRecords(p);
         std::fill(ibd.bytes.begin() + static_cast<long>(p * kInnoPageSize),
                   ibd.bytes.begin() + static_cast<long>((p + 1) * kInnoPageSize), '\0');
         return lost;
       },
       "1 damaged page skipped"},
      {"a next-page link cut", "many_rows",
       [](Ibd& ibd) {
         std::vector<uint32_t> leaves = ibd.PagesAt(0);
         ibd.Put32(leaves[leaves.size() / 3] * kInnoPageSize + 12, kFilNull);
         return size_t{0};
       },
       ""},
      {"a record link cut", "many_rows",
       [](Ibd& ibd) {
         std::vector<uint32_t> leaves = ibd.PagesAt(0);
         uint32_t p = leaves[leaves.size() / 4];
         size_t base = p * kInnoPageSize;
         // The first record after the infimum; its next link leaves the page.
         uint16_t first = static_cast<uint16_t>(kCompactInfimum + ibd.Page(p).u16be(kCompactInfimum - 2));
         ibd.Put16(base + first - 2, 0x7000);
         return size_t{ibd.UserRecords(p) - 1u};
       },
       "1 damaged page skipped"},
      {"a zeroed page of the middle level", "deep_tree",
       [](Ibd& ibd) {
         std::vector<uint32_t> middle = ibd.PagesAt(1);
         EXPECT_GE(middle.size(), 2u) << "deep_tree should have three levels";
         uint32_t p = middle[middle.size() / 2];
         std::fill(ibd.bytes.begin() + static_cast<long>(p * kInnoPageSize),
                   ibd.bytes.begin() + static_cast<long>((p + 1) * kInnoPageSize), '\0');
         // Its leaves are still linked from their neighbours.
         return size_t{0};
       },
       "1 damaged page skipped"},
      // A bit changed after the server wrote the page (in its free space:
      // no value changes): every row is read, the page is named.
      {"a bit flipped in a leaf page", "many_rows",
       [](Ibd& ibd) {
         std::vector<uint32_t> leaves = ibd.PagesAt(0);
         uint32_t p = leaves[leaves.size() / 2];
         ibd.bytes[p * kInnoPageSize + ReadIndexPageHeader(ibd.Page(p)).heapTop + 10] ^= 0x08;
         return size_t{0};
       },
       "a page whose checksum does not match its bytes was read"},
      // No walk down from the root: every leaf page of the index is read.
      {"a zeroed clustered index root", "seq",
       [](Ibd& ibd) {
         std::fill(ibd.bytes.begin() + 3 * kInnoPageSize, ibd.bytes.begin() + 4 * kInnoPageSize, '\0');
         return size_t{0};
       },
       "leads to no leaf page: the rows were read from every leaf page of index"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Copy("innodb_rows", c.table);
    Result whole = Rows(data, c.table);
    ASSERT_EQ(whole.status, kExitOk) << whole.err;
    Ibd ibd = ReadIbd(c.table);
    size_t lost = c.damage(ibd);
    WriteIbd(c.table, ibd);
    Result damaged = Rows(data, c.table);
    EXPECT_EQ(LineCount(damaged.out), LineCount(whole.out) - lost);
    if (std::string(c.reported).empty() && damaged.status == kExitOk) continue;
    EXPECT_EQ(damaged.status, kExitDamaged) << damaged.err;
    EXPECT_NE(damaged.err.find(std::string(c.table) + ": "), std::string::npos) << damaged.err;
    EXPECT_NE(damaged.err.find(c.reported), std::string::npos) << damaged.err;
  }
}

// Slots of a fixed-length MyISAM table that read as deleted but are not on
// the chain of deleted records the cleanly closed index file starts: wiped
// to zeros, or the mark of a live record cleared. Each is reported, never
// passed over.
TEST_F(DamageCliTest, MyisamSlotsMarkedDeletedByDamageAreReported) {
  struct Case {
    const char* name;
    const char* table;
    size_t slots, rows;   // in the file; live
    size_t first, count;  // slots changed
    bool zeroed;          // the whole slot, else its first byte
  } cases[] = {
      {"three slots zeroed", "rows_1000", 1000, 1000, 100, 3, true},
      {"a live record's mark cleared", "rows_1000", 1000, 1000, 500, 1, false},
      // Slots 0 and 3 hold deleted records (ids 1 and 4); slot 1 holds id 2.
      {"beside deleted records", "fixed_deleted", 6, 4, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Copy("myisam_rows", c.table);
    const std::string file = std::string(c.table) + ".MYD";
    std::string myd = testing_util::ReadWholeFile(Path(file));
    ASSERT_EQ(myd.size() % c.slots, 0u);
    const size_t slot = myd.size() / c.slots;
    ASSERT_EQ(LineCount(Rows(data, c.table).out), 1 + c.rows) << "the copy as the server left it";
    for (size_t i = c.first; i < c.first + c.count; ++i)
      std::fill(myd.begin() + static_cast<long>(i * slot),
                myd.begin() + static_cast<long>(i * slot + (c.zeroed ? slot : 1)), '\0');
    dir.WriteFile("data/db/" + file, myd);
    Result r = Rows(data, c.table);
    EXPECT_EQ(r.status, kExitDamaged) << r.err;
    EXPECT_EQ(LineCount(r.out), 1 + c.rows - c.count);
    EXPECT_NE(r.err.find(std::to_string(c.count) + " damaged record"), std::string::npos) << r.err;
  }
}

TEST_F(DamageCliTest, TablesThatCannotBeReadSaySo) {
  struct Case {
    const char* name;
    const char* db;
    const char* table;
    std::function<void(DamageCliTest&)> damage;
    const char* reported;
  } cases[] = {
      {"a compressed MyISAM table", "myisam_rows", "rows_2500",
       [](DamageCliTest& t) {
         // The record format of the .MYI header's options (byte 5, big-endian
         // u16 at 4): packed by the compression tool.
         std::string myi = testing_util::ReadWholeFile(t.Path("rows_2500.MYI"));
         myi[5] = static_cast<char>(myi[5] | 0x04);
         t.dir.WriteFile("data/db/rows_2500.MYI", myi);
       },
       "compressed MyISAM table"},
      {"a MyISAM table without its .MYD", "myisam_rows", "rows_1000",
       [](DamageCliTest& t) { std::filesystem::remove(t.Path("rows_1000.MYD")); },
       "data file (.MYD) cannot be opened"},
      {"an InnoDB table without a tablespace", "innodb_rows", "rows_2500",
       [](DamageCliTest& t) { std::filesystem::remove(t.Path("rows_2500.ibd")); },
       "no tablespace holds the table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Copy(c.db, c.table);
    c.damage(*this);
    Result r = Rows(data, c.table);
    EXPECT_EQ(r.status, kExitDamaged) << r.err;
    EXPECT_EQ(LineCount(r.out), 1u) << "only the heading";
    EXPECT_NE(r.err.find(std::string(c.table) + ": not read: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reported), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace qm
