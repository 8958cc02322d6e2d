// The LOB format of MySQL 8 on handmade pages: a value whose index entries
// lie on the first page and on an index page, read in list order; entry
// lists that loop, name pages of other types or end early stop the read
// within the file, delivering what was read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "innodb/external_value.h"
#include "innodb/lob.h"
#include "innodb/page.h"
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

}  // namespace
}  // namespace qm
