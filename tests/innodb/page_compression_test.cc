// The tablespace flags of page 0 and what they make of the pages read.
#include <gtest/gtest.h>

#include <lz4.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "innodb/page.h"
#include "innodb/page_compression.h"
#include "innodb/zip_page.h"
#include "tests/innodb/page_image.h"

namespace qm {
namespace {

// Builds a zeroed page of `size` bytes with `flags` written big-endian at offsets 54..57. The
// tests rely on `ReadSpaceFlags` taking them from there. For example, 0x00010021 becomes the bytes
// 00 01 00 21.
std::vector<uint8_t> PageZero(uint32_t flags, size_t size) {
  std::vector<uint8_t> page(size, 0);
  // Byte i takes bits 24-8i and up, so the most significant byte lands at 54 and the least at 57.
  for (int i = 0; i < 4; ++i) page[54 + i] = static_cast<uint8_t>(flags >> (24 - 8 * i));
  return page;
}

// Each row pairs the raw flags with the fields they must decode to. Physical and logical sizes
// differ only in the zip rows, where the stored page is smaller than the 16384-byte page it
// expands to.
TEST(SpaceFlags, SayHowPagesAreStored) {
  struct Case {
    uint32_t raw;
    bool fullCrc32, zip, pageCompressed;
    size_t physical, logical;
    unsigned algorithm;
  } cases[] = {
      {0x00000000, false, false, false, 16384, 16384, 0},  // the oldest files
      {0x00000021, false, false, false, 16384, 16384, 0},  // DYNAMIC
      {0x00010021, false, false, true, 16384, 16384, 0},   // PAGE_COMPRESSED, algorithm per page
      {0x00000023, false, true, false, 1024, 16384, 0},    // KEY_BLOCK_SIZE=1
      {0x00000029, false, true, false, 8192, 16384, 0},    // KEY_BLOCK_SIZE=8
      {0x0000002B, false, true, false, 16384, 16384, 0},   // KEY_BLOCK_SIZE=16
      {0x000000E1, false, false, false, 4096, 4096, 0},    // innodb_page_size=4k
      {0x00000015, true, false, false, 16384, 16384, 0},   // full_crc32
      {0x00000035, true, false, true, 16384, 16384, 1},    // full_crc32, zlib
      {0x000000D5, true, false, true, 16384, 16384, 6},    // full_crc32, snappy
      {0x00000013, true, false, false, 4096, 4096, 0},     // full_crc32, 4 KiB pages
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    // 64 bytes are enough because the flags end at byte 57.
    std::vector<uint8_t> page = PageZero(c.raw, 64);
    SpaceFlags f = ReadSpaceFlags(ByteView(page));
    EXPECT_EQ(f.raw, c.raw);
    EXPECT_EQ(f.fullCrc32, c.fullCrc32);
    EXPECT_EQ(f.zip, c.zip);
    EXPECT_EQ(f.pageCompressed, c.pageCompressed);
    EXPECT_EQ(f.physicalPageSize, c.physical);
    EXPECT_EQ(f.logicalPageSize, c.logical);
    EXPECT_EQ(f.algorithm, c.algorithm);
  }
}

// Pages of another size than 16 KiB are not taken for 16 KiB pages: each
// reads as zeros with the reason.
TEST(SpaceFlags, OtherPageSizesAreNotRead) {
  // Page 0 carries 4 KiB flags and the rest is filled with 0x41, so 16384 bytes split into 4 pages
  // of 4096.
  std::vector<uint8_t> image = PageZero(0xE1, 4096);
  image.resize(4 * 4096, 0x41);
  Tablespace space{ByteView(image)};
  EXPECT_EQ(space.pageCount(), 4u);
  std::vector<uint8_t> page;
  std::string problem;
  // `ReadPage` still returns true. The refusal shows only in `problem` and in a page of
  // `kInnoPageSize` zeros, not of 4096 bytes.
  EXPECT_TRUE(space.ReadPage(3, &page, &problem));
  EXPECT_EQ(problem, "pages of 4096 bytes are not read");
  EXPECT_EQ(page, std::vector<uint8_t>(kInnoPageSize, 0));
}

// Compressed pages whose headers cannot hold a page say why and give zeros.
TEST(CompressedPages, ImpossibleHeadersAreRefused) {
  // Each case writes its (offset, value) bytes over an all-zero 16 KiB page, with the tablespace
  // flags from the first table.
  struct Case {
    const char* name;
    uint32_t flags;
    std::vector<std::pair<size_t, uint8_t>> bytes;  // (offset, value) over a zero page
    const char* problem;
  } cases[] = {
      {"full_crc32 stored size of 0", 0x35, {{24, 0x80}, {25, 0}}, "compressed page of impossible size 0"},
      {"full_crc32 stored size of a whole page", 0x35, {{24, 0x80}, {25, 0x40}},
       "compressed page of impossible size 16384"},
      {"older form, length 0", 0x10021, {{24, 0x86}, {25, 0x32}, {33, 1}}, "compressed page of impossible length 0"},
      {"older form, algorithm in the high bytes", 0x10021, {{24, 0x86}, {25, 0x32}, {27, 1}, {39, 9}},
       "compressed page names no algorithm"},
      {"older form, zlib stream of zeros", 0x10021, {{24, 0x86}, {25, 0x32}, {33, 1}, {39, 9}},
       "zlib-compressed page does not decompress"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> stored(kInnoPageSize, 0);
    for (const auto& [at, value] : c.bytes) stored[at] = value;
    // Asserting `IsPageCompressed` first means each expected failure comes from the decompressor,
    // not from detection.
    SpaceFlags flags = ReadSpaceFlags(ByteView(PageZero(c.flags, 64)));
    ASSERT_TRUE(IsPageCompressed(ByteView(stored), flags));
    std::vector<uint8_t> page;
    std::string problem;
    // A refusal must give false, the exact message and a whole zero page, never a partial result.
    EXPECT_FALSE(DecompressPageCompressed(ByteView(stored), flags, &page, &problem));
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(page, std::vector<uint8_t>(kInnoPageSize, 0));
  }
}

// Zip pages of raw sizes are handed straight to `DecompressZipPage`, with no tablespace around
// them.
TEST(CompressedPages, ZipPagesThatCannotBeRebuiltAreRefused) {
  struct Case {
    const char* name;
    size_t size;
    std::vector<std::pair<size_t, uint8_t>> bytes;
    const char* problem;
  } cases[] = {
      {"a page smaller than 1 KiB", 512, {}, "compressed page of impossible size"},
      {"a redundant-format heap count", 1024, {{42, 0x00}, {43, 0x03}}, "compressed page not in the compact format"},
      {"a dense directory larger than the page", 1024, {{42, 0x82}, {43, 0x02}},
       "dense directory larger than the page"},
      {"no zlib stream", 1024, {{38, 0}, {39, 2}, {42, 0x80}, {43, 2}}, "field descriptions of the compressed page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> zip(c.size, 0);
    for (const auto& [at, value] : c.bytes) zip[at] = value;
    std::vector<uint8_t> page;
    std::string problem;
    EXPECT_FALSE(DecompressZipPage(ByteView(zip), &page, &problem));
    // Matched as a substring, since the reported message may carry more text; the full message is
    // printed when it is missing.
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    EXPECT_EQ(page, std::vector<uint8_t>(kInnoPageSize, 0));
  }
}

// MySQL's page compression (a server of MariaDB does not write it): an
// index page compressed into MySQL's layout reads back as it was, its FIL
// header (which then holds the compression's control bytes at 26..33) and
// page type included.
TEST(MySqlCompressedPages, ReadBackAsTheyWere) {
  // Page 3, compact, with 40 records. Each has a NULL-bitmap byte of 0, a length byte of 3 and 20
  // data bytes whose fourth byte is the id.
  testing_util::PageImage original(3, true);
  for (uint32_t id = 1; id <= 40; ++id) {
    std::string data(17, '\0');
    data[3] = static_cast<char>(id);
    original.AddCompact({0x00, 0x03}, 0, 0, data + "abc");
  }
  const std::vector<uint8_t>& plain = original.bytes();
  struct Case {
    const char* name;
    uint8_t algorithm;
    uint8_t version;
    uint16_t type;
    const char* problem;  // empty: reads back
  } cases[] = {
      {"zlib", 1, 1, 14, ""},
      {"lz4", 2, 1, 14, ""},
      {"another algorithm", 3, 1, 14, "MySQL page compressed with unknown lzo"},
      {"another version", 1, 2, 14, "MySQL-compressed page of version 2"},
      {"compressed and encrypted", 1, 1, 16, "page is encrypted (MySQL)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the body after the 38-byte FIL header is compressed: 16384 - 38 = 16346 bytes.
    const size_t original_size = kInnoPageSize - 38;
    // Sized for the worse of both compressors' bounds, so either one fits.
    std::vector<uint8_t> stream(compressBound(original_size) + LZ4_compressBound(static_cast<int>(original_size)));
    size_t length = 0;
    // Only algorithm 2 uses LZ4. Algorithms 1 and 3 get a zlib level-6 stream, so the "another
    // algorithm" case is refused for its algorithm byte alone.
    if (c.algorithm == 2) {
      length = static_cast<size_t>(LZ4_compress_default(reinterpret_cast<const char*>(plain.data() + 38),
                                                        reinterpret_cast<char*>(stream.data()),
                                                        static_cast<int>(original_size),
                                                        static_cast<int>(stream.size())));
    } else {
      uLongf got = static_cast<uLongf>(stream.size());
      ASSERT_EQ(compress2(stream.data(), &got, plain.data() + 38, original_size, 6), Z_OK);
      length = got;
    }
    std::vector<uint8_t> stored(kInnoPageSize, 0);
    std::copy(plain.begin(), plain.begin() + 38, stored.begin());
    // The stored layout is: type at 24, version at 26, algorithm at 27, the original type 17855 at
    // 28..29, the original size 16346 at 30..31, the compressed length at 32..33, and the stream
    // from 38.
    testing_util::PutBe(&stored, 24, c.type, 2);
    testing_util::PutBe(&stored, 26, c.version, 1);
    testing_util::PutBe(&stored, 27, c.algorithm, 1);
    testing_util::PutBe(&stored, 28, 17855, 2);
    testing_util::PutBe(&stored, 30, original_size, 2);
    testing_util::PutBe(&stored, 32, length, 2);
    std::copy(stream.begin(), stream.begin() + static_cast<long>(length), stored.begin() + 38);

    // Page 0 takes the 0x21 flags and pages 1 and 2 stay zero. The stored page is appended as page
    // 3, so `ReadPage(3)` reaches it.
    std::vector<uint8_t> image = PageZero(0x21, kInnoPageSize);  // MySQL's DYNAMIC tablespace
    image.resize(3 * kInnoPageSize, 0);
    image.insert(image.end(), stored.begin(), stored.end());
    Tablespace space{ByteView(image)};
    std::vector<uint8_t> page;
    std::string problem;
    // True in every case, refusals included; `problem` and the zero page are what tell them apart.
    ASSERT_TRUE(space.ReadPage(3, &page, &problem));
    EXPECT_EQ(problem, c.problem);
    // An empty `problem` marks the cases that must decompress.
    if (*c.problem) {
      EXPECT_EQ(page, std::vector<uint8_t>(kInnoPageSize, 0));
      continue;
    }
    std::vector<uint8_t> expected = plain;
    // The reader keeps the stored control bytes at 26..33 and gives the page its original type at
    // 24. The expected page is therefore the plain page with only 26..33 taken from `stored`.
    std::copy(stored.begin() + 26, stored.begin() + 34, expected.begin() + 26);
    EXPECT_EQ(page, expected);
  }
}

}  // namespace
}  // namespace qm
