/*
 * Writes a run's progress to a UTF-16LE text file. OpenForRun builds the file name from the folder
 * and start time, reopens the file for appending and writes a separator line; Append converts each
 * UTF-8 text before writing it. Every method takes the one mutex, so a write can never interleave
 * with a reopen or a close from another thread.
 */
#include "run/run_log.h"

#include <cstdio>

namespace qm {

std::string RunLog::FileNameFor(const std::string& folder, const LocalTime& t) {
  char stamp[96];
  // Each field is printed without padding; six ints of up to 11 characters plus five dashes need
  // at most 71 bytes, well within the 96-byte buffer.
  std::snprintf(stamp, sizeof stamp, "%d-%d-%d-%d-%d-%d", t.day, t.month, t.year, t.hour, t.minute,
                t.second);
  return folder + "VizoriRorederudu_log_" + stamp + ".txt";
}

bool RunLog::OpenForRun(const std::string& folder, const LocalTime& time) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_strLogFileName = FileNameFor(folder, time);
  // The name is replaced before the open, so after a failed open FileName reports the new path
  // while the log stays closed.
  m_fileLog.Close();
  bool created = false;
  if (!m_fileLog.OpenForAppend(m_strLogFileName, &created)) return false;
  static const unsigned char kByteOrderMark[2] = {0xFF, 0xFE};
  // The mark goes only at the start of a newly created file, never into the middle of an existing
  // log.
  if (created && !m_fileLog.Write(kByteOrderMark, sizeof kByteOrderMark)) return false;
  // CR LF, 80 asterisks and CR LF make 84 ASCII characters, written as 168 bytes once converted.
  std::string separator = "\r\n" + std::string(80, '*') + "\r\n";
  std::string units = Utf8ToUtf16le(separator);
  return m_fileLog.Write(units.data(), units.size());
}

bool RunLog::Append(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // No line end is added; callers supply their own.
  std::string units = Utf8ToUtf16le(text);
  return m_fileLog.Write(units.data(), units.size());
}

void RunLog::Close() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_fileLog.Close();
}

bool RunLog::IsOpen() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_fileLog.IsOpen();
}

std::string RunLog::FileName() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_strLogFileName;
}

}  // namespace qm
