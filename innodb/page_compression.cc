/*
 * Reads the tablespace flags of page 0, tells which pages are PAGE_COMPRESSED, and expands such a
 * page into a 16 KiB buffer. DecompressPageCompressed picks one of three layouts from the flags
 * and the page type: full_crc32, the older form, or MySQL's. It then finds where the compressed
 * stream starts and how long it is. Inflate passes that stream to the matching library. Every
 * refusal goes through Fail, which returns false and gives the reason to the caller.
 */
#include "innodb/page_compression.h"

#include <bzlib.h>
#include <lz4.h>
#include <lzma.h>
#include <lzo/lzo1x.h>
#include <snappy-c.h>
#include <zlib.h>

#include <algorithm>

namespace qm {
namespace {

constexpr size_t kPageSize = 16384;
// 38 is the size of the FIL header, so the flags lie at bytes 54..57 of page 0.
constexpr size_t kFlagsAt = 38 + 16;  // FSP_SPACE_FLAGS in the FSP header
constexpr size_t kFullCrc32StreamAt = 26;
constexpr size_t kOldStreamAt = 40;

// Decompresses in (a whole stream of algorithm, perhaps followed by
// padding for the algorithms that stop at their stream's end) into out.
// True when it gives exactly out.size() bytes.
bool Inflate(unsigned algorithm, const uint8_t* in, size_t inSize, std::vector<uint8_t>* out) {
  // The caller sizes out before the call, and a stream counts as good only if it fills out
  // exactly; a shorter result is refused.
  const size_t want = out->size();
  switch (static_cast<PageAlgorithm>(algorithm)) {
    case PageAlgorithm::kZlib: {
      uLongf got = static_cast<uLongf>(want);
      return uncompress(out->data(), &got, in, static_cast<uLong>(inSize)) == Z_OK && got == want;
    }
    case PageAlgorithm::kLz4:
      return LZ4_decompress_safe(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out->data()),
                                 static_cast<int>(inSize), static_cast<int>(want)) == static_cast<int>(want);
    case PageAlgorithm::kLzo: {
      // Runs lzo_init once, the first time an lzo page is seen; if it fails, every lzo page is
      // refused.
      static const bool ready = lzo_init() == LZO_E_OK;
      lzo_uint got = want;
      return ready && lzo1x_decompress_safe(in, inSize, out->data(), &got, nullptr) == LZO_E_OK && got == want;
    }
    case PageAlgorithm::kLzma: {
      // The server's presets use dictionaries of 64 MiB at most; a
      // stream asking for more is no page of it.
      uint64_t memoryLimit = uint64_t{128} << 20;
      size_t inPos = 0;
      size_t outPos = 0;
      // Flags of 0 ask for a plain stream decode; outPos must reach want, just as the length
      // checks do for the other libraries.
      return lzma_stream_buffer_decode(&memoryLimit, 0, nullptr, in, &inPos, inSize, out->data(), &outPos,
                                       want) == LZMA_OK &&
             outPos == want;
    }
    case PageAlgorithm::kBzip2: {
      unsigned got = static_cast<unsigned>(want);
      // The const_cast is there because bzip2's API takes a non-const source pointer; small and
      // verbosity are both 0.
      return BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out->data()), &got,
                                        reinterpret_cast<char*>(const_cast<uint8_t*>(in)),
                                        static_cast<unsigned>(inSize), 0, 0) == BZ_OK &&
             got == want;
    }
    case PageAlgorithm::kSnappy: {
      size_t got = want;
      return snappy_uncompress(reinterpret_cast<const char*>(in), inSize, reinterpret_cast<char*>(out->data()),
                               &got) == SNAPPY_OK &&
             got == want;
    }
    // kNone, and any number outside the enum, falls through to false.
    case PageAlgorithm::kNone:
      break;
  }
  return false;
}

// Lets a caller refuse in one statement, as return Fail(problem, ...); the reason is dropped when
// problem is null.
bool Fail(std::string* problem, std::string why) {
  if (problem) *problem = std::move(why);
  return false;
}

