#include "save/server_sink.h"

#include <string>
#include <vector>

#include "save/context_statements.h"
#include "save/sql_text.h"

namespace qm {

namespace {

// The session settings of an export, as a script sets them at its start:
// each setting's variable, the value the export runs with, and the user
// variable that keeps the session's own value until the database ends.
struct SessionSetting {
  const char* variable;
  std::string value;
  const char* saved;
};

std::vector<SessionSetting> SessionSettings() {
  return {
    {"CHARACTER_SET_CLIENT", QuoteString(kExportCharset), "@QM_OLD_CHARACTER_SET_CLIENT"},
    {"CHARACTER_SET_RESULTS", QuoteString(kExportCharset), "@QM_OLD_CHARACTER_SET_RESULTS"},
    {"COLLATION_CONNECTION", QuoteString(kExportCollation), "@QM_OLD_COLLATION_CONNECTION"},
    {"TIME_ZONE", "'+00:00'", "@QM_OLD_TIME_ZONE"},
    {"FOREIGN_KEY_CHECKS", "0", "@QM_OLD_FOREIGN_KEY_CHECKS"},
    {"UNIQUE_CHECKS", "0", "@QM_OLD_UNIQUE_CHECKS"},
    {"SQL_MODE", QuoteString(kExportSqlMode), "@QM_OLD_SQL_MODE"},
  };
}

}  // namespace

bool ServerSink::BeginDatabase(const std::string& database, std::string* error) {
  // The settings come first: the session's own values are kept once, when
  // no database of this sink is open.
  if (!settingsActive_) {
    std::string save = "SET ";
    std::string set = "SET ";
    for (const SessionSetting& s : SessionSettings()) {
      if (save != "SET ") {
        save += ", ";
        set += ", ";
      }
      save += std::string(s.saved) + " = @@SESSION." + s.variable;
      set += std::string("SESSION ") + s.variable + " = " + s.value;
    }
    if (!connection_.Execute(save, error) || !connection_.Execute(set, error)) return false;
    settingsActive_ = true;
  }
  const DatabaseOptions options = options_;
  options_ = DatabaseOptions();
  if (!connection_.Execute(CreateDatabaseStatement(database, options), error)) return false;
  return connection_.Execute("USE " + QuoteIdentifier(database), error);
}

// The names go in as escaped string literals: the export's SQL_MODE keeps
// backslash escapes. Views are in information_schema.TABLES as well.
bool ServerSink::TableExists(const std::string& database, const std::string& table) {
  std::string count;
  std::string error;
  if (!connection_.QueryValue("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = " +
                                  QuoteString(database) + " AND TABLE_NAME = " + QuoteString(table),
                              &count, &error))
    return true;  // unknown: the table is left alone
  return count != "0";
}

bool ServerSink::Execute(const std::string& statement, std::string* error) {
  return connection_.Execute(statement, error);
}

bool ServerSink::ExecuteTrigger(const std::string& statement, std::string* error) {
  // One call: without multiple statements per call the server reads the
  // whole text, semicolons of the body included, as one statement.
  return connection_.Execute(statement, error);
}

bool ServerSink::EndDatabase(std::string* error) {
  if (!settingsActive_) return true;
  std::string restore = "SET ";
  for (const SessionSetting& s : SessionSettings()) {
    if (restore != "SET ") restore += ", ";
    restore += std::string("SESSION ") + s.variable + " = " + s.saved;
  }
  if (!connection_.Execute(restore, error)) return false;
  settingsActive_ = false;
  return true;
}

}  // namespace qm
