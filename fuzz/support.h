// What several fuzz targets need: the input as a file (for readers that
// open their data file by name), the collation table, and a table
// definition made from a CREATE TABLE statement.
#ifndef QUARRIMEND_FUZZ_SUPPORT_H_
#define QUARRIMEND_FUZZ_SUPPORT_H_

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "definitions/create_statement.h"
#include "engine/collations.h"
#include "engine/table_definition.h"

namespace qm_fuzz {

class TempFile {
 public:
  // suffix: the file name's end (".ibd"), which some readers look at.
  TempFile(const uint8_t* data, size_t size, const std::string& suffix = "") {
    std::string pattern = "/tmp/qm_fuzz_XXXXXX" + suffix;
    int fd = mkstemps(&pattern[0], static_cast<int>(suffix.size()));
    if (fd < 0) return;
    path_ = pattern;
    size_t done = 0;
    while (done < size) {
      ssize_t n = write(fd, data + done, size - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    written_ = done == size;
    close(fd);
  }
  ~TempFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // False when the file could not be made or written whole.
  bool ok() const { return written_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool written_ = false;
};

// The collation table of the source tree's collation file (engine/).
inline const qm::CollationTable& Collations() {
  static const qm::CollationTable table = [] {
    qm::CollationTable t;
    if (!t.LoadFile(std::string(QUARRIMEND_FUZZ_SOURCE_DIR "/engine/") + qm::kCollationFileName)) __builtin_trap();
    return t;
  }();
  return table;
}

// The definition of the one table sql creates (as its .frm gives it).
inline qm::TableDefinition DefinitionFromSql(const std::string& sql) {
  std::vector<qm::StatementTable> tables;
  std::string error;
  if (!qm::ParseCreateStatements(sql, Collations(), &tables, &error) || tables.size() != 1) __builtin_trap();
  return tables[0].definition;
}

}  // namespace qm_fuzz

#endif  // QUARRIMEND_FUZZ_SUPPORT_H_
