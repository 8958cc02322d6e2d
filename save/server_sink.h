// Statements run on a live server. Nothing on the server is dropped,
// truncated or overwritten: a database is created only when missing, and a
// table the server already has is left alone (the export skips it).
#ifndef QUARRIMEND_SAVE_SERVER_SINK_H_
#define QUARRIMEND_SAVE_SERVER_SINK_H_

#include <string>

#include "save/server_connection.h"
#include "save/statement_sink.h"

namespace qm {

// BeginDatabase sets the session up as a script's header does (utf8mb4
// with utf8mb4_general_ci, time zone UTC, no foreign-key or unique checks, SQL_MODE
// NO_AUTO_VALUE_ON_ZERO,ALLOW_INVALID_DATES), creates the database when missing and makes it the
// current one; EndDatabase sets the session's own values back. TableExists
// asks information_schema; when the question itself fails it says true, so
// that the table is left alone.
class ServerSink : public StatementSink {
 public:
  explicit ServerSink(ServerConnection& connection) : connection_(connection) {}

  void SetDatabaseOptions(const DatabaseOptions& options) override { options_ = options; }

  bool BeginDatabase(const std::string& database, std::string* error) override;
  bool TableExists(const std::string& database, const std::string& table) override;
  bool Execute(const std::string& statement, std::string* error) override;
  bool ExecuteTrigger(const std::string& statement, std::string* error) override;
  bool RunsStatements() const override { return true; }
  void Comment(const std::string&) override {}
  bool EndDatabase(std::string* error) override;

 private:
  ServerConnection& connection_;
  DatabaseOptions options_;  // the next database's defaults
  // The export's session settings are in force; the session's own values
  // wait in user variables until EndDatabase sets them back.
  bool settingsActive_ = false;
};

}  // namespace qm

#endif  // QUARRIMEND_SAVE_SERVER_SINK_H_
