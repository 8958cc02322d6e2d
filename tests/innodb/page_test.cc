// Pages, records, the descent and the leaf walk on handmade pages: valid
// ones, and the same with one field damaged (the walk must end or pass over,
// never loop or read outside the page).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/damage.h"
#include "engine/file.h"
#include "innodb/btree.h"
#include "innodb/checksum.h"
#include "innodb/external_value.h"
#include "innodb/page_records.h"
#include "innodb/record.h"
#include "tests/innodb/page_image.h"
#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::BlobPage;
using testing_util::PageImage;
using testing_util::PutBe;

// id INT NOT NULL, DB_TRX_ID, DB_ROLL_PTR, name VARCHAR NULL (long lengths).
CompactIndexLayout TestLayout() {
  CompactIndexLayout l;
  l.fields = {{4, false, false}, {6, false, false}, {7, false, false}, {0, true, true}};
  l.coreFields = 4;
  l.keyFields = 1;
  l.firstUserField = 3;
  l.ComputeCoreNullBytes();
  return l;
}

std::string Data(uint32_t id, const std::string& name) {
  std::string d(17, '\0');
  d[0] = static_cast<char>(0x80);
  d[3] = static_cast<char>(id);
  return d + name;
}

uint16_t AddRow(PageImage* p, uint32_t id, const std::string& name, uint8_t info = 0) {
  return p->AddCompact({0x00, static_cast<uint8_t>(name.size())}, info, kStatusOrdinary, Data(id, name));
}

// A tablespace file made of pages, opened read-only.
class SpaceFile {
 public:
  explicit SpaceFile(const std::vector<std::vector<uint8_t>>& pages) {
    path_ = dir_.WriteFile("t.ibd", testing_util::Tablespace(pages));
    file_.Open(path_);
  }
  qm::Tablespace space() const { return qm::Tablespace(&file_, PageCountOf(file_)); }

 private:
  testing_util::TempDir dir_;
  std::string path_;
  File file_;
};

TEST(InnoRecord, CompactFieldsNullsAndLengths) {
  PageImage p(1, true);
  uint16_t a = AddRow(&p, 7, "abc");
  uint16_t b = p.AddCompact({0x01}, 0, kStatusOrdinary, Data(8, ""));        // name NULL
  uint16_t c = p.AddCompact({0x00, 0xC1, 0x30}, 0, kStatusOrdinary,           // 2 bytes, external
                            Data(9, std::string(0x130, 'x')));
  CompactIndexLayout layout = TestLayout();
  ByteView page(p.bytes());
  std::vector<FieldSlice> f;
  RecordHeader h;
  ASSERT_TRUE(SplitCompactRecord(page, a, layout, &f, &h));
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(page.chars(f[3].start, f[3].length), "abc");
  EXPECT_EQ(page.u32be(f[0].start), 0x80000007u);
  ASSERT_TRUE(SplitCompactRecord(page, b, layout, &f, &h));
  EXPECT_TRUE(f[3].null);
  ASSERT_TRUE(SplitCompactRecord(page, c, layout, &f, &h));
  EXPECT_EQ(f[3].length, 0x130);
  EXPECT_TRUE(f[3].external);
}

TEST(InnoRecord, NinthNullableFieldUsesTheSecondBitmapByte) {
  CompactIndexLayout l;
  for (int i = 0; i < 9; ++i) l.fields.push_back({1, true, false});
  l.coreFields = 9;
  l.ComputeCoreNullBytes();
  ASSERT_EQ(l.coreNullBytes, 2u);
  PageImage p(1, true);
  uint16_t o = p.AddCompact({0x00, 0x01}, 0, kStatusOrdinary, std::string(8, 'v'));
  std::vector<FieldSlice> f;
  RecordHeader h;
  ASSERT_TRUE(SplitCompactRecord(ByteView(p.bytes()), o, l, &f, &h));
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(f[i].null) << i;
  EXPECT_TRUE(f[8].null);
}

TEST(InnoRecord, InstantRecordHoldsFewerFields) {
  CompactIndexLayout l = TestLayout();
  l.fields.push_back({4, false, false});  // a column added later
  l.fields.push_back({4, true, false});   // and another
  l.coreFields = 4;
  l.ComputeCoreNullBytes();
  PageImage p(1, true);
  uint16_t old_record = AddRow(&p, 1, "a");
  // n_add 0: core + 1 fields; bitmap over the first 5 (one nullable).
  uint16_t newer = p.AddCompact({0x00, 0x00, 0x01}, 0, kStatusInstant, Data(2, "b") + std::string("\x80\0\0\x05", 4));
  std::vector<FieldSlice> f;
  RecordHeader h;
  ASSERT_TRUE(SplitCompactRecord(ByteView(p.bytes()), old_record, l, &f, &h));
  ASSERT_EQ(f.size(), 6u);
  EXPECT_TRUE(f[4].missing);
  EXPECT_TRUE(f[5].missing);
  ASSERT_TRUE(SplitCompactRecord(ByteView(p.bytes()), newer, l, &f, &h));
  EXPECT_FALSE(f[4].missing);
  EXPECT_EQ(ByteView(p.bytes()).u32be(f[4].start), 0x80000005u);
  EXPECT_TRUE(f[5].missing);
}

