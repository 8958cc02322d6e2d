/*
 * Checks the three folders of a recovery run and gives the dialog its starting texts.
 * CheckRunSettings stops at the first failing path and fills RunSettings only after all three
 * pass, so a failed check leaves *settings untouched.
 */
#include "run/run_settings.h"

#include "engine/folder.h"

namespace qm {

const char kInvalidDatabasePath[] = "Please select valid database file path to continue the recovery process.";
const char kInvalidTempPath[] = "Please select valid temporary file path to continue the recovery process.";
const char kInvalidLogPath[] = "Please select valid Log file path to continue the recovery process.";

std::string CheckRunSettings(const std::string& database, const std::string& temp,
                             const std::string& log, RunSettings* settings) {
  // Only the data path must be a directory; the temporary and log paths need only exist.
  if (!IsDirectory(database)) return kInvalidDatabasePath;
  if (!PathExists(temp)) return kInvalidTempPath;
  if (!PathExists(log)) return kInvalidLogPath;
  settings->m_strDatabasePath = WithTrailingSeparator(database);
  settings->m_strTempPath = WithTrailingSeparator(temp);
  settings->m_strLogFolder = WithTrailingSeparator(log);
  return std::string();
}

std::string BrowsedFolderText(const std::string& chosen) { return WithTrailingSeparator(chosen); }

std::string BrowsedLogFolderText(const std::string& chosen) {
  const char* space = " \t\r\n\v\f";
  size_t first = chosen.find_first_not_of(space);
  // A text of white space alone yields empty, which leaves the edit box unchanged.
  if (first == std::string::npos) return std::string();
  size_t last = chosen.find_last_not_of(space);
  // For "  abc " first is 2 and last is 4, so the length is 3 and the result is "abc".
  std::string trimmed = chosen.substr(first, last - first + 1);
  // Unlike BrowsedFolderText, this adds no trailing separator.
  return IsDirectory(trimmed) ? trimmed : std::string();
}

RunSettingsDefaults DefaultRunSettings() {
  // The database field stays default-constructed, so it is empty.
  RunSettingsDefaults d;
  d.temp = TemporaryFolder();
  d.log = DesktopFolder();
  return d;
}

}  // namespace qm
