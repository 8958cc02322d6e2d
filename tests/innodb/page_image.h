// Handmade InnoDB pages for the tests: index pages in the compact and
// redundant formats with records chained in insertion order, and BLOB pages.
#ifndef QUARRIMEND_TESTS_INNODB_PAGE_IMAGE_H_
#define QUARRIMEND_TESTS_INNODB_PAGE_IMAGE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace qm {
namespace testing_util {

void PutBe(std::vector<uint8_t>* page, size_t at, uint64_t value, size_t width);

class PageImage {
 public:
  // An index page (type 17855 unless given) of the compact or redundant format.
  PageImage(uint32_t number, bool compact, uint16_t level = 0, uint16_t type = 17855);

  void SetNext(uint32_t next);
  void SetPrevious(uint32_t previous);
  // The index id of the INDEX header (0 unless set).
  void SetIndexId(uint64_t id);
  // Appends a compact record: extra bytes (below the header, given from the
  // header downwards: NULL bitmap first, then the lengths), the header's
  // info bits and status, and the data. Returns its origin.
  uint16_t AddCompact(const std::vector<uint8_t>& extraDownwards, uint8_t info, uint8_t status,
                      const std::string& data);
  // Appends a redundant record of fields (1-byte offsets when every end
  // fits in 7 bits). A field of nulls[i] true gets the NULL flag. Returns its origin.
  uint16_t AddRedundant(const std::vector<std::string>& fields, uint8_t info = 0,
                        const std::vector<bool>& nulls = {});
  // Rewrites the next link of the record at origin to point at target
  // (absolute).
  void Link(uint16_t origin, uint16_t target);

  std::vector<uint8_t>& bytes() { return page_; }

 private:
  void Chain(uint16_t origin);

  std::vector<uint8_t> page_;
  bool compact_;
  uint16_t last_;  // origin of the last record of the list
  size_t heap_;    // first free byte
  uint16_t heapNo_ = 2;
};

// A BLOB page holding one part at offset: length, next page, bytes.
std::vector<uint8_t> BlobPage(uint32_t number, size_t offset, uint32_t partLength, uint32_t next,
                              const std::string& bytes);

// The pages one after another, as a tablespace file's bytes.
std::string Tablespace(const std::vector<std::vector<uint8_t>>& pages);

}  // namespace testing_util
}  // namespace qm

#endif  // QUARRIMEND_TESTS_INNODB_PAGE_IMAGE_H_
