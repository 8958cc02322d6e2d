// Folder services and paths.
//
// Paths use '/' where the desktop format of these folders used '\'. Folder
// paths kept in the run settings end with a separator; paths built from the
// catalogue are joined with one separator and every doubled separator is then
// made single.
#ifndef QUARRIMEND_ENGINE_FOLDER_H_
#define QUARRIMEND_ENGINE_FOLDER_H_

#include <string>
#include <string_view>
#include <vector>

namespace qm {

constexpr char kPathSeparator = '/';

struct FolderEntry {
  std::string name;
  bool is_directory = false;
};

// Lists the entries of folder whose names match pattern ("*" any run, "?" any
// one character, matched without regard to case; "*.*" matches every name,
// with or without a dot). "." and ".." are listed too, as a directory listing
// gives them; callers skip them. Entries come sorted by name without regard to
// case, so a listing is the same on every machine. An unreadable folder gives
// an empty list.
std::vector<FolderEntry> ListFolder(const std::string& folder, std::string_view pattern = "*.*");

// Wildcard match used by ListFolder.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// Splits "folder/pattern" at its last separator (the pattern form used by the
// catalogue scan) and lists it.
std::vector<FolderEntry> ListPattern(const std::string& folder_and_pattern);

// path itself when it exists; else the entry of its folder whose name equals
// its last component without regard to case (MySQL on Linux writes t.MYD where
// the reader asks for t.myd); else path unchanged.
std::string FindFileIgnoringCase(const std::string& path);

bool IsDirectory(const std::string& path);
// True for any existing file-system entry.
bool PathExists(const std::string& path);
bool MakeDirectory(const std::string& path);

// Replaces every run of separators by a single one.
std::string CollapseSeparators(std::string path);
// folder + separator + name, with doubled separators made single.
std::string JoinPath(std::string_view folder, std::string_view name);
// Appends a separator when path does not already end with one (and is not empty).
std::string WithTrailingSeparator(std::string path);
// Removes the trailing run of separators.
std::string WithoutTrailingSeparators(std::string path);
// The text after the last separator; the whole text when it holds none.
std::string_view LastComponent(std::string_view path);
// True when ASCII text a equals b without regard to case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);

// The system's temporary folder, with a trailing separator.
std::string TemporaryFolder();
// The user's desktop folder (created when missing), with a trailing separator.
std::string DesktopFolder();
// The folder of the running executable, with a trailing separator; empty when unknown.
std::string ExecutableFolder();

}  // namespace qm

#endif  // QUARRIMEND_ENGINE_FOLDER_H_
