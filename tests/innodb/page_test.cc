// Pages, records, the descent and the leaf walk on handmade pages: valid
// ones, and the same with one field damaged (the walk must end or pass over,
// never loop or read outside the page).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/file.h"
#include "innodb/btree.h"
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