// The stream's bytes as one contiguous copy (the view may be a window of a
// larger buffer; the libraries take pointers).
std::vector<uint8_t> Bytes(ByteView v) {
  std::string_view s = v.chars();
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

std::string PageAlgorithmName(unsigned algorithm) {
  switch (static_cast<PageAlgorithm>(algorithm)) {
    case PageAlgorithm::kNone: return "none";
    case PageAlgorithm::kZlib: return "zlib";
    case PageAlgorithm::kLz4: return "lz4";
    case PageAlgorithm::kLzo: return "lzo";
    case PageAlgorithm::kLzma: return "lzma";
    case PageAlgorithm::kBzip2: return "bzip2";
    case PageAlgorithm::kSnappy: return "snappy";
  }
  // A number the enum does not name keeps its value, so 9 gives "algorithm 9".
  return "algorithm " + std::to_string(algorithm);
}

SpaceFlags ReadSpaceFlags(ByteView page0) {
  SpaceFlags f;
  const uint32_t raw = page0.u32be(kFlagsAt);
  f.raw = raw;
  if (raw & (1u << 4)) {  // full_crc32: page size in bits 0..3, algorithm in 5..7
    f.fullCrc32 = true;
    const unsigned ssize = raw & 15;
    // Valid ssize values 3..7 give 4096..65536 bytes; for example, 5 gives 512 << 5 = 16384. Any
    // other value, 0 included, gives 16 KiB.
    f.logicalPageSize = f.physicalPageSize = ssize >= 3 && ssize <= 7 ? size_t{512} << ssize : kPageSize;
    f.algorithm = (raw >> 5) & 7;
    f.pageCompressed = f.algorithm != 0;
    return f;
  }
  // Bits 1..4: the compressed page size; 6..9: the page size; 16: page
  // compression.
  const unsigned zipSsize = (raw >> 1) & 15;
  const unsigned pageSsize = (raw >> 6) & 15;
  // The same mapping as in the full_crc32 branch; a pageSsize of 0 gives the plain 16 KiB.
  f.logicalPageSize = pageSsize >= 3 && pageSsize <= 7 ? size_t{512} << pageSsize : kPageSize;
  // zipSsize 1..5 gives 1..16 KiB on disk; for example, 4 gives 8192. A value of 0 means the
  // tablespace is not ROW_FORMAT=COMPRESSED.
  if (zipSsize >= 1 && zipSsize <= 5) {
    f.zip = true;
    f.physicalPageSize = size_t{512} << zipSsize;
  } else {
    f.physicalPageSize = f.logicalPageSize;
  }
  f.pageCompressed = (raw & (1u << 16)) != 0;
  return f;
}

bool IsPageCompressed(ByteView page, const SpaceFlags& flags) {
  // The page type is read from bytes 24..25 of the FIL header.
  const uint16_t type = page.u16be(24);
  // In full_crc32 form, bit 15 of the type counts only when the flags name an algorithm.
  if (flags.fullCrc32) return flags.pageCompressed && (type & 0x8000) != 0;
  return type == kPageTypePageCompressed || type == kPageTypePageCompressedEncrypted ||
         (type >= kPageTypeMySqlCompressed && type <= kPageTypeMySqlEncryptedRtree);
}

namespace {

// A page of MySQL's page compression: the FIL header as it is, the page's
// own type back, the rest inflated after it.
bool DecompressMySqlPage(ByteView page, std::vector<uint8_t>* out, std::string* problem) {
  const uint16_t type = page.u16be(24);
  // MySQL types 15..17 are encrypted, and this code refuses them.
  if (type != kPageTypeMySqlCompressed) return Fail(problem, "page is encrypted (MySQL)");
  if (page.u8(26) != 1) return Fail(problem, "MySQL-compressed page of version " + std::to_string(page.u8(26)));
  const unsigned algorithm = page.u8(27);
  const size_t original = page.u16be(30);
  const size_t length = page.u16be(32);
  constexpr size_t kData = 38;
  // Both lengths must fit after the 38-byte header, so neither may exceed 16346 bytes.
  if (original == 0 || original > kPageSize - kData || length == 0 || length > kPageSize - kData)
    return Fail(problem, "MySQL-compressed page of impossible lengths");
  // MySQL numbers zlib and lz4 as the older form does.
  if (algorithm != 1 && algorithm != 2)
    return Fail(problem, "MySQL page compressed with unknown " + PageAlgorithmName(algorithm));
  if (!page.has(kData, length)) return Fail(problem, "compressed page cut short");
  std::vector<uint8_t> in = Bytes(page.sub(kData, length));
  std::vector<uint8_t> data(original);
  if (!Inflate(algorithm, in.data(), in.size(), &data))
    return Fail(problem, PageAlgorithmName(algorithm) + "-compressed page (MySQL) does not decompress");
  // Copies the header unchanged, then puts the page's own type, kept at bytes 28..29, back into
  // bytes 24..25.
  for (size_t i = 0; i < kData; ++i) (*out)[i] = page.u8(i);
  (*out)[24] = static_cast<uint8_t>(page.u16be(28) >> 8);
  (*out)[25] = static_cast<uint8_t>(page.u16be(28));
  // Bytes after 38 + original stay at the zeros the caller wrote.
  std::copy(data.begin(), data.end(), out->begin() + kData);
  return true;
}

}  // namespace

bool DecompressPageCompressed(ByteView page, const SpaceFlags& flags, std::vector<uint8_t>* out,
                              std::string* problem) {
  // Zero-fills first: the MySQL path writes into this buffer, and any bytes it does not fill stay
  // zero.
  out->assign(kPageSize, 0);
  const uint16_t type = page.u16be(24);
  unsigned algorithm = 0;
  size_t start = 0;
  size_t length = 0;
  if (flags.fullCrc32) {
    algorithm = flags.algorithm;
    // The stored size in 256-byte units; the last 4 bytes are a checksum.
    size_t stored = size_t{type & 0xFFu} << 8;
    // For example, a low byte of 0x12 gives 4608. A size of 31 bytes or less, or one of a full
    // page, is refused.
    if (stored <= kFullCrc32StreamAt + 5 || stored >= kPageSize)
      return Fail(problem, "compressed page of impossible size " + std::to_string(stored));
    size_t end = stored;
    // Algorithms 2, 3 and 6 are lz4, lzo and snappy. For the others, the stream runs to stored, so
    // the trailing checksum bytes also reach the decoder.
    if (algorithm == 2 || algorithm == 3 || algorithm == 6) {
      // The exact end: stored - 256 + the byte before the checksum, less 5.
      if (uint8_t low = page.u8(stored - 5)) end += size_t{low} - 256;
      // For example, with stored 4608 and a byte of 64, end becomes 4608 + 64 - 256 - 5 = 4411, so
      // the length is 4385. A byte of 0 leaves end at 4603.
      end -= 5;
    }
    start = kFullCrc32StreamAt;
    if (end <= start) return Fail(problem, "compressed page of impossible size");
    length = end - start;
  } else if (type >= kPageTypeMySqlCompressed && type <= kPageTypeMySqlEncryptedRtree) {
    return DecompressMySqlPage(page, out, problem);
  } else {
    if (type == kPageTypePageCompressedEncrypted)
      return Fail(problem, "page is encrypted (PAGE_COMPRESSED and encrypted)");
    // Bytes 26..31 must be zero, because the algorithm number is held in bytes 32..33 alone.
    if (page.u48be(26) != 0) return Fail(problem, "compressed page names no algorithm");
    algorithm = page.u16be(32);
    start = kOldStreamAt;
    length = page.u16be(38);
    // The stream must fit between byte 40 and the page end, so at most 16344 bytes.
    if (length == 0 || length > kPageSize - start)
      return Fail(problem, "compressed page of impossible length " + std::to_string(length));
  }
  // A full_crc32 algorithm comes from 3 bits, so 0 and 7 can reach this point and are refused
  // here.
  if (algorithm < 1 || algorithm > 6)
    return Fail(problem, "page compressed with unknown " + PageAlgorithmName(algorithm));
  if (!page.has(start, length)) return Fail(problem, "compressed page cut short");
  std::vector<uint8_t> in = Bytes(page.sub(start, length));
  // Inflate writes straight into the 16 KiB out, so only a stream that decodes to a whole page
  // passes.
  if (!Inflate(algorithm, in.data(), in.size(), out)) {
    // Clears any partial output a failed decode may have left.
    out->assign(kPageSize, 0);
    return Fail(problem, PageAlgorithmName(algorithm) + "-compressed page does not decompress");
  }
  return true;
}

}  // namespace qm
