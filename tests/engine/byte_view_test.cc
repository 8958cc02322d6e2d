/*
 * Checks ByteView, a bounded read-only window over bytes that may carry the file offset of its
 * first byte. Reads of 1 to 8 bytes in either byte order must match a byte-by-byte sum. Reads that
 * reach outside the window, including offsets near SIZE_MAX where offset plus width would wrap,
 * give 0. Sub-views are clamped to their parent and add their start to its file offset.
 */
#include "engine/byte_view.h"

#include <gtest/gtest.h>

#include <limits>

namespace qm {
namespace {

// Nine distinct bytes, so each result shows exactly which places were read.
const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};

TEST(ByteView, ReadsBothByteOrders) {
  ByteView v(kBytes, sizeof kBytes);
  EXPECT_EQ(v.u8(0), 0x01);
  EXPECT_EQ(v.u16le(0), 0x0201);
  EXPECT_EQ(v.u16be(0), 0x0102);
  // Bytes at 1..3 are 02 03 04, so little-endian gives 0x040302.
  EXPECT_EQ(v.u24le(1), 0x040302u);
  EXPECT_EQ(v.u24be(1), 0x020304u);
  EXPECT_EQ(v.u32le(0), 0x04030201u);
  EXPECT_EQ(v.u32be(0), 0x01020304u);
  EXPECT_EQ(v.u48be(0), 0x010203040506ull);
  EXPECT_EQ(v.u64le(1), 0x0908070605040302ull);
  EXPECT_EQ(v.u64be(1), 0x0203040506070809ull);
  EXPECT_EQ(v.uint_le(0, 5), 0x0504030201ull);
  EXPECT_EQ(v.uint_be(0, 5), 0x0102030405ull);
}

// Every width at every place, high bits set, against a byte-by-byte sum.
TEST(ByteView, EveryWidthReadsAsItsBytes) {
  // High bits alternate across the bytes, so any sign extension or lost bit shows up in the
  // comparison.
  const uint8_t bytes[] = {0x81, 0xF2, 0x83, 0xE4, 0x85, 0xD6, 0x87, 0xC8, 0x89, 0xBA};
  ByteView v(bytes, sizeof bytes);
  for (size_t width = 1; width <= 8; ++width) {
    for (size_t at = 0; at + width <= sizeof bytes; ++at) {
      uint64_t le = 0, be = 0;
      for (size_t i = 0; i < width; ++i) {
        le |= uint64_t{bytes[at + i]} << (8 * i);
        be = (be << 8) | bytes[at + i];
      }
      EXPECT_EQ(v.uint_le(at, width), le) << width << " at " << at;
      EXPECT_EQ(v.uint_be(at, width), be) << width << " at " << at;
    }
  }
}

// Every case either runs past the nine bytes, wraps around when offset and width are added, or has
// width 0 or above 8. None of them may read a byte.
TEST(ByteView, ReadsOutsideTheViewGiveZero) {
  ByteView v(kBytes, sizeof kBytes);
  struct Case {
    size_t offset;
    size_t width;
  } cases[] = {{8, 2}, {9, 1}, {6, 4}, {2, 8}, {std::numeric_limits<size_t>::max(), 4},
               {std::numeric_limits<size_t>::max() - 1, 2}, {0, 0}, {0, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << " width " << c.width);
    EXPECT_EQ(v.uint_le(c.offset, c.width), 0u);
    EXPECT_EQ(v.uint_be(c.offset, c.width), 0u);
    if (c.width <= 8) {
      // For width 0 the expression is false whatever has() returns, so has() is only checked for
      // widths 1 to 8.
      EXPECT_FALSE(c.width && v.has(c.offset, c.width));
    }
  }
  EXPECT_EQ(v.u8(9), 0);
}

TEST(ByteView, SubViewsAreClampedAndKeepFileOffsets) {
  // The third argument is the file offset of byte 0, so sub(2, 3) must report 1002.
  ByteView v(kBytes, sizeof kBytes, 1000);
  ByteView s = v.sub(2, 3);
  EXPECT_EQ(s.size(), 3u);
  EXPECT_EQ(s.file_offset(), 1002u);
  EXPECT_EQ(s.u8(0), 0x03);
  EXPECT_EQ(s.u8(3), 0);  // inside the parent, outside the sub-view
  // Only bytes 7 and 8 remain, so the length 100 is cut to 2.
  EXPECT_EQ(v.sub(7, 100).size(), 2u);
  EXPECT_TRUE(v.sub(9, 1).empty());
  EXPECT_TRUE(v.sub(std::numeric_limits<size_t>::max(), 5).empty());
  // Without a length, the sub-view runs to the end: 9 - 4 = 5 bytes.
  EXPECT_EQ(v.sub(4).size(), 5u);
  EXPECT_EQ(v.chars(7, 50).size(), 2u);
}

TEST(ByteView, FindsBytesAndPrefixes) {
  const char text[] = "TYPE=VIEW\nquery=";
  // sizeof counts the terminating NUL, so 1 is subtracted to keep it out of the view.
  ByteView v(std::string_view(text, sizeof text - 1));
  EXPECT_TRUE(v.starts_with("TYPE=VIEW"));
  EXPECT_FALSE(v.sub(0, 4).starts_with("TYPE=VIEW"));
  EXPECT_EQ(v.find('\n'), 9u);
  EXPECT_EQ(v.find('#'), ByteView::npos);
  // A default view is empty, and reading from it gives 0 rather than touching memory.
  EXPECT_TRUE(ByteView().empty());
  EXPECT_EQ(ByteView().u32be(0), 0u);
}

}  // namespace
}  // namespace qm
