// The three folders of a recovery run, as the "Select Database File" dialog
// checks and keeps them.
#ifndef QUARRIMEND_RUN_RUN_SETTINGS_H_
#define QUARRIMEND_RUN_RUN_SETTINGS_H_

#include <string>

namespace qm {

struct RunSettings {
  std::string m_strDatabasePath;  // data folder to scan, with a trailing separator
  std::string m_strTempPath;      // temporary folder, with a trailing separator
  std::string m_strLogFolder;     // folder of the log file, with a trailing separator
  // False: the run writes no log file (the command-line tool without
  // --log-dir).
  bool m_bWriteLog = true;
};

extern const char kInvalidDatabasePath[];
extern const char kInvalidTempPath[];
extern const char kInvalidLogPath[];

// Checks the three texts in the dialog's order: the data folder must be an
// existing folder, the temporary and log texts existing entries. Returns the
// message of the first failing check, or empty after storing the three
// texts, each with a trailing separator, in *settings.
std::string CheckRunSettings(const std::string& database, const std::string& temp,
                             const std::string& log, RunSettings* settings);

// The text a folder browser puts into the data or temporary edit box.
std::string BrowsedFolderText(const std::string& chosen);
// The text the log folder browser puts into its edit box: the chosen path
// without surrounding white space, when it names an existing folder; empty
// (leave the box as it is) otherwise.
std::string BrowsedLogFolderText(const std::string& chosen);

// The dialog's initial texts.
struct RunSettingsDefaults {
  std::string database;  // empty
  std::string temp;      // the system's temporary folder
  std::string log;       // the user's desktop folder (created when missing)
};
RunSettingsDefaults DefaultRunSettings();

}  // namespace qm

#endif  // QUARRIMEND_RUN_RUN_SETTINGS_H_
