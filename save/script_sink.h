// Script files: one <database>.sql per database in a folder, each loadable
// with `mariadb < file.sql`. A file is written under a temporary name and
// takes its own name only when its database is complete.
#ifndef QUARRIMEND_SAVE_SCRIPT_SINK_H_
#define QUARRIMEND_SAVE_SCRIPT_SINK_H_

#include <string>

#include "engine/file.h"
#include "save/statement_sink.h"

namespace qm {

class ScriptSink : public StatementSink {
 public:
  // folder: where the scripts go (it must exist); source: the data folder,
  // named in each script's header.
  ScriptSink(std::string folder, std::string source);
  ~ScriptSink() override;

  bool BeginDatabase(const std::string& database, std::string* error) override;
  bool TableExists(const std::string&, const std::string&) override { return false; }
  bool Execute(const std::string& statement, std::string* error) override;
  bool ExecuteTrigger(const std::string& statement, std::string* error) override;
  void Comment(const std::string& text) override;
  bool EndDatabase(std::string* error) override;

 private:
  bool Write(const std::string& text);

  std::string folder_;
  std::string source_;
  std::string path_;      // the script's own name
  std::string partPath_;  // the name it is written under until complete
  File file_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace qm

#endif  // QUARRIMEND_SAVE_SCRIPT_SINK_H_
