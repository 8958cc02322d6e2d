// A db.opt file's bytes to the database's default character set and
// collation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "definitions/db_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qm::DatabaseOptions options =
      qm::DatabaseOptionsFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)options;
  return 0;
}
