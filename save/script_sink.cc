#include "save/script_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "definitions/trigger_script.h"
#include "engine/folder.h"
#include "save/context_statements.h"
#include "save/sql_text.h"

namespace qm {

namespace {

// Writes go out in blocks of this size.
constexpr size_t kWriteBlock = 4u << 20;

// The session settings a script changes, saved first and set back at its
// end: the user variable that keeps each, and the variable.
struct SavedSetting {
  const char* keep;
  const char* variable;
};
constexpr SavedSetting kSavedSettings[] = {
    {"@QM_OLD_CHARACTER_SET_CLIENT", "CHARACTER_SET_CLIENT"},
    {"@QM_OLD_CHARACTER_SET_RESULTS", "CHARACTER_SET_RESULTS"},
    {"@QM_OLD_COLLATION_CONNECTION", "COLLATION_CONNECTION"},
    {"@QM_OLD_TIME_ZONE", "TIME_ZONE"},
    {"@QM_OLD_FOREIGN_KEY_CHECKS", "FOREIGN_KEY_CHECKS"},
    {"@QM_OLD_UNIQUE_CHECKS", "UNIQUE_CHECKS"},
    {"@QM_OLD_SQL_MODE", "SQL_MODE"},
};

std::string TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

std::string TimeText(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", t.year);
  return std::string(buf) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day) + " " + TwoDigits(t.hour) + ":" +
         TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

// A text for a "-- " comment line: line breaks (which would end the comment)
// become spaces.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}


// The statement that makes database the current one. The command-line
// client reads a line starting with USE itself and does not understand a
// doubled back quote or a backslash in the name; with those, the statement
// starts with a comment so that it goes to the server as it is.
std::string UseStatement(const std::string& database) {
  bool plain = database.find_first_of("`\\") == std::string::npos;
  return std::string(plain ? "" : "/* the server's USE */ ") + "USE " + QuoteIdentifier(database) + ";\n";
}

std::string ErrorText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

ScriptSink::ScriptSink(std::string folder, std::string source, const LocalTime& now)
    : folder_(std::move(folder)), source_(std::move(source)), written_(TimeText(now)) {}

ScriptSink::~ScriptSink() { Discard(); }

bool ScriptSink::BeginDatabase(const std::string& database, std::string* error) {
  Discard();
  std::string stem = stored_.empty() ? database : stored_;
  stored_.clear();
  const DatabaseOptions options = options_;
  options_ = DatabaseOptions();
  // A name that is no file name (a separator in it, or a dot name) cannot
  // name a script.
  if (stem.empty() || stem == "." || stem == ".." || stem.find('/') != std::string::npos) {
    if (error) *error = "no script file can be named after database " + database;
    return false;
  }
  path_ = JoinPath(folder_, stem + ".sql");
  partPath_ = JoinPath(folder_, "." + stem + ".sql.part");
  if (PathExists(path_)) {
    if (error) *error = path_ + " exists already; it is not overwritten";
    path_.clear();
    partPath_.clear();
    return false;
  }
  // A part file left by an earlier run that did not end is this program's
  // own; removed first, so that nothing else (a link) is written through.
  ::unlink(partPath_.c_str());
  failed_ = false;
  buffer_.clear();
  if (!file_.Create(partPath_)) {
    if (error) *error = ErrorText("cannot create", partPath_);
    partPath_.clear();
    path_.clear();
    return false;
  }

  std::string header;
  header += "-- SQL script of the database " + OneLine(QuoteIdentifier(database)) + ", written by Quarrimend\n";
  header += "-- from the data folder " + OneLine(source_) + "\n";
  header += "-- on " + written_ + " (local time).\n";
  header += "-- Load it with: mariadb < " + OneLine(stem) + ".sql\n\n";
  for (const SavedSetting& s : kSavedSettings) header += std::string("SET ") + s.keep + "=@@" + s.variable + ";\n";
  // Rows go in as they were: no checks of other tables' keys while tables
  // fill, id 0 stays 0, and a date the original server took in
  // ALLOW_INVALID_DATES mode (2024-02-30) is not turned into a zero date.
  header += std::string("SET NAMES ") + kExportCharset + " COLLATE " + kExportCollation +
            ";\n"
            "SET TIME_ZONE='+00:00';\n"
            "SET FOREIGN_KEY_CHECKS=0;\n"
            "SET UNIQUE_CHECKS=0;\n"
            "SET SQL_MODE='" +
            kExportSqlMode + "';\n\n";
  header += CreateDatabaseStatement(database, options) + ";\n";
  header += UseStatement(database);
  if (!Write(header)) {
    if (error) *error = ErrorText("cannot write", partPath_);
    Discard();
    return false;
  }
  return true;
}

bool ScriptSink::Execute(const std::string& statement, std::string* error) {
  if (!file_.IsOpen()) {
    if (error) *error = "no database begun";
    return false;
  }
  if (!Write(statement) || !Write(";\n")) {
    if (error) *error = ErrorText("cannot write", partPath_);
    return false;
  }
  return true;
}

bool ScriptSink::ExecuteTrigger(const std::string& statement, std::string* error) {
  if (!file_.IsOpen()) {
    if (error) *error = "no database begun";
    return false;
  }
  // The delimiter gets a line of its own: a statement may end in a comment.
  std::string delimiter = DelimiterFor(statement);
  if (!Write("DELIMITER " + delimiter + "\n" + statement + "\n" + delimiter + "\nDELIMITER ;\n")) {
    if (error) *error = ErrorText("cannot write", partPath_);
    return false;
  }
  return true;
}

void ScriptSink::SetClientCharset(const std::string& charset) {
  if (!file_.IsOpen()) return;
  // The name comes from a file only when IsCharsetName took it: a word.
  Write("charset " + (charset.empty() ? std::string(kExportCharset) : charset) + "\n");
}

void ScriptSink::Comment(const std::string& text) {
  if (!file_.IsOpen()) return;
  std::string lines;
  size_t start = 0;
  // Each round takes one line of the text: bounded by its size.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines += "-- " + OneLine(text.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  Write(lines);
}

bool ScriptSink::EndDatabase(std::string* error) {
  if (!file_.IsOpen()) {
    if (error) *error = "no database begun";
    return false;
  }
  std::string footer = "\n";
  // Set back in the opposite order: the character set before the collation.
  for (size_t i = std::size(kSavedSettings); i-- > 0;)
    footer += std::string("SET ") + kSavedSettings[i].variable + "=" + kSavedSettings[i].keep + ";\n";
  footer += "-- End of the script.\n";
  if (!Write(footer) || !Flush()) {
    if (error) *error = ErrorText("cannot write", partPath_);
    Discard();
    return false;
  }
  file_.Close();
  // The part file takes its name only when no file has it: link() never
  // replaces one, and the part's own name is then removed.
  if (::link(partPath_.c_str(), path_.c_str()) == 0) {
    ::unlink(partPath_.c_str());
  } else if (errno == EEXIST) {
    if (error) *error = path_ + " exists already; it is not overwritten";
    Discard();
    return false;
  } else if (PathExists(path_) || std::rename(partPath_.c_str(), path_.c_str()) != 0) {
    // A file system without links: renamed when the name is still free.
    if (error) *error = ErrorText("cannot rename the script to", path_);
    Discard();
    return false;
  }
  lastScript_ = path_;
  path_.clear();
  partPath_.clear();
  return true;
}

void ScriptSink::AbandonDatabase() { Discard(); }

bool ScriptSink::Write(const std::string& text) {
  if (failed_ || !file_.IsOpen()) return false;
  // A long text (a whole INSERT) goes out as it is, after what waits.
  if (text.size() >= kWriteBlock / 8) {
    if (!Flush()) return false;
    if (!file_.Write(text.data(), text.size())) failed_ = true;
    return !failed_;
  }
  buffer_ += text;
  if (buffer_.size() >= kWriteBlock) return Flush();
  return true;
}

bool ScriptSink::Flush() {
  if (failed_ || !file_.IsOpen()) return false;
  if (!buffer_.empty() && !file_.Write(buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
  if (buffer_.capacity() > 2 * kWriteBlock) buffer_.shrink_to_fit();
  return !failed_;
}

void ScriptSink::Discard() {
  if (file_.IsOpen()) file_.Close();
  if (!partPath_.empty()) ::unlink(partPath_.c_str());
  partPath_.clear();
  path_.clear();
  buffer_.clear();
  failed_ = false;
}

}  // namespace qm
