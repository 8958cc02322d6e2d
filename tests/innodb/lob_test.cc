// The LOB formats of MySQL 8 on handmade pages: a value whose index entries
// lie on the first page and on an index page, read in list order; the
// compressed form, whose entries name zlib streams on the first page, on
// data pages and in a fragment page; entry lists that loop, name pages of
// other types or end early stop the read within the file, delivering what
// was read.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "innodb/external_value.h"
#include "innodb/lob.h"
#include "innodb/page.h"
#include "innodb/zlob.h"
#include "tests/innodb/page_image.h"

namespace qm {
namespace {

using testing_util::PutBe;

constexpr size_t kFirstDataStart = 696;  // after ten index entries
constexpr size_t kDataStart = 49;

std::vector<uint8_t> Page(uint32_t number, uint16_t type) {
  std::vector<uint8_t> page(kInnoPageSize, 0);
  PutBe(&page, 4, number, 4);
  PutBe(&page, 24, type, 2);
  return page;
}

// An index entry at offset of page: the page it names, the bytes there and
// the next entry's address.
void PutEntry(std::vector<uint8_t>* page, size_t offset, uint32_t dataPage, uint16_t length, uint32_t nextPage,
              uint16_t nextOffset) {
  PutBe(page, offset + 6, nextPage, 4);
  PutBe(page, offset + 10, nextOffset, 2);
  PutBe(page, offset + 48, dataPage, 4);
  PutBe(page, offset + 52, length, 2);
}

void PutData(std::vector<uint8_t>* page, size_t at, const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) (*page)[at + i] = static_cast<uint8_t>(bytes[i]);
}

// Page 1 first (entry at 96 -> its own data "ab", next on page 2), page 2
// an index page (entry at 50 -> page 3, next at 110 -> page 4), pages 3
// and 4 data pages ("cde", "fg").
struct Lob {
  std::vector<std::vector<uint8_t>> pages;
  Lob() {
    pages.push_back(Page(0, 8));
    std::vector<uint8_t> first = Page(1, kPageTypeLobFirst);
    PutBe(&first, 64, 3, 4);   // three entries
    PutBe(&first, 68, 1, 4);   // the first at page 1 ...
    PutBe(&first, 72, 96, 2);  // ... byte 96
    PutEntry(&first, 96, 1, 2, 2, 50);
    PutData(&first, kFirstDataStart, "ab");
    std::vector<uint8_t> index = Page(2, kPageTypeLobIndex);
    PutEntry(&index, 50, 3, 3, 2, 110);
    PutEntry(&index, 110, 4, 2, kFilNull, 0);
    std::vector<uint8_t> data3 = Page(3, kPageTypeLobData);
    PutBe(&data3, 39, 3, 4);
    PutData(&data3, kDataStart, "cde");
    std::vector<uint8_t> data4 = Page(4, kPageTypeLobData);
    PutBe(&data4, 39, 2, 4);
    PutData(&data4, kDataStart, "fg");
    pages.push_back(first);
    pages.push_back(index);
    pages.push_back(data3);
    pages.push_back(data4);
  }
  std::string Read(uint64_t length, uint64_t* delivered) const {
    image = testing_util::Tablespace(pages);
    Tablespace space{ByteView(image)};
    std::string out;
    *delivered = ReadLobValue(space, 1, length, [&out](ByteView part) {
      out.append(part.chars());
      return true;
    });
    return out;
  }
  mutable std::string image;
};

TEST(Lob, EntriesOnTheFirstAndAnIndexPageInListOrder) {
  Lob lob;
  uint64_t delivered = 0;
  EXPECT_EQ(lob.Read(7, &delivered), "abcdefg");
  EXPECT_EQ(delivered, 7u);
  // The reference's length ends the read.
  EXPECT_EQ(lob.Read(4, &delivered), "abcd");
  EXPECT_EQ(delivered, 4u);
}

TEST(Lob, ReferencesToAFirstPageAreReadAsLob) {
  Lob lob;
  std::string image = testing_util::Tablespace(lob.pages);
  Tablespace space{ByteView(image)};
  ExternalReference ref;
  ref.page = 1;
  ref.length = 7;
  std::string out;
  EXPECT_EQ(ReadExternalValue(space, ref, [&out](ByteView part) {
              out.append(part.chars());
              return true;
            }),
            7u);
  EXPECT_EQ(out, "abcdefg");
}

TEST(Lob, DamagedListsStopWithinTheFile) {
  struct Put {
    size_t page, offset;
    uint64_t value;
    size_t width;
  };
  struct Case {
    const char* name;
    std::vector<Put> puts;
    std::string read;
  } cases[] = {
      {"entry loops back to itself", {{2, 50 + 6, 2, 4}, {2, 50 + 10, 50, 2}}, "abcde"},
      {"next entry off the page", {{2, 50 + 10, 16380, 2}}, "abcde"},
      {"data page of another type", {{4, 24, 17855, 2}}, "abcde"},
      {"data page beyond the file", {{2, 110 + 48, 99, 4}}, "abcde"},
      {"index page of another type", {{2, 24, 0, 2}}, "ab"},
      {"first page of another type", {{1, 24, 10, 2}}, ""},
      // The entry's length holds: a larger one on the data page does not
      // widen it.
      {"data length beyond the page", {{3, 39, 0xFFFFFFFF, 4}}, "abcdefg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lob lob;
    for (const Put& p : c.puts) PutBe(&lob.pages[p.page], p.offset, p.value, p.width);
    uint64_t delivered = 0;
    EXPECT_EQ(lob.Read(7, &delivered), c.read);
    EXPECT_EQ(delivered, c.read.size());
  }
}

// The compressed form in a tablespace of 8 KiB pages (KEY_BLOCK_SIZE=8):
// page 1 the first page, whose list runs A (its stream on page 1 itself),
// B (a stream over data pages 3 and 4), C (on index page 2; its stream
// fragment 1 of fragment page 5).
struct Zlob {
  static constexpr size_t kSize = 8192;
  static constexpr size_t kFirstData = 136 + 80 * 66 + 100 * 24;
  std::string a = std::string(300, 'a'), b, c = "the last chunk";
  std::vector<std::vector<uint8_t>> pages;

  static std::string Deflate(const std::string& plain) {
    uLongf size = compressBound(plain.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()), plain.size());
    out.resize(size);
    return out;
  }
  static std::vector<uint8_t> ZPage(uint32_t number, uint16_t type) {
    std::vector<uint8_t> page(kSize, 0);
    PutBe(&page, 4, number, 4);
    PutBe(&page, 12, kFilNull, 4);  // the next page
    PutBe(&page, 24, type, 2);
    return page;
  }
  static void Entry(std::vector<uint8_t>* page, size_t at, uint32_t nextPage, uint16_t nextOffset,
                    uint32_t streamPage, uint16_t fragment, const std::string& plain, const std::string& z) {
    PutBe(page, at + 6, nextPage, 4);
    PutBe(page, at + 10, nextOffset, 2);
    PutBe(page, at + 48, streamPage, 4);
    PutBe(page, at + 52, fragment, 2);
    PutBe(page, at + 54, plain.size(), 4);
    PutBe(page, at + 58, z.size(), 4);
  }

  Zlob() {
    // B: bytes that do not compress, so that its stream needs two pages.
    uint32_t x = 12345;
    for (int i = 0; i < 6000; ++i) {
      x = x * 1103515245 + 12345;
      b.push_back(static_cast<char>(x >> 24));
    }
    const std::string za = Deflate(a), zb = Deflate(b), zc = Deflate(c);
    std::vector<uint8_t> zero(kSize, 0);
    PutBe(&zero, 54, 0x29, 4);  // ROW_FORMAT=COMPRESSED, KEY_BLOCK_SIZE=8
    std::vector<uint8_t> first = ZPage(1, kPageTypeZlobFirst);
    PutBe(&first, 88, 3, 4);
    PutBe(&first, 92, 1, 4);
    PutBe(&first, 96, 136, 2);
    Entry(&first, 136, 1, 202, 1, 0, a, za);
    Entry(&first, 202, 2, 50, 3, 0, b, zb);
    PutBe(&first, 54, za.size(), 4);
    PutData(&first, kFirstData, za);
    std::vector<uint8_t> index = ZPage(2, kPageTypeZlobIndex);
    Entry(&index, 50, kFilNull, 0, 5, 1, c, zc);
    const size_t half = zb.size() / 2;
    std::vector<uint8_t> data3 = ZPage(3, kPageTypeZlobData);
    PutBe(&data3, 12, 4, 4);
    PutBe(&data3, 39, half, 4);
    PutData(&data3, 49, zb.substr(0, half));
    std::vector<uint8_t> data4 = ZPage(4, kPageTypeZlobData);
    PutBe(&data4, 39, zb.size() - half, 4);
    PutData(&data4, 49, zb.substr(half));
    std::vector<uint8_t> fragments = ZPage(5, kPageTypeZlobFragment);
    PutBe(&fragments, kSize - 10, 2, 2);    // two directory entries
    PutBe(&fragments, kSize - 12, 100, 2);  // fragment 0 at 100
    PutBe(&fragments, kSize - 14, 400, 2);  // fragment 1 at 400
    PutBe(&fragments, 104, 8 + 5, 2);
    PutData(&fragments, 108, "other");
    PutBe(&fragments, 404, 8 + zc.size(), 2);
    PutBe(&fragments, 406, 1, 2);
    PutData(&fragments, 408, zc);
    pages = {zero, first, index, data3, data4, fragments};
  }
  std::string Read(uint64_t length, uint64_t* delivered) const {
    image = testing_util::Tablespace(pages);
    Tablespace space{ByteView(image)};
    ExternalReference ref;
    ref.page = 1;
    ref.length = static_cast<uint32_t>(length);
    std::string out;
    *delivered = ReadExternalValue(space, ref, [&out](ByteView part) {
      out.append(part.chars());
      return true;
    });
    return out;
  }
  mutable std::string image;
};

TEST(Zlob, StreamsOnTheFirstPageDataPagesAndAFragmentInListOrder) {
  Zlob z;
  const std::string whole = z.a + z.b + z.c;
  uint64_t delivered = 0;
  EXPECT_EQ(z.Read(whole.size(), &delivered), whole);
  EXPECT_EQ(delivered, whole.size());
  // The reference's length ends the read, inside a chunk.
  EXPECT_EQ(z.Read(310, &delivered), whole.substr(0, 310));
  EXPECT_EQ(delivered, 310u);
}

TEST(Zlob, DamagedEntriesAndStreamsStopWithinTheFile) {
  struct Put {
    size_t page, offset;
    uint64_t value;
    size_t width;
  };
  Zlob model;
  const std::string ab = model.a + model.b;
  const size_t kEnd = Zlob::kSize;
  struct Case {
    const char* name;
    std::vector<Put> puts;
    std::string read;
  } cases[] = {
      {"entry loops back to the first", {{2, 50 + 6, 1, 4}, {2, 50 + 10, 136, 2}}, ab + model.c},
      {"stream page chain loops", {{4, 12, 3, 4}, {1, 202 + 58, 100000, 4}}, model.a},
      {"stream ends before its length", {{4, 39, 10, 4}}, model.a},
      {"stream longer than a chunk can be", {{1, 202 + 58, 5000000, 4}}, model.a},
      {"data length beyond the page", {{3, 39, 9000, 4}}, model.a},
      {"fragment id beyond the directory", {{2, 50 + 52, 7, 2}}, ab},
      {"fragment offset beyond the page", {{5, kEnd - 14, 8190, 2}}, ab},
      {"fragment length beyond the page", {{5, 404, 9000, 2}}, ab},
      {"stream that does not inflate", {{3, 49, 0xFFFFFFFF, 4}}, model.a},
      {"index page of another type", {{2, 24, 17855, 2}}, ab},
      {"first page of another type", {{1, 24, 10, 2}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Zlob z;
    for (const Put& p : c.puts) PutBe(&z.pages[p.page], p.offset, p.value, p.width);
    uint64_t delivered = 0;
    // More than the value holds, so that only the damage ends the read.
    std::string read = z.Read(z.a.size() + z.b.size() + z.c.size() + 100, &delivered);
    EXPECT_EQ(read.size(), c.read.size());
    EXPECT_TRUE(read == c.read);
    EXPECT_EQ(delivered, read.size());
  }
}

}  // namespace
}  // namespace qm
