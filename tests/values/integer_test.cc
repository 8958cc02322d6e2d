// Stored integers read in place: little-endian, and big-endian with an
// inverted sign bit, signed and unsigned, of every width.
#include "values/integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qm {
namespace {

constexpr IntegerEncoding kLittle{};
constexpr IntegerEncoding kBig{ByteOrder::kBigEndian, false};
constexpr IntegerEncoding kSortable{ByteOrder::kBigEndian, true};

TEST(IntegerTest, ByteOrderAndSignBit) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t width;
    IntegerEncoding encoding;
    int64_t asSigned;
    uint64_t asUnsigned;
  } cases[] = {
      {"little-endian", {0x34, 0x12}, 2, kLittle, 0x1234, 0x1234},
      {"little-endian -1", {0xFF, 0xFF, 0xFF}, 3, kLittle, -1, 0xFFFFFF},
      {"big-endian", {0x12, 0x34}, 2, kBig, 0x1234, 0x1234},
      {"big-endian negative", {0xFF, 0xFE}, 2, kBig, -2, 0xFFFE},
      // The inverted sign bit: 0x80 is zero, 0x7F is -1, 0x00 the minimum.
      {"sortable 0", {0x80}, 1, kSortable, 0, 0x80},
      {"sortable -1", {0x7F}, 1, kSortable, -1, 0x7F},
      {"sortable minimum", {0x00}, 1, kSortable, -128, 0},
      {"sortable maximum", {0xFF}, 1, kSortable, 127, 0xFF},
      {"sortable INT 1", {0x80, 0x00, 0x00, 0x01}, 4, kSortable, 1, 0x80000001},
      {"sortable MEDIUMINT minimum", {0x00, 0x00, 0x00}, 3, kSortable, -8388608, 0},
      {"sortable BIGINT minimum", {0, 0, 0, 0, 0, 0, 0, 0}, 8, kSortable, INT64_MIN, 0},
      {"sortable BIGINT maximum", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 8, kSortable, INT64_MAX,
       UINT64_MAX},
      // Only the first width bytes count.
      {"wider field", {0x80, 0x05, 0x99}, 2, kSortable, 5, 0x8005},
  };
  for (const Case& c : cases) {
    ByteView b(c.bytes);
    EXPECT_EQ(ReadSignedInteger(b, c.width, c.encoding), c.asSigned) << c.what;
    EXPECT_EQ(ReadUnsignedInteger(b, c.width, c.encoding), c.asUnsigned) << c.what;
  }
}

// A field too short for the width, and widths outside 1..8, read as zero,
// whatever the sign bit says.
TEST(IntegerTest, MissingBytesReadAsZero) {
  std::vector<uint8_t> one = {0x7F};
  std::vector<uint8_t> nine(9, 0x11);
  for (IntegerEncoding e : {kLittle, kBig, kSortable}) {
    EXPECT_EQ(ReadIntegerBits(ByteView(one), 2, e, true), 0u);
    EXPECT_EQ(ReadIntegerBits(ByteView(), 1, e, true), 0u);
    EXPECT_EQ(ReadIntegerBits(ByteView(nine), 0, e, true), 0u);
    EXPECT_EQ(ReadIntegerBits(ByteView(nine), 9, e, true), 0u);
  }
}

}  // namespace
}  // namespace qm
