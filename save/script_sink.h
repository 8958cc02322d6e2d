// Script files: one <database>.sql per database in a folder, each loadable
// with `mariadb < file.sql`. A file is written under a temporary name and
// takes its own name only when its database is complete; a script that
// failed or was cut short leaves nothing behind, and an existing file is
// never overwritten.
#ifndef QUARRIMEND_SAVE_SCRIPT_SINK_H_
#define QUARRIMEND_SAVE_SCRIPT_SINK_H_

#include <string>

#include "engine/file.h"
#include "engine/text.h"
#include "save/statement_sink.h"

namespace qm {

class ScriptSink : public StatementSink {
 public:
  // folder: where the scripts go (it must exist); source: the data folder,
  // named in each script's header; now: the time the header names.
  ScriptSink(std::string folder, std::string source, const LocalTime& now = CurrentLocalTime());
  ~ScriptSink() override;
  ScriptSink(const ScriptSink&) = delete;
  ScriptSink& operator=(const ScriptSink&) = delete;

  // The file of the next database is <stored>.sql; without it the name the
  // catalogue shows is used.
  void SetStoredDatabaseName(const std::string& stored) override { stored_ = stored; }
  void SetDatabaseOptions(const DatabaseOptions& options) override { options_ = options; }
  bool BeginDatabase(const std::string& database, std::string* error) override;
  bool TableExists(const std::string&, const std::string&) override { return false; }
  bool Execute(const std::string& statement, std::string* error) override;
  bool ExecuteTrigger(const std::string& statement, std::string* error) override;
  // A "charset NAME" line: the client's own command, which also sets the
  // session's character sets (SET NAMES).
  void SetClientCharset(const std::string& charset) override;
  void Comment(const std::string& text) override;
  bool EndDatabase(std::string* error) override;
  void AbandonDatabase() override;

  // The path of the last script completed.
  const std::string& lastScript() const { return lastScript_; }

 private:
  bool Write(const std::string& text);
  bool Flush();
  // Closes and removes the part file.
  void Discard();

  std::string folder_;
  std::string source_;
  std::string written_;   // the header's time
  std::string stored_;    // the next database's stored name
  DatabaseOptions options_;  // the next database's defaults
  std::string path_;      // the script's own name
  std::string partPath_;  // the name it is written under until complete
  std::string lastScript_;
  File file_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace qm

#endif  // QUARRIMEND_SAVE_SCRIPT_SINK_H_
