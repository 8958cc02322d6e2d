// Where an export's statements go: script files in a folder, or a live
// server. The export hands statements over one at a time, database after
// database; a sink never drops, truncates or overwrites anything.
#ifndef QUARRIMEND_SAVE_STATEMENT_SINK_H_
#define QUARRIMEND_SAVE_STATEMENT_SINK_H_

#include <string>

#include "definitions/db_options.h"

namespace qm {

class StatementSink {
 public:
  virtual ~StatementSink() = default;

  // The database BeginDatabase starts next as stored: its folder's name in
  // the data folder, which is safe in file names. A script file is named
  // after it; a server has no use for it.
  virtual void SetStoredDatabaseName(const std::string&) {}
  // The defaults BeginDatabase creates that database with (its db.opt);
  // none given: the server's own.
  virtual void SetDatabaseOptions(const DatabaseOptions&) {}
  // Starts the statements of a database (its name as the catalogue shows
  // it). False, with the reason in *error, when nothing of it can be saved.
  virtual bool BeginDatabase(const std::string& database, std::string* error) = 0;
  // True when the target already holds the table (a server); a script has
  // no target to ask and says false.
  virtual bool TableExists(const std::string& database, const std::string& table) = 0;
  // Writes or runs one statement (no terminating semicolon). False, with
  // the reason in *error, when it failed; the export goes on.
  virtual bool Execute(const std::string& statement, std::string* error) = 0;
  // A CREATE TRIGGER statement (its body may hold semicolons).
  virtual bool ExecuteTrigger(const std::string& statement, std::string* error) = 0;
  // The character set the statements that follow are written in: a view's
  // or trigger's own, or (empty) the export's utf8mb4 again. A script tells
  // the command-line client, which finds the quotes, escapes and ends of
  // statements by it (a Shift-JIS or GBK character's second byte can be a
  // backslash); a server is told by the statements themselves.
  virtual void SetClientCharset(const std::string&) {}
  // True when statements run on a server as they come (then each trigger
  // gets its own line of success or failure).
  virtual bool RunsStatements() const { return false; }
  // A remark for a person reading a script; a server ignores it.
  virtual void Comment(const std::string& text) = 0;
  // Ends the database's statements (a script file is complete only now).
  virtual bool EndDatabase(std::string* error) = 0;
  // Ends a database whose statements were cut short (a stop): a script file
  // leaves nothing behind; by default the database is ended as usual.
  virtual void AbandonDatabase() {
    std::string ignored;
    EndDatabase(&ignored);
  }
};

}  // namespace qm

#endif  // QUARRIMEND_SAVE_STATEMENT_SINK_H_