TEST(InnoRecord, MySqlRowVersionsAndFieldCounts) {
  // id, DB_TRX_ID, DB_ROLL_PTR, a VARCHAR NULL and b INT NULL from the
  // start (b dropped in version 1), c INT NULL added in version 1, d
  // VARCHAR NOT NULL added in version 2.
  CompactIndexLayout l = TestLayout();
  l.fields.push_back({4, true, false, 0, 1});
  l.fields.push_back({4, true, false, 1, 0});
  l.fields.push_back({0, false, false, 2, 0});
  l.mysqlInstant = true;
  l.coreFields = 5;
  l.ComputeCoreNullBytes();
  const std::string five("\x80\0\0\x05", 4), seven("\x80\0\0\x07", 4);
  PageImage p(1, true);
  // No flag: version 0, a = "xy", b NULL.
  uint16_t v0 = p.AddCompact({0x02, 0x02}, 0, kStatusOrdinary, Data(1, "xy"));
  // Version 1: b is gone, c = 5.
  uint16_t v1 = p.AddCompact({0x01, 0x00, 0x01}, kInfoRowVersion, kStatusOrdinary, Data(2, "q") + five);
  // Version 2: a and c NULL, d = "zzz".
  uint16_t v2 = p.AddCompact({0x02, 0x03, 0x03}, kInfoRowVersion, kStatusOrdinary, Data(3, "") + "zzz");
  // A count of 6 fields (an instant ADD of 8.0.12 to 8.0.28): a = "k",
  // b = 7, c NULL.
  uint16_t counted = p.AddCompact({0x06, 0x04, 0x01}, kInfoFieldCount, kStatusOrdinary, Data(4, "k") + seven);
  // A count beyond the index's fields, and one of two bytes.
  uint16_t tooMany = p.AddCompact({0x80, 0x09, 0x00, 0x01}, kInfoFieldCount, kStatusOrdinary, Data(5, "k"));
  uint16_t deleted = p.AddCompact({0x01, 0x00, 0x01}, kInfoRowVersion | kInfoDeleted, kStatusOrdinary,
                                  Data(6, "r") + five);
  ByteView page(p.bytes());
  std::vector<FieldSlice> f;
  RecordHeader h;
  auto text = [&](size_t i) { return std::string(page.chars(f[i].start, f[i].length)); };

  ASSERT_TRUE(SplitCompactRecord(page, v0, l, &f, &h));
  ASSERT_EQ(f.size(), 7u);
  EXPECT_EQ(text(3), "xy");
  EXPECT_TRUE(f[4].null);
  EXPECT_TRUE(f[5].missing);
  EXPECT_TRUE(f[6].missing);

  ASSERT_TRUE(SplitCompactRecord(page, v1, l, &f, &h));
  EXPECT_EQ(page.u32be(f[0].start), 0x80000002u);
  EXPECT_EQ(text(3), "q");
  EXPECT_TRUE(f[4].missing);
  EXPECT_EQ(page.u32be(f[5].start), 0x80000005u);
  EXPECT_TRUE(f[6].missing);

  ASSERT_TRUE(SplitCompactRecord(page, v2, l, &f, &h));
  EXPECT_TRUE(f[3].null);
  EXPECT_TRUE(f[4].missing);
  EXPECT_TRUE(f[5].null);
  EXPECT_EQ(text(6), "zzz");

  ASSERT_TRUE(SplitCompactRecord(page, counted, l, &f, &h));
  EXPECT_EQ(text(3), "k");
  EXPECT_EQ(page.u32be(f[4].start), 0x80000007u);
  EXPECT_TRUE(f[5].null);
  EXPECT_TRUE(f[6].missing);

  EXPECT_FALSE(SplitCompactRecord(page, tooMany, l, &f, &h));
  ASSERT_TRUE(SplitCompactRecord(page, deleted, l, &f, &h));
  EXPECT_TRUE(h.infoBits & kInfoDeleted);
  EXPECT_EQ(text(3), "r");
}

TEST(InnoRecord, RedundantOffsets) {
  PageImage p(1, false);
  uint16_t o = p.AddRedundant({"ab", "", "cdef"}, 0, {false, true, false});
  std::vector<FieldSlice> f;
  RecordHeader h;
  ByteView page(p.bytes());
  ASSERT_TRUE(SplitRedundantRecord(page, o, &f, &h));
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(page.chars(f[0].start, f[0].length), "ab");
  EXPECT_TRUE(f[1].null);  // the 0x80 flag is dropped from the offset
  EXPECT_EQ(page.chars(f[2].start, f[2].length), "cdef");
  // Decreasing end offsets: the record is damaged.
  p.bytes()[o - 6 - 2] = 1;
  EXPECT_FALSE(SplitRedundantRecord(ByteView(p.bytes()), o, &f, &h));
  // An end offset past the page.
  PageImage q(1, false);
  uint16_t r = q.AddRedundant(std::vector<std::string>(3, std::string(50, 'z')));
  PutBe(&q.bytes(), r - 6u - 6u, 0x3FFF, 2);
  EXPECT_FALSE(SplitRedundantRecord(ByteView(q.bytes()), r, &f, &h));
}

// A stored page is read over whatever the buffer held: the page's bytes,
// zeros where the file ends early, all zeros past the page count.
TEST(InnoPage, StoredPageReadsWholeOrZeroFilled) {
  std::vector<uint8_t> first(kInnoPageSize, 0x11), second(kInnoPageSize, 0x22);
  testing_util::TempDir dir;
  const std::string path = dir.WriteFile("t.ibd", testing_util::Tablespace({first, second}));
  File file;
  ASSERT_TRUE(file.Open(path));
  const qm::Tablespace space(&file, 2);
  std::vector<uint8_t> buffer(3 * kInnoPageSize, 0xEE);
  EXPECT_TRUE(space.ReadStoredPage(1, &buffer));
  EXPECT_EQ(buffer, second);
  buffer.assign(kInnoPageSize, 0xEE);
  EXPECT_FALSE(space.ReadStoredPage(2, &buffer));
  EXPECT_EQ(buffer, std::vector<uint8_t>(kInnoPageSize, 0));
  // The file cut short after it was opened: half of page 1 is left.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kInnoPageSize + kInnoPageSize / 2)), 0);
  buffer.assign(kInnoPageSize, 0xEE);
  EXPECT_TRUE(space.ReadStoredPage(1, &buffer));
  std::vector<uint8_t> half(kInnoPageSize / 2, 0x22);
  half.resize(kInnoPageSize, 0);
  EXPECT_EQ(buffer, half);
}

// The free list (records deleted and purged) from PAGE_FREE, with the
// record list's bounds: a loop or a stray link ends it.
TEST(InnoPage, FreeListStopsAtLoopsAndStrayLinks) {
  PageImage p(1, true);
  uint16_t a = AddRow(&p, 1, "a");
  uint16_t b = AddRow(&p, 2, "b");
  uint16_t c = AddRow(&p, 3, "c");
  auto setFree = [&p](uint16_t origin) { PutBe(&p.bytes(), 44, origin, 2); };
  const ByteView page(p.bytes());
  EXPECT_TRUE(ListFreeOrigins(page, InnoRecordFormat::kCompact).empty());
  // b and c leave the record list for the free list.
  p.Link(a, kCompactSupremum);
  p.Link(c, 0);
  setFree(b);
  EXPECT_EQ(ListRecordOrigins(page, InnoRecordFormat::kCompact), (std::vector<uint16_t>{a}));
  EXPECT_EQ(ListFreeOrigins(page, InnoRecordFormat::kCompact), (std::vector<uint16_t>{b, c}));
  p.Link(c, b);
  EXPECT_EQ(ListFreeOrigins(page, InnoRecordFormat::kCompact), (std::vector<uint16_t>{b, c}));
  p.Link(b, 16383);
  EXPECT_EQ(ListFreeOrigins(page, InnoRecordFormat::kCompact), (std::vector<uint16_t>{b}));
  setFree(16383);
  EXPECT_TRUE(ListFreeOrigins(page, InnoRecordFormat::kCompact).empty());
  EXPECT_TRUE(ListFreeOrigins(page, InnoRecordFormat::kNone).empty());
}

