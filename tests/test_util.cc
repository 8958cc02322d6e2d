/*
 * Gives tests a private scratch folder and small helpers for reading files, splitting and escaping
 * tab-separated text, finding the source tree and building a catalogue. TempDir makes a unique
 * folder when constructed, builds every path beneath it for MakeFolder and WriteFile, and deletes
 * the whole tree when destroyed.
 */
#include "tests/test_util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/folder.h"

namespace qm {
namespace testing_util {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp, and mkdtemp replaces the six X's with a unique
  // suffix.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/qm-test-XXXXXX";
  // mkdtemp writes into its argument, so the pattern is copied into a writable, NUL-terminated
  // buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only files and folders made by a test must not stop the clean-up.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  // Errors go into an ignored code, so the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Path(const std::string& relative) const { return path_ + "/" + relative; }

std::string TempDir::MakeFolder(const std::string& relative) const {
  std::string p = Path(relative);
  std::filesystem::create_directories(p);
  return p;
}

std::string TempDir::WriteFile(const std::string& relative, const std::string& bytes) const {
  std::string p = Path(relative);
  // The parent folders are made first so the stream can open; a failed write is not reported.
  std::filesystem::create_directories(std::filesystem::path(p).parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  // Each tab ends a field and the text after the last tab is the final one, so "a\t\tb" gives
  // three fields and "" gives one empty field.
  for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

std::string TsvEscape(const std::string& value) {
  std::string out;
  for (char ch : value) {
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\0': out += "\\0"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string SourceDir() {
#ifdef QM_SOURCE_DIR
  // A compile-time definition takes precedence over the environment variable.
  return QM_SOURCE_DIR;
#else
  const char* s = std::getenv("QM_SOURCE_DIR");
  return s ? s : ".";
#endif
}

Catalogue ScanCatalogue(const std::string& dataFolder) {
  Catalogue cat;
  cat.m_strDataFolder = WithTrailingSeparator(dataFolder);
  NodeId root = cat.AddNode(NodeKind::kGroup, "MYSQL database", kIconFolder, ITEM_GROUP, kNoNode);
  NodeId dataNode = cat.AddNode(NodeKind::kGroup, cat.m_strDataFolder, kIconFolder, ITEM_GROUP, root);
  // The trailing separator added above lets the "*.*" pattern join the folder path directly.
  FindDatabaseFolders(cat.m_strDataFolder + "*.*", &cat);
  for (size_t i = 0; i < cat.m_databaseFolders.size(); ++i) {
    NodeId tables = kNoNode;
    // AddDatabaseNodes fills in tables, which the scan then receives as the parent for that
    // database's table nodes.
    NodeId database = AddDatabaseNodes(&cat, i, dataNode, &tables);
    ScanDatabaseFolder(&cat, cat.m_databaseFolders[i], tables, database, i, nullptr);
  }
  return cat;
}

}  // namespace testing_util
}  // namespace qm
