// The run log: a UTF-16LE text file of a run's progress, one per run, named
// after the local time the run started.
#ifndef QUARRIMEND_RUN_RUN_LOG_H_
#define QUARRIMEND_RUN_RUN_LOG_H_

#include <mutex>
#include <string>

#include "engine/file.h"
#include "engine/text.h"

namespace qm {

class RunLog {
 public:
  // folder + "VizoriRorederudu_log_" + "d-m-yyyy-h-m-s" + ".txt" (no leading zeros).
  static std::string FileNameFor(const std::string& folder, const LocalTime& time);

  // Starts the log of a run: closes the previous file, creates the new one
  // with a byte-order mark (or appends to an existing file of the same name,
  // without a mark) and writes the separator line. False when the file cannot
  // be created or written.
  bool OpenForRun(const std::string& folder, const LocalTime& time);
  // Appends text (UTF-8, written as UTF-16LE, no terminator). False when the
  // log is closed or the write fails.
  bool Append(const std::string& text);
  void Close();
  bool IsOpen() const;
  // Full path of the current run's log; empty before the first run.
  std::string FileName() const;

 private:
  mutable std::mutex m_mutex;
  File m_fileLog;
  std::string m_strLogFileName;
};

}  // namespace qm

#endif  // QUARRIMEND_RUN_RUN_LOG_H_