TEST(InnoPage, RecordListStopsAtLoopsAndStrayLinks) {
  PageImage p(1, true);
  uint16_t a = AddRow(&p, 1, "a");
  uint16_t b = AddRow(&p, 2, "b");
  EXPECT_EQ(ListRecordOrigins(ByteView(p.bytes()), InnoRecordFormat::kCompact), (std::vector<uint16_t>{a, b}));
  p.Link(b, a);
  EXPECT_EQ(ListRecordOrigins(ByteView(p.bytes()), InnoRecordFormat::kCompact), (std::vector<uint16_t>{a, b}));
  p.Link(a, 16383);
  EXPECT_EQ(ListRecordOrigins(ByteView(p.bytes()), InnoRecordFormat::kCompact), (std::vector<uint16_t>{a}));
  // Format detection by the infimum's place.
  EXPECT_EQ(DetectRecordFormat(ByteView(p.bytes())), InnoRecordFormat::kCompact);
  PageImage r(1, false);
  EXPECT_EQ(DetectRecordFormat(ByteView(r.bytes())), InnoRecordFormat::kRedundant);
  p.bytes()[100] = 'X';
  EXPECT_EQ(DetectRecordFormat(ByteView(p.bytes())), InnoRecordFormat::kNone);
}

// A leaf chain of pages 1 and 2 with two rows each, after one change.
struct WalkCase {
  const char* name;
  std::function<void(PageImage& p1, PageImage& p2, uint16_t r1)> damage;
  std::vector<uint32_t> ids;
};

