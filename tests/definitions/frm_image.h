// Builds small .frm images for the reader's tests: a header, the form names,
// a key block, the form information and the column section, laid out as the
// server lays them out.
#ifndef QUARRIMEND_TESTS_DEFINITIONS_FRM_IMAGE_H_
#define QUARRIMEND_TESTS_DEFINITIONS_FRM_IMAGE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace qm {
namespace testing_util {

struct FrmColumnSpec {
  std::string name;
  uint8_t type = 3;
  uint16_t length = 11;
  uint32_t position = 1;
  uint16_t flags = 0;
  uint16_t collation = 8;
  uint8_t listNumber = 0;
  std::string comment;
  uint8_t byte10 = 0;
};

struct FrmKeySpec {
  uint16_t storedFlags = 0;  // as stored: bit 0 clear means unique
  std::vector<uint16_t> fields;
};

struct FrmImage {
  uint8_t version = 10;
  uint8_t engine = 9;
  uint16_t createOptions = 0;
  uint8_t byte32 = 0;
  uint16_t tableCollation = 8;
  uint32_t serverVersion = 101119;
  std::vector<FrmColumnSpec> columns;
  std::vector<std::vector<std::string>> valueLists;
  std::vector<FrmKeySpec> keys;
  std::vector<std::string> keyNames;  // defaults to none
  int keyPartCountOverride = -1;      // the header's key-part count
  int nullableOverride = -1;          // form information offset 282
  int namesOverride = -1;             // number of column names written
  std::string expressions;            // the expression section
  uint32_t formPositionOverride = 0xFFFFFFFF;
  uint16_t formNameCount = 1;

  std::string Build() const;
};

// A name list: separator, each entry followed by it, a zero byte.
std::string NameList(const std::vector<std::string>& entries);

}  // namespace testing_util
}  // namespace qm

#endif  // QUARRIMEND_TESTS_DEFINITIONS_FRM_IMAGE_H_
