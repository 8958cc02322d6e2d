// Helpers shared by the tests: temporary folders with files in them.
#ifndef QUARRIMEND_TESTS_TEST_UTIL_H_
#define QUARRIMEND_TESTS_TEST_UTIL_H_

#include <string>
#include <vector>

#include "run/catalogue.h"

namespace qm {
namespace testing_util {

// A fresh folder under the temporary folder, removed with its contents when
// the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's path, without a trailing separator.
  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string Path(const std::string& relative) const;
  // Creates a sub-folder (and its parents).
  std::string MakeFolder(const std::string& relative) const;
  // Writes a file (creating its folder), returns its path.
  std::string WriteFile(const std::string& relative, const std::string& bytes) const;

 private:
  std::string path_;
};

std::string ReadWholeFile(const std::string& path);
// The fields of a tab-separated line.
std::vector<std::string> SplitTabs(const std::string& line);
// A value as `mariadb --batch` writes it: backslash, tab, newline and NUL
// escaped.
std::string TsvEscape(const std::string& value);
// The folder of the source tree (for committed fixtures).
std::string SourceDir();

// The catalogue of a data folder as the session's scan builds it (without a
// window).
Catalogue ScanCatalogue(const std::string& dataFolder);

}  // namespace testing_util
}  // namespace qm

#endif  // QUARRIMEND_TESTS_TEST_UTIL_H_