TEST(InnoWalk, DamagedChainsEndOrPassOver) {
  const std::vector<WalkCase> cases = {
      {"valid", [](PageImage&, PageImage&, uint16_t) {}, {1, 2, 3, 4}},
      // Rows of one-letter names take 25 bytes: the second starts 25 after the first.
      {"record link loops", [](PageImage& p1, PageImage&, uint16_t r1) { p1.Link(r1 + 25, r1); }, {1, 2, 3, 4}},
      {"record link leaves the page", [](PageImage& p1, PageImage&, uint16_t r1) { p1.Link(r1, 16380); }, {1, 3, 4}},
      {"next page beyond the file", [](PageImage& p1, PageImage&, uint16_t) { p1.SetNext(50); }, {1, 2}},
      {"next page 0", [](PageImage& p1, PageImage&, uint16_t) { p1.SetNext(0); }, {1, 2}},
      {"chain returns to its first page", [](PageImage&, PageImage& p2, uint16_t) { p2.SetNext(1); }, {1, 2, 3, 4}},
      {"page of another type", [](PageImage& p1, PageImage&, uint16_t) { PutBe(&p1.bytes(), 24, 2, 2); }, {3, 4}},
      {"page not a leaf", [](PageImage& p1, PageImage&, uint16_t) { PutBe(&p1.bytes(), 64, 1, 2); }, {3, 4}},
      {"no infimum", [](PageImage& p1, PageImage&, uint16_t) { p1.bytes()[99] = 0; }, {3, 4}},
      {"length runs past the page",
       [](PageImage& p1, PageImage&, uint16_t r1) {
         p1.bytes()[r1 - 7u] = 0xBF;  // a 2-byte length of 16383
         p1.bytes()[r1 - 8u] = 0xFF;
       },
       {2, 3, 4}},
      {"delete-marked record", [](PageImage& p1, PageImage&, uint16_t r1) { p1.bytes()[r1 - 5u] = 0x20; }, {2, 3, 4}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    PageImage p0(0, true, 0, 8), p1(1, true), p2(2, true);
    uint16_t r1 = AddRow(&p1, 1, "a");
    AddRow(&p1, 2, "b");
    AddRow(&p2, 3, "c");
    AddRow(&p2, 4, "d");
    p1.SetNext(2);
    p2.SetPrevious(1);
    c.damage(p1, p2, r1);
    SpaceFile file({p0.bytes(), p1.bytes(), p2.bytes()});
    qm::Tablespace space = file.space();
    CompactIndexLayout layout = TestLayout();
    LeafWalk walk(space, &layout);
    walk.Start(1);
    LeafRecord rec;
    std::vector<uint32_t> ids;
    while (walk.Next(&rec) && ids.size() < 100) ids.push_back(rec.pageBytes.u32be(rec.fields[0].start) & 0xFF);
    EXPECT_EQ(ids, c.ids);
  }
}

TEST(InnoWalk, StartsAtARecordOrWithTheNextPage) {
  PageImage p0(0, true, 0, 8), p1(1, true), p2(2, true);
  AddRow(&p1, 1, "a");
  uint16_t second = AddRow(&p1, 2, "b");
  AddRow(&p2, 3, "c");
  p1.SetNext(2);
  SpaceFile file({p0.bytes(), p1.bytes(), p2.bytes()});
  qm::Tablespace space = file.space();
  CompactIndexLayout layout = TestLayout();
  for (auto [start, first] : std::vector<std::pair<uint16_t, uint32_t>>{{0, 1}, {second, 2}, {kCompactSupremum, 3}, {5000, 3}}) {
    LeafWalk walk(space, &layout);
    walk.Start(1, start);
    LeafRecord rec;
    ASSERT_TRUE(walk.Next(&rec)) << start;
    EXPECT_EQ(rec.pageBytes.u32be(rec.fields[0].start) & 0xFF, first) << start;
  }
}

// Page checksums in each form a server writes; a flipped bit, a torn write
// and a page never written.
TEST(InnoChecksum, FormsServersWrite) {
  EXPECT_EQ(Crc32c(ByteView(std::string_view("123456789"))), 0xE3069283u);
  std::vector<uint8_t> body(16384);
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7 + i / 251);
  auto lsn = [](std::vector<uint8_t>* p) { PutBe(p, 20, 0x01020304, 4); };
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>*)> seal;
  };
  const std::vector<Case> cases = {
      {"full_crc32",
       [&](std::vector<uint8_t>* p) {
         lsn(p);
         PutBe(p, 16376, 0x01020304, 4);
         PutBe(p, 16380, Crc32c(ByteView(*p).sub(0, 16380)), 4);
       }},
      {"crc32",
       [&](std::vector<uint8_t>* p) {
         lsn(p);
         PutBe(p, 16380, 0x01020304, 4);
         const uint32_t crc = Crc32c(ByteView(*p).sub(4, 22)) ^ Crc32c(ByteView(*p).sub(38, 16338));
         PutBe(p, 0, crc, 4);
         PutBe(p, 16376, crc, 4);
       }},
      {"innodb",
       [&](std::vector<uint8_t>* p) {
         lsn(p);
         PutBe(p, 16380, 0x01020304, 4);
         PutBe(p, 0, InnodbBodyChecksum(ByteView(*p)), 4);
         PutBe(p, 16376, InnodbHeaderChecksum(ByteView(*p)), 4);
       }},
      {"none",
       [&](std::vector<uint8_t>* p) {
         lsn(p);
         PutBe(p, 16380, 0x01020304, 4);
         PutBe(p, 0, 0xDEADBEEF, 4);
         PutBe(p, 16376, 0xDEADBEEF, 4);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> page = body;
    c.seal(&page);
    EXPECT_EQ(CheckPageChecksum(ByteView(page)), PageChecksum::kMatches);
    if (std::string(c.name) != "none") {
      std::vector<uint8_t> flipped = page;
      flipped[5000] ^= 0x10;
      EXPECT_EQ(CheckPageChecksum(ByteView(flipped)), PageChecksum::kMismatch);
    }
    std::vector<uint8_t> torn = page;
    torn[16383] ^= 1;  // the trailer's LSN bytes (or full_crc32's checksum)
    EXPECT_EQ(CheckPageChecksum(ByteView(torn)), PageChecksum::kMismatch);
  }
  std::vector<uint8_t> unwritten = body;
  for (size_t at : {0, 16, 20, 16376, 16380}) PutBe(&unwritten, at, 0, 4);
  EXPECT_EQ(CheckPageChecksum(ByteView(unwritten)), PageChecksum::kUnchecked);
  EXPECT_EQ(CheckPageChecksum(ByteView(unwritten).sub(0, 8192)), PageChecksum::kUnchecked);
}

// Records left past the heap top, as a server that empties or reorganizes a
// page without clearing it leaves them: the walk of deleted records finds
// them by their headers (and only then), the live walk never.
TEST(InnoWalk, DeletedRecordsPastTheHeapTop) {
  // A row with transaction id 9 (a purged record's bytes are zeros).
  auto addRow = [](PageImage* p, uint32_t id, const std::string& name, uint8_t info, uint8_t trx = 9) {
    std::string data = Data(id, name);
    data[9] = static_cast<char>(trx);
    return p->AddCompact({0x00, static_cast<uint8_t>(name.size())}, info, kStatusOrdinary, data);
  };
  struct Case {
    const char* name;
    // Fills the page; returns the heap top to set.
    std::function<uint16_t(PageImage&)> fill;
    std::vector<uint32_t> live, deleted;
  };
  const std::vector<Case> cases = {
      {"page emptied",
       [&](PageImage& p) {
         for (uint32_t id : {1, 2, 3}) addRow(&p, id, "abc", kInfoDeleted);
         p.Link(kCompactInfimum, kCompactSupremum);
         return kFirstUserOrigin;
       },
       {},
       {1, 2, 3}},
      {"a live record, then old ones",
       [&](PageImage& p) {
         uint16_t live = addRow(&p, 1, "abc", 0);
         addRow(&p, 2, "de", kInfoDeleted);
         addRow(&p, 3, "", 0);
         p.Link(live, kCompactSupremum);
         return static_cast<uint16_t>(live + 20);
       },
       {1},
       {2, 3}},
      {"heap top inside an old record",
       [&](PageImage& p) {
         uint16_t live = addRow(&p, 1, "abc", 0);
         uint16_t old = addRow(&p, 2, "de", kInfoDeleted);
         addRow(&p, 3, "fgh", kInfoDeleted);
         addRow(&p, 4, "", kInfoDeleted);
         p.Link(live, kCompactSupremum);
         return static_cast<uint16_t>(old + 3);
       },
       {1},
       {3, 4}},
      {"purged bytes and a header that is no leaf record's",
       [&](PageImage& p) {
         addRow(&p, 1, "abc", kInfoDeleted, 0);
         addRow(&p, 2, "abc", kInfoMinRecord);
         addRow(&p, 3, "abc", kInfoDeleted);
         p.Link(kCompactInfimum, kCompactSupremum);
         return kFirstUserOrigin;
       },
       {},
       {3}},
      {"heap top beyond the directory",
       [&](PageImage& p) {
         addRow(&p, 1, "abc", kInfoDeleted);
         p.Link(kCompactInfimum, kCompactSupremum);
         return static_cast<uint16_t>(16380);
       },
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageImage p0(0, true, 0, 8), p1(1, true);
    const uint16_t top = c.fill(p1);
    PutBe(&p1.bytes(), 38, 2, 2);  // two directory slots
    PutBe(&p1.bytes(), 40, top, 2);
    SpaceFile file({p0.bytes(), p1.bytes()});
    qm::Tablespace space = file.space();
    CompactIndexLayout layout = TestLayout();
    for (bool deleted : {false, true}) {
      LeafWalk walk(space, &layout);
      walk.DeliverDeleted(deleted);
      walk.Start(1);
      LeafRecord rec;
      std::vector<uint32_t> ids;
      while (walk.Next(&rec) && ids.size() < 100) {
        ids.push_back(rec.pageBytes.u32be(rec.fields[0].start) & 0xFF);
        EXPECT_EQ(rec.pastHeapTop, deleted);
      }
      EXPECT_EQ(ids, deleted ? c.deleted : c.live);
    }
  }
}

// Trees of index 7 for the walks past damage. Leaves hold one-letter rows;
// ids are read back from the first field.
constexpr uint64_t kTreeIndex = 7;

// A compact page of index kTreeIndex.
PageImage TreePage(uint32_t number, uint16_t level = 0) {
  PageImage p(number, true, level);
  p.SetIndexId(kTreeIndex);
  return p;
}

// Appends a node pointer (key id, child page) to a node page; returns its
// origin (the child page number lies 4 bytes after it).
uint16_t AddPointer(PageImage* node, uint32_t key, uint32_t child, bool leftmost) {
  std::string bytes("\x80\0\0\0\0\0\0\0", 8);
  bytes[3] = static_cast<char>(key);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(child >> (24 - 8 * i));
  return node->AddCompact({0x00}, leftmost ? kInfoMinRecord : 0, kStatusNodePointer, bytes);
}

struct Tree {
  std::vector<PageImage> pages;              // by page number
  std::vector<std::vector<uint16_t>> rows;   // record origins (rows, node pointers), by page number

  PageImage& operator[](uint32_t page) { return pages[page]; }
  void Zero(uint32_t page) { pages[page].bytes().assign(16384, 0); }
};

// Links the leaves in this order both ways.
void ChainLeaves(Tree* t, const std::vector<uint32_t>& leaves) {
  for (size_t i = 0; i + 1 < leaves.size(); ++i) {
    (*t)[leaves[i]].SetNext(leaves[i + 1]);
    (*t)[leaves[i + 1]].SetPrevious(leaves[i]);
  }
}

// Page 0 holds no index. Leaves get rows of the ids given.
Tree TreeOf(size_t pageCount, const std::vector<std::pair<uint32_t, std::vector<uint32_t>>>& leafRows) {
  Tree t;
  t.pages.push_back(PageImage(0, true, 0, 8));
  for (uint32_t n = 1; n < pageCount; ++n) t.pages.push_back(TreePage(n));
  t.rows.resize(pageCount);
  for (const auto& [page, ids] : leafRows)
    for (uint32_t id : ids) t.rows[page].push_back(AddRow(&t[page], id, std::string(1, static_cast<char>('a' + id % 26))));
  return t;
}

// Root page 1 (level 1) over leaves 2, 3, 4 and 5, chained in that order,
// rows 1 to 8 two by two. Page 6 is a leaf of index 9 (row 90), page 7 a
// leaf of index 7 that the root does not name (a freed page, row 70).
Tree TwoLevelTree() {
  Tree t = TreeOf(8, {{2, {1, 2}}, {3, {3, 4}}, {4, {5, 6}}, {5, {7, 8}}, {6, {90}}, {7, {70}}});
  t[1] = TreePage(1, 1);
  const uint32_t leaves[] = {2, 3, 4, 5};
  for (uint32_t i = 0; i < 4; ++i) t.rows[1].push_back(AddPointer(&t[1], 2 * i + 1, leaves[i], i == 0));
  ChainLeaves(&t, {2, 3, 4, 5});
  t[6].SetIndexId(9);
  return t;
}

// Root page 1 (level 2) over node pages 2, 3 and 4 (level 1), each over two
// leaves: 5 and 6, 7 and 8, 9 and 10, chained in that order. Each leaf holds
// one row whose id is its page number.
Tree ThreeLevelTree() {
  Tree t = TreeOf(11, {{5, {5}}, {6, {6}}, {7, {7}}, {8, {8}}, {9, {9}}, {10, {10}}});
  t[1] = TreePage(1, 2);
  for (uint32_t node = 2; node <= 4; ++node) {
    t[node] = TreePage(node, 1);
    const uint32_t left = 2 * node + 1;
    t.rows[1].push_back(AddPointer(&t[1], left, node, node == 2));
    t.rows[node].push_back(AddPointer(&t[node], left, left, node == 2));
    t.rows[node].push_back(AddPointer(&t[node], left + 1, left + 1, false));
  }
  ChainLeaves(&t, {5, 6, 7, 8, 9, 10});
  return t;
}

// One reported damage: its unit, its page, what was wrong.
struct Damage {
  DamageUnit unit;
  uint32_t page;
  std::string problem;
  bool operator==(const Damage& o) const { return unit == o.unit && page == o.page && problem == o.problem; }
};

std::ostream& operator<<(std::ostream& out, const Damage& d) {
  return out << DamageUnitName(d.unit) << " damage on page " << d.page << ": " << d.problem;
}

std::vector<Damage> DamageOf(const DamageReport& report) {
  std::vector<Damage> out;
  for (const DamageEvent& e : report.events()) {
    EXPECT_EQ(e.file, "t.ibd");
    out.push_back({e.unit, static_cast<uint32_t>(e.offset / 16384), e.problem});
  }
  return out;
}

// What a walk of a tree gave: the ids of its rows, what was reported (by
// the listing of the leaves and the walk, in that order), the leaves listed.
struct TreeWalk {
  std::vector<uint32_t> ids;
  std::vector<Damage> damage;
  std::vector<uint32_t> leaves;
  bool complete = false;
};

// Lists the leaves under root page 1, then walks from page start (0: where
// the order says) at record origin; without the order when useOrder is false.
TreeWalk WalkTree(Tree& t, bool useOrder = true, uint32_t start = 0, uint16_t origin = 0) {
  std::vector<std::vector<uint8_t>> bytes;
  for (PageImage& p : t.pages) bytes.push_back(p.bytes());
  const std::string image = testing_util::Tablespace(bytes);
  qm::Tablespace space{ByteView(image)};
  CompactIndexLayout layout = TestLayout();
  DamageReport report;
  TreeWalk out;
  LeafOrder order;
  if (useOrder) order = ListLeafPages(space, 1, &layout, &report, "t.ibd");
  out.leaves = order.pages();
  out.complete = order.complete();
  LeafWalk walk(space, &layout);
  walk.SetDamageSink(&report, "t.ibd");
  if (useOrder) walk.SetLeafOrder(&order);
  walk.Start(start != 0 ? start : order.first(), origin);
  LeafRecord rec;
  // A walk that loops would pass 100 rows.
  while (walk.Next(&rec) && out.ids.size() < 100) out.ids.push_back(rec.pageBytes.u32be(rec.fields[0].start) & 0xFF);
  out.damage = DamageOf(report);
  return out;
}

const char* const kZeroed = "not an index leaf page (type 0)";

TEST(InnoLeafOrder, ListsTheLeavesTheLevelsAboveName) {
  // Sound trees of both formats and of two and three levels.
  Tree two = TwoLevelTree();
  TreeWalk w = WalkTree(two);
  EXPECT_EQ(w.leaves, (std::vector<uint32_t>{2, 3, 4, 5}));
  EXPECT_TRUE(w.complete);
  Tree three = ThreeLevelTree();
  w = WalkTree(three);
  EXPECT_EQ(w.leaves, (std::vector<uint32_t>{5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(w.complete);
  EXPECT_TRUE(w.damage.empty());

  // Key order, not page order: the root names page 4 first.
  Tree swapped = TreeOf(5, {{2, {3}}, {3, {5}}, {4, {1}}});
  swapped[1] = TreePage(1, 1);
  AddPointer(&swapped[1], 1, 4, true);
  AddPointer(&swapped[1], 3, 2, false);
  AddPointer(&swapped[1], 5, 3, false);
  ChainLeaves(&swapped, {4, 2, 3});
  w = WalkTree(swapped);
  EXPECT_EQ(w.leaves, (std::vector<uint32_t>{4, 2, 3}));
  EXPECT_EQ(w.ids, (std::vector<uint32_t>{1, 3, 5}));

  // Redundant node pointers: the child is the last field.
  PageImage root(1, false, 1);
  root.AddRedundant({"a", std::string("\0\0\0\x03", 4)}, kInfoMinRecord);
  root.AddRedundant({"m", std::string("\0\0\0\x02", 4)});
  const std::string image = testing_util::Tablespace(
      {PageImage(0, true, 0, 8).bytes(), root.bytes(), PageImage(2, false).bytes(), PageImage(3, false).bytes()});
  qm::Tablespace space{ByteView(image)};
  LeafOrder order = ListLeafPages(space, 1, nullptr, nullptr, "t.ibd");
  EXPECT_EQ(order.pages(), (std::vector<uint32_t>{3, 2}));
  EXPECT_EQ(order.first(), 3u);
  EXPECT_EQ(order.Find(2), 1u);
  EXPECT_EQ(order.Find(1), LeafOrder::npos);
}

// Find answers the same whether the listed pages lie close together (a
// table's own file) or far apart (a small table in a large ibdata1).
TEST(InnoLeafOrder, FindsPlacesOfCloseAndSpreadPages) {
  struct Case {
    const char* name;
    std::vector<uint32_t> pages;
  };
  const Case cases[] = {
      {"close", {12, 10, 11, 15}},
      {"spread", {900000, 5, 4000000, 7}},
      {"one", {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LeafOrder order(c.pages, 1, true);
    for (size_t i = 0; i < c.pages.size(); ++i) EXPECT_EQ(order.Find(c.pages[i]), i);
    for (uint32_t absent : {0u, 1u, 4u, 6u, 13u, 14u, 16u, 899999u, 4000001u, 0xFFFFFFFFu}) {
      bool listed = std::find(c.pages.begin(), c.pages.end(), absent) != c.pages.end();
      if (!listed) {
        EXPECT_EQ(order.Find(absent), LeafOrder::npos) << absent;
      }
    }
  }
  EXPECT_EQ(LeafOrder().Find(0), LeafOrder::npos);
}

TEST(InnoLeafOrder, RootsThatAreLeavesOrDamaged) {
  struct Case {
    const char* name;
    uint32_t root;
    std::function<void(Tree&)> damage;
    std::vector<uint32_t> leaves;
    std::vector<Damage> reported;
  };
  const std::vector<Case> cases = {
      {"root is a leaf", 2, [](Tree&) {}, {2}, {}},
      {"root zeroed", 1, [](Tree& t) { t.Zero(1); }, {}, {{DamageUnit::kPage, 1, "not an index page (type 0)"}}},
      {"root at page 0", 0, [](Tree&) {}, {}, {{DamageUnit::kPage, 0, "not an index page (type 8)"}}},
      {"root beyond the file", 9, [](Tree&) {}, {}, {{DamageUnit::kPage, 9, "index root page 9 outside the file"}}},
      {"root record list loops",
       1,
       [](Tree& t) { t[1].Link(t.rows[1][1], t.rows[1][0]); },
       {},
       {{DamageUnit::kPage, 1, "record list broken after 2 records"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t = TwoLevelTree();
    c.damage(t);
    std::vector<std::vector<uint8_t>> bytes;
    for (PageImage& p : t.pages) bytes.push_back(p.bytes());
    const std::string image = testing_util::Tablespace(bytes);
    qm::Tablespace space{ByteView(image)};
    CompactIndexLayout layout = TestLayout();
    DamageReport report;
    LeafOrder order = ListLeafPages(space, c.root, &layout, &report, "t.ibd");
    EXPECT_EQ(order.pages(), c.leaves);
    EXPECT_EQ(order.complete(), c.reported.empty());
    EXPECT_EQ(DamageOf(report), c.reported);
  }
}

// The walk of the two-level tree with one change, following the leaf order.
TEST(InnoWalkPastDamage, TwoLevels) {
  struct Case {
    const char* name;
    std::function<void(Tree&)> damage;
    std::vector<uint32_t> ids;
    std::vector<Damage> reported;
  };
  const std::vector<uint32_t> all = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<Case> cases = {
      {"sound", [](Tree&) {}, all, {}},
      {"zeroed leaf in the middle", [](Tree& t) { t.Zero(3); }, {1, 2, 5, 6, 7, 8}, {{DamageUnit::kPage, 3, kZeroed}}},
      {"zeroed first leaf", [](Tree& t) { t.Zero(2); }, {3, 4, 5, 6, 7, 8}, {{DamageUnit::kPage, 2, kZeroed}}},
      {"zeroed last leaf", [](Tree& t) { t.Zero(5); }, {1, 2, 3, 4, 5, 6}, {{DamageUnit::kPage, 5, kZeroed}}},
      {"two zeroed leaves in a row",
       [](Tree& t) {
         t.Zero(3);
         t.Zero(4);
       },
       {1, 2, 7, 8},
       {{DamageUnit::kPage, 3, kZeroed}, {DamageUnit::kPage, 4, kZeroed}}},
      {"listed leaf of another index",
       [](Tree& t) { t[4].SetIndexId(9); },
       {1, 2, 3, 4, 7, 8},
       {{DamageUnit::kPage, 4, "leaf page of another index (id 9)"}}},
      {"listed page not a leaf",
       [](Tree& t) { PutBe(&t[3].bytes(), 64, 1, 2); },
       {1, 2, 5, 6, 7, 8},
       {{DamageUnit::kPage, 3, "not an index leaf page (level 1)"}}},
      {"next link cut to FIL_NULL", [](Tree& t) { t[3].SetNext(kFilNull); }, all, {}},
      {"next link 0", [](Tree& t) { t[2].SetNext(0); }, all, {}},
      {"next link beyond the file", [](Tree& t) { t[3].SetNext(50); }, all, {}},
      {"next link to the root", [](Tree& t) { t[2].SetNext(1); }, all, {}},
      {"next link back to a visited page", [](Tree& t) { t[4].SetNext(2); }, all, {}},
      {"next link skips a leaf", [](Tree& t) { t[2].SetNext(4); }, all, {}},
      {"next link to a leaf of another index", [](Tree& t) { t[3].SetNext(6); }, all, {}},
      {"next link to an unlisted leaf of the index", [](Tree& t) { t[3].SetNext(7); }, all, {}},
      {"last leaf links to page 0", [](Tree& t) { t[5].SetNext(0); }, all, {}},
      {"record link leaves the page",
       [](Tree& t) { t[3].Link(t.rows[3][0], 16380); },
       {1, 2, 3, 5, 6, 7, 8},
       {{DamageUnit::kPage, 3, "record list broken after 1 record"}}},
      {"record link loops",
       [](Tree& t) { t[4].Link(t.rows[4][1], t.rows[4][0]); },
       all,
       {{DamageUnit::kPage, 4, "record list broken after 2 records"}}},
      {"record length runs past the page",
       [](Tree& t) {
         const uint16_t r = t.rows[2][1];
         t[2].bytes()[r - 7u] = 0xBF;  // a 2-byte length of 16383
         t[2].bytes()[r - 8u] = 0xFF;
       },
       {1, 3, 4, 5, 6, 7, 8},
       {{DamageUnit::kRecord, 2, "record fields do not fit the page"}}},
      {"delete-marked record that cannot be split",
       [](Tree& t) {
         const uint16_t r = t.rows[2][1];
         t[2].bytes()[r - 5u] = kInfoDeleted;
         t[2].bytes()[r - 7u] = 0xBF;
         t[2].bytes()[r - 8u] = 0xFF;
       },
       {1, 3, 4, 5, 6, 7, 8},
       {}},
      {"node pointer status on a leaf",
       [](Tree& t) { t[5].bytes()[t.rows[5][0] - 3u] |= kStatusNodePointer; },
       {1, 2, 3, 4, 5, 6, 8},
       {{DamageUnit::kRecord, 5, "record of status 1 on a leaf page"}}},
      {"zeroed leaf and a cut link before it",
       [](Tree& t) {
         t[2].SetNext(kFilNull);
         t.Zero(3);
       },
       {1, 2, 5, 6, 7, 8},
       {{DamageUnit::kPage, 3, kZeroed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t = TwoLevelTree();
    c.damage(t);
    TreeWalk w = WalkTree(t);
    EXPECT_EQ(w.ids, c.ids);
    EXPECT_EQ(w.damage, c.reported);
  }
}

// The walk of the three-level tree with one change: the order misses the
// leaves below a damaged node page, and the leaf chain carries the walk
// through them.
TEST(InnoWalkPastDamage, ThreeLevels) {
  struct Case {
    const char* name;
    std::function<void(Tree&)> damage;
    std::vector<uint32_t> leaves;
    std::vector<uint32_t> ids;
    std::vector<Damage> reported;
  };
  const std::vector<uint32_t> all = {5, 6, 7, 8, 9, 10};
  const std::vector<Case> cases = {
      {"sound", [](Tree&) {}, all, all, {}},
      {"middle node page zeroed",
       [](Tree& t) { t.Zero(3); },
       {5, 6, 9, 10},
       all,
       {{DamageUnit::kPage, 3, "not an index page (type 0)"}}},
      {"first node page zeroed: the walk starts where the leaf links lead back to",
       [](Tree& t) { t.Zero(2); },
       {7, 8, 9, 10},
       all,
       {{DamageUnit::kPage, 2, "not an index page (type 0)"}}},
      {"node page of another index",
       [](Tree& t) { t[3].SetIndexId(8); },
       {5, 6, 9, 10},
       all,
       {{DamageUnit::kPage, 3, "page of another index (id 8)"}}},
      {"node page on its parent's level",
       [](Tree& t) { PutBe(&t[3].bytes(), 64, 2, 2); },
       {5, 6, 9, 10},
       all,
       {{DamageUnit::kPage, 3, "level 2 not below its parent's 2"}}},
      {"node page record list cut",
       [](Tree& t) { t[3].Link(t.rows[3][0], 0); },
       {5, 6, 9, 10},
       all,
       {{DamageUnit::kPage, 3, "record list broken after 1 record"}}},
      {"node pointer beyond the file",
       [](Tree& t) { PutBe(&t[4].bytes(), t.rows[4][1] + 4u, 99, 4); },
       {5, 6, 7, 8, 9},
       all,
       {{DamageUnit::kPage, 4, "node pointer to page 99 outside the file"}}},
      {"node pointer to a page named before",
       [](Tree& t) { PutBe(&t[4].bytes(), t.rows[4][1] + 4u, 8, 4); },
       {5, 6, 7, 8, 9},
       all,
       {{DamageUnit::kPage, 4, "node pointer to page 8 named before"}}},
      {"node page zeroed and a leaf below it zeroed",
       [](Tree& t) {
         t.Zero(3);
         t.Zero(8);
       },
       {5, 6, 9, 10},
       {5, 6, 7, 9, 10},
       {{DamageUnit::kPage, 3, "not an index page (type 0)"}}},
      // The link of a page passed over is not taken, even where it leads to
      // an unlisted leaf.
      {"last node page zeroed and a listed leaf of another index linking past it",
       [](Tree& t) {
         t.Zero(4);
         t[6].SetIndexId(9);
         t[6].SetNext(9);
       },
       {5, 6, 7, 8},
       {5, 7, 8, 9, 10},
       {{DamageUnit::kPage, 4, "not an index page (type 0)"},
        {DamageUnit::kPage, 6, "leaf page of another index (id 9)"}}},
      {"node page zeroed and the leaf chain cut below it",
       [](Tree& t) {
         t.Zero(3);
         t[7].SetNext(kFilNull);
       },
       {5, 6, 9, 10},
       {5, 6, 7, 9, 10},
       {{DamageUnit::kPage, 3, "not an index page (type 0)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t = ThreeLevelTree();
    c.damage(t);
    TreeWalk w = WalkTree(t);
    EXPECT_EQ(w.leaves, c.leaves);
    EXPECT_EQ(w.ids, c.ids);
    EXPECT_EQ(w.damage, c.reported);
  }
}

// Without a leaf order the walk ends where the chain breaks, and says so
// when a link of a readable leaf is what broke.
TEST(InnoWalkPastDamage, WithoutAnOrderTheChainEnds) {
  struct Case {
    const char* name;
    std::function<void(Tree&)> damage;
    std::vector<uint32_t> ids;
    std::vector<Damage> reported;
  };
  const std::vector<Case> cases = {
      {"sound", [](Tree&) {}, {1, 2, 3, 4, 5, 6, 7, 8}, {}},
      {"next link beyond the file",
       [](Tree& t) { t[3].SetNext(50); },
       {1, 2, 3, 4},
       {{DamageUnit::kChain, 3, "leaf chain ends at a broken next link (page 50)"}}},
      {"next link to a leaf of another index",
       [](Tree& t) { t[3].SetNext(6); },
       {1, 2, 3, 4},
       {{DamageUnit::kChain, 3, "leaf chain ends at a broken next link (page 6)"}}},
      {"zeroed leaf", [](Tree& t) { t.Zero(3); }, {1, 2}, {{DamageUnit::kPage, 3, kZeroed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t = TwoLevelTree();
    c.damage(t);
    TreeWalk w = WalkTree(t, false, 2);
    EXPECT_EQ(w.ids, c.ids);
    EXPECT_EQ(w.damage, c.reported);
  }
}

// Batches start at a bookmark (page, record origin); with a leaf order the
// page after a damaged or finished start page is the one listed after it.
TEST(InnoWalkPastDamage, BookmarksFollowTheOrder) {
  struct Case {
    const char* name;
    bool threeLevels;
    std::function<void(Tree&)> damage;
    uint32_t page;
    std::function<uint16_t(const Tree&)> origin;
    std::vector<uint32_t> ids;
  };
  auto none = [](Tree&) {};
  auto first = [](const Tree&) -> uint16_t { return 0; };
  const std::vector<Case> cases = {
      {"second record of a page", false, none, 3, [](const Tree& t) { return t.rows[3][1]; }, {4, 5, 6, 7, 8}},
      {"the supremum: the next page", false, none, 3, [](const Tree&) { return kCompactSupremum; }, {5, 6, 7, 8}},
      {"no record of the page", false, none, 3, [](const Tree&) -> uint16_t { return 5000; }, {5, 6, 7, 8}},
      {"zeroed page", false, [](Tree& t) { t.Zero(3); }, 3, [](const Tree&) -> uint16_t { return 200; }, {5, 6, 7, 8}},
      {"next link of the start page cut", false, [](Tree& t) { t[3].SetNext(0); }, 3, first, {3, 4, 5, 6, 7, 8}},
      // Page 7 lies below the damaged node page 3; its previous link tells
      // where it stands in the order when its next link is cut.
      {"unlisted page with its next link cut",
       true,
       [](Tree& t) {
         t.Zero(3);
         t[7].SetNext(kFilNull);
       },
       7,
       first,
       {7, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t = c.threeLevels ? ThreeLevelTree() : TwoLevelTree();
    c.damage(t);
    TreeWalk w = WalkTree(t, true, c.page, c.origin(t));
    EXPECT_EQ(w.ids, c.ids);
  }
}

// Node page 1 (level 1) over leaf page 2, with one change.
TEST(InnoDescent, EveryLevelLeadsLower) {
  struct Case {
    const char* name;
    uint32_t child;
    uint16_t childLevel;
    uint16_t rootType;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"valid", 2, 0, 17855, 2},
      {"instant root", 2, 0, 18, 2},
      {"child is the node itself", 1, 0, 17855, 0},
      {"child beyond the file", 9, 0, 17855, 0},
      {"child page 0", 0, 0, 17855, 0},
      {"child on the same level", 2, 1, 17855, 0},
      {"root of another type", 2, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageImage p0(0, true, 0, 8), node(1, true, 1, c.rootType), leaf(2, true, c.childLevel);
    std::string key("\x80\0\0\x01", 4);
    std::string child(4, '\0');
    for (int i = 0; i < 4; ++i) child[i] = static_cast<char>(c.child >> (24 - 8 * i));
    node.AddCompact({0x00}, kInfoMinRecord, kStatusNodePointer, key + child);
    AddRow(&leaf, 1, "x");
    SpaceFile file({p0.bytes(), node.bytes(), leaf.bytes()});
    CompactIndexLayout layout = TestLayout();
    EXPECT_EQ(FindLeftmostLeaf(file.space(), 1, &layout), c.expected);
  }
  // A redundant node pointer whose last field is not 4 bytes names no child.
  PageImage r(1, false, 1);
  uint16_t o = r.AddRedundant({"key", std::string("\0\0\0\x02\x00", 5)});
  EXPECT_EQ(ReadNodePointerChild(ByteView(r.bytes()), o, InnoRecordFormat::kRedundant, nullptr), 0u);
}

TEST(InnoExternal, ChainsAreBoundedAndStreamed) {
  struct Case {
    const char* name;
    uint32_t secondNext;    // link of page 2
    uint32_t firstPart;     // part length on page 1
    uint64_t total;         // length in the reference
    std::string expected;
  };
  const std::string a(100, 'a'), b(50, 'b');
  const std::vector<Case> cases = {
      {"two pages", 0xFFFFFFFF, 100, 150, a + b},
      {"chain loops back", 1, 100, 1000, a + b},
      {"next page 0", 0, 100, 1000, a + b},
      {"length ends the copy", 0xFFFFFFFF, 100, 120, a + b.substr(0, 20)},
      {"part longer than its page", 0xFFFFFFFF, 0x7FFFFFFF, 100000, a + std::string(16384 - 8 - 8 - 200 - 100, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> p1 = BlobPage(1, 200, c.firstPart, 2, a);
    std::vector<uint8_t> p2 = BlobPage(2, 38, 50, c.secondNext, b);
    SpaceFile file({PageImage(0, true, 0, 8).bytes(), p1, p2});
    ExternalReference ref;
    ref.page = 1;
    ref.offset = 200;
    ref.length = c.total;
    std::string got;
    size_t calls = 0;
    ReadExternalValue(file.space(), ref, [&](ByteView part) {
      ++calls;
      got.append(part.chars());
      return true;
    });
    if (std::string(c.name) == "part longer than its page") {
      EXPECT_EQ(got.size(), 16384u - 8 - 200 - 8 + 50) << "cut at the page end, then page 2";
    } else {
      EXPECT_EQ(got, c.expected);
    }
    EXPECT_LE(calls, 2u);
  }
  // The reference sits in the last 20 bytes of the field.
  std::vector<uint8_t> field(30, 0);
  PutBe(&field, 10 + 4, 77, 4);
  PutBe(&field, 10 + 8, 38, 4);
  PutBe(&field, 10 + 16, 5000, 4);
  ExternalReference r = ReadExternalReference(ByteView(field));
  EXPECT_EQ(r.page, 77u);
  EXPECT_EQ(r.offset, 38u);
  EXPECT_EQ(r.length, 5000u);
}

}  // namespace
}  // namespace qm
