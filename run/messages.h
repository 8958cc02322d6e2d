// Texts the user sees in message boxes, the output pane and the log.
#ifndef QUARRIMEND_RUN_MESSAGES_H_
#define QUARRIMEND_RUN_MESSAGES_H_

namespace qm {

constexpr char kProductCaption[] = "Quarrimend v22.08";
// Shown in a message box when the Open command, a tree click or a paging command or export
// (BeginWork) arrives while a process runs.
constexpr char kWaitForRunning[] = "Please wait for the running process.";
// Shown by OnCloseRequest while a process runs; the window then stays open.
constexpr char kStopToClose[] = "Please stop the running process to close the application.";
constexpr char kStopToContinue[] = "Please stop the running process to continue the process.";
constexpr char kAskStop[] = "Are you sure to stop the running process?";
constexpr char kAskClose[] = "Do you want to close the application?";
// Followed by the log file's name when the window closes, but only if that file exists.
constexpr char kLogPathPrefix[] = "Log file path : ";
constexpr char kLogCannotBeCreated[] = "Log file cannot be created: ";
// Appended to the database path at the start of a run; the result is logged and shown in the
// output pane.
constexpr char kSelectedForRecovery[] = " File is selected for recovery....";
// Logged before the data folder, and only when the folder is not empty.
constexpr char kDataFolderLogPrefix[] = "MySql database File Path:\t";
constexpr char kFindingDatabases[] = "Finding Database and tables";
constexpr char kProcessingIbdata[] = "Processing ibdata1 File";
constexpr char kIbdataNotOpened[] = "ibdata1 File cannot be open";
// Yes/no question asked when ibdata1 in the data folder cannot be loaded and no stop was
// requested; yes opens a file browser.
constexpr char kAskBrowseIbdata[] = "Ibdata1File Cannot be opened.Do you want to browse ibdata1 File Manually?";
constexpr char kBrowsedIbdataNotOpened[] = "Manually browse ibdata1 File cannot be open";
// The output pane's closing line of a scan; kScanCompleted goes to the message box and, with a
// period and CR LF, to the caption and the log.
constexpr char kScanCompletedLine[] = "scanning completed.";
constexpr char kScanCompleted[] = "Scanning completed for selected database file(s)";
constexpr char kScanStopped[] = "Scanning stopped.";
// Followed by the data folder.
constexpr char kNoDatabasesFound[] = "No MySQL databases found in ";
// Wraps the clicked node's label together with kSelectionStartSuffix.
constexpr char kSelectionStartPrefix[] = "Please wait while ";
constexpr char kSelectionStartSuffix[] = " folder is scanning.";
// Before the table's label in the caption while its deleted rows are shown.
constexpr char kDeletedRowsOf[] = "Deleted rows of ";
constexpr char kSelectionDone[] = "Scanning process completed.";
constexpr char kFirstOutputLine[] = "select database file to continue the recovery process.";
constexpr char kStartCaption[] = "Select MySQL database file to continue the recovery process.";

}  // namespace qm

#endif  // QUARRIMEND_RUN_MESSAGES_H_
