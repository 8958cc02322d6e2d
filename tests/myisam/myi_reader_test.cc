// The .MYI header reader on hand-made images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "myisam/myi_format.h"
#include "myisam/myisam_rows.h"
#include "tests/test_util.h"

namespace qm {
namespace {

// Writes the low width bytes of v big-endian at offset at, growing the string with zero bytes
// first if it is too short; for example v 0x0102 with width 2 gives bytes 01 02, and bits above
// width bytes are dropped.
void PutBe(std::string* s, size_t at, uint64_t v, size_t width) {
  if (s->size() < at + width) s->resize(at + width, '\0');
  for (size_t i = 0; i < width; ++i) (*s)[at + i] = static_cast<char>(v >> (8 * (width - 1 - i)));
}

// A header, base information at 24, keys, uniques and field definitions.
std::string MyiBytes(uint16_t options, const std::vector<uint8_t>& keySegments,
                     const std::vector<uint16_t>& uniqueSegments, const std::vector<MyiFieldDef>& fields) {
  std::string s(kMyiHeaderSize, '\0');
  PutBe(&s, 4, options, 2);
  // Setting the base position to the header size places the base information directly after the
  // header; the DamagedImages test overwrites these two bytes to move it.
  PutBe(&s, 12, kMyiHeaderSize, 2);
  PutBe(&s, 19, uniqueSegments.size(), 1);
  size_t base = kMyiHeaderSize;
  s.resize(base + kMyiBaseInfoSize, '\0');
  PutBe(&s, base + 48, 77, 4);  // packed record length
  PutBe(&s, base + 52, 9, 4);   // minimum packed length
  PutBe(&s, base + 64, fields.size(), 4);
  PutBe(&s, base + 74, keySegments.size(), 1);
  PutBe(&s, base + 76, 2, 2);  // flag bytes
  // Each key definition carries its segment count in its first byte and fills the rest with 0x5A,
  // so a reader must skip kMyiKeyDefSize plus n segments to reach the next one.
  for (uint8_t n : keySegments) {
    std::string key(kMyiKeyDefSize + n * kMyiKeySegmentSize, '\x5A');
    key[0] = static_cast<char>(n);
    s += key;
  }
  // A unique definition stores its segment count in two bytes rather than one.
  for (uint16_t n : uniqueSegments) {
    std::string unique(kMyiUniqueDefSize + n * kMyiKeySegmentSize, '\x5A');
    PutBe(&unique, 0, n, 2);
    s += unique;
  }
  // Each field definition takes seven bytes (type 2, length 2, null bit 1, null position 2),
  // appended at the current end; a type of -1 is written as 0xFFFF.
  for (const MyiFieldDef& f : fields) {
    size_t at = s.size();
    PutBe(&s, at, static_cast<uint16_t>(f.type), 2);
    PutBe(&s, at + 2, f.length, 2);
    PutBe(&s, at + 4, f.nullBit, 1);
    PutBe(&s, at + 5, f.nullPosition, 2);
  }
  return s;
}

TEST(MyiReaderTest, RecordFormatFromCreateOptions) {
  struct Case {
    uint16_t options;
    RecordFormat format;
  } cases[] = {{0x0005, RecordFormat::Compressed},
               {0x0004, RecordFormat::Compressed},
               {0x0001, RecordFormat::Dynamic},
               {0x0000, RecordFormat::Fixed},
               {0x0002, RecordFormat::Fixed}};
  for (const Case& c : cases) {
    MyiImage myi;
    // Empty key, unique and field lists still make an image that parses.
    ASSERT_TRUE(ParseMyi(ByteView(MyiBytes(c.options, {}, {}, {})), &myi));
    EXPECT_EQ(myi.format, c.format) << c.options;
  }
}

TEST(MyiReaderTest, FieldsFollowKeysAndUniques) {
  std::vector<MyiFieldDef> fields = {
      {0, 2, 0, 0}, {3, 4, 2, 0}, {8, 21, 4, 0}, {4, 10, 8, 0}, {-1, 7, 1, 1}};
  // Two three-segment keys and one one-segment unique sit between the base information and the
  // fields, so the fields are found only if both kinds of definition are skipped by their sizes.
  std::string image = MyiBytes(0x0001, {3, 3}, {1}, fields);
  MyiImage myi;
  ASSERT_TRUE(ParseMyi(ByteView(image), &myi));
  EXPECT_EQ(myi.base.packedRecordLength, 77u);
  EXPECT_EQ(myi.base.minPackLength, 9u);
  // Checks the pack-bits count, which MyiBytes writes at base offset 76.
  EXPECT_EQ(myi.base.packBits, 2u);
  EXPECT_EQ(myi.base.keys, 2u);
  ASSERT_EQ(myi.fields.size(), 5u);
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(myi.fields[i].type, fields[i].type);
    EXPECT_EQ(myi.fields[i].length, fields[i].length);
    EXPECT_EQ(myi.fields[i].nullBit, fields[i].nullBit);
    EXPECT_EQ(myi.fields[i].nullPosition, fields[i].nullPosition);
  }
  EXPECT_EQ(myi.fields[4].type, -1);  // 0xFFFF kept as -1
  // The definitions start after 2 * (12 + 3 * 18) + (4 + 18) bytes.
  EXPECT_EQ(image.size(), kMyiHeaderSize + kMyiBaseInfoSize + 2 * (12 + 3 * 18) + (4 + 18) + 5 * 7);
}

TEST(MyiReaderTest, DamagedImages) {
  // One key of one segment followed by three seven-byte field definitions.
  std::string full = MyiBytes(0x0001, {1}, {}, {{0, 1, 0, 0}, {0, 4, 0, 0}, {0, 4, 0, 0}});
  struct Case {
    const char* what;
    std::string image;
    bool ok;
    bool baseSet;
    size_t fields;
  } cases[] = {
      {"header only", full.substr(0, 24), false, false, 0},
      {"empty", "", false, false, 0},
      {"base position past the end", [] {
         std::string s = MyiBytes(0x0001, {}, {}, {});
         // Points the base information far past the end: parsing still succeeds, but the base is
         // not marked as set.
         PutBe(&s, 12, 0xFFFF, 2);
         return s;
       }(), true, false, 0},
      {"cut in the second field", full.substr(0, full.size() - 9), true, true, 2},
      {"cut in the base information", full.substr(0, 60), true, true, 0},
      {"whole", full, true, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh image for each case keeps one case's fields out of the next.
    MyiImage myi;
    EXPECT_EQ(ParseMyi(ByteView(c.image), &myi), c.ok);
    EXPECT_EQ(myi.baseSet, c.baseSet);
    EXPECT_EQ(myi.fields.size(), c.fields);
  }
}

// A file read replaces the image (read twice, its fields are there once); a
// file that cannot be read, or holds no more than its header, leaves the
// image of the last file read as it was.
TEST(MyiReaderTest, ReadMyiFileLeavesTheImageAloneOnFailure) {
  testing_util::TempDir dir;
  std::string dynamic = dir.WriteFile("d.MYI", MyiBytes(0x0001, {}, {}, {{0, 1, 0, 0}, {0, 4, 0, 0}}));
  // Twenty-four bytes of 0x01, so the file holds only a header.
  std::string tiny = dir.WriteFile("t.MYI", std::string(24, '\x01'));
  MyiImage myi;
  EXPECT_TRUE(ReadMyiFile(dynamic, &myi));
  EXPECT_TRUE(ReadMyiFile(dynamic, &myi));
  EXPECT_EQ(myi.format, RecordFormat::Dynamic);
  EXPECT_TRUE(myi.formatSet);
  EXPECT_TRUE(myi.baseSet);
  EXPECT_EQ(myi.fields.size(), 2u);
  for (const std::string& path : {tiny, dir.Path("missing.MYI")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(ReadMyiFile(path, &myi));
    EXPECT_EQ(myi.format, RecordFormat::Dynamic);
    // The 77 written by MyiBytes is still there after a failed read.
    EXPECT_EQ(myi.base.packedRecordLength, 77u);
    EXPECT_EQ(myi.fields.size(), 2u);
  }
}

}  // namespace
}  // namespace qm
