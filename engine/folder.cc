/*
 * Provides POSIX folder and path helpers: wildcard listing and file lookup that ignore case, path
 * joining, and the temporary, desktop and executable folders. ListFolder reads a directory, keeps
 * the names MatchesPattern accepts and sorts them. ListPattern and FindFileIgnoringCase split a
 * path at its last separator and call ListFolder. JoinPath collapses every run of separators. Case
 * is ignored through LowerAscii, so only the ASCII letters A to Z compare without regard to case.
 */
#include "engine/folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace qm {

namespace {

// Only A to Z change; every other byte, including those of UTF-8 sequences, passes through
// unchanged.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Iterative wildcard match with single-star backtracking: linear in practice,
// never recursive, whatever the pattern.
bool Match(std::string_view name, std::string_view pattern) {
  // star holds the position of the last '*' seen and mark the name position it was tried from.
  // When a character does not match, that star takes one more character. Example: "a*c" against
  // "abbc" retries after the star with n at 2, then 3, where 'c' matches.
  size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool LessIgnoreCase(const FolderEntry& a, const FolderEntry& b) {
  std::string la = ToLowerAscii(a.name), lb = ToLowerAscii(b.name);
  // Names equal apart from case fall back to byte order ("A.frm" before "a.frm"), so the unstable
  // sort still gives one order.
  if (la != lb) return la < lb;
  return a.name < b.name;
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Without this shortcut, "*.*" would need a dot in the name; here it matches dotless names too.
  if (pattern == "*.*" || pattern == "*") return true;
  return Match(name, pattern);
}

std::vector<FolderEntry> ListFolder(const std::string& folder, std::string_view pattern) {
  std::vector<FolderEntry> entries;
  // An empty folder means the current one.
  std::string dir = folder.empty() ? std::string(".") : folder;
  DIR* d = opendir(dir.c_str());
  if (!d) return entries;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (!MatchesPattern(name, pattern)) continue;
    FolderEntry entry;
    entry.name = name;
    // d_type saves a stat per entry. Unknown types and symbolic links are checked with stat, so a
    // link to a folder counts as a directory.
    if (e->d_type == DT_DIR) {
      entry.is_directory = true;
    } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      entry.is_directory = IsDirectory(JoinPath(dir, name));
    }
    entries.push_back(std::move(entry));
  }
  closedir(d);
  // readdir order depends on the file system; sorting removes that.
  std::sort(entries.begin(), entries.end(), LessIgnoreCase);
  return entries;
}

std::vector<FolderEntry> ListPattern(const std::string& folder_and_pattern) {
  size_t cut = folder_and_pattern.rfind(kPathSeparator);
  if (cut == std::string::npos) return ListFolder(".", folder_and_pattern);
  std::string folder = folder_and_pattern.substr(0, cut + 1);
  return ListFolder(folder, std::string_view(folder_and_pattern).substr(cut + 1));
}

std::string FindFileIgnoringCase(const std::string& path) {
  if (PathExists(path)) return path;
  size_t cut = path.rfind(kPathSeparator);
  std::string folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
  std::string_view name = LastComponent(path);
  // The name also serves as the pattern, so any '*' or '?' in it acts as a wildcard. The exact
  // comparison that follows drops such extra matches.
  for (const FolderEntry& e : ListFolder(folder, name))
    if (!e.is_directory && EqualsIgnoreCase(e.name, name)) return JoinPath(folder, e.name);
  return path;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

bool MakeDirectory(const std::string& path) {
  // Counts as success when mkdir fails but a folder is already there; a file at that path gives
  // false.
  return ::mkdir(path.c_str(), 0755) == 0 || IsDirectory(path);
}

std::string CollapseSeparators(std::string path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    // A separator is dropped when the last kept character is one, so "a//b///c" becomes "a/b/c".
    if (c == kPathSeparator && !out.empty() && out.back() == kPathSeparator) continue;
    out.push_back(c);
  }
  return out;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // A separator is always added, and collapsing removes it when folder already ends with one. An
  // empty folder therefore gives a rooted path: "" and "x" give "/x".
  path.push_back(kPathSeparator);
  path.append(name);
  return CollapseSeparators(std::move(path));
}

std::string WithTrailingSeparator(std::string path) {
  // An empty path stays empty and does not become the root.
  if (!path.empty() && path.back() != kPathSeparator) path.push_back(kPathSeparator);
  return path;
}

std::string WithoutTrailingSeparators(std::string path) {
  while (!path.empty() && path.back() == kPathSeparator) path.pop_back();
  return path;
}

std::string_view LastComponent(std::string_view path) {
  size_t cut = path.rfind(kPathSeparator);
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string TemporaryFolder() {
  const char* t = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  std::string path = (t && *t) ? t : "/tmp";
  return WithTrailingSeparator(path);
}

std::string DesktopFolder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::string();
  std::string desktop = JoinPath(home, "Desktop");
  // The result of MakeDirectory is not checked: the path is returned even when the folder could
  // not be made.
  MakeDirectory(desktop);
  return WithTrailingSeparator(desktop);
}

std::string ExecutableFolder() {
  char buffer[4096];
  // readlink writes no terminating zero, so the string is built from the length it returns.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  std::string path(buffer, static_cast<size_t>(n));
  size_t cut = path.rfind(kPathSeparator);
  if (cut == std::string::npos) return std::string();
  // Keeps the trailing separator: "/opt/qm/bin/qm" gives "/opt/qm/bin/".
  return path.substr(0, cut + 1);
}

}  // namespace qm
