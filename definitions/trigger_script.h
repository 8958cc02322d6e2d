// A .TRG file to a script of its CREATE TRIGGER statements.
//
// The file's "triggers=" line lists every trigger of the table as a quoted,
// escaped item: 'CREATE DEFINER=`root`@`localhost` TRIGGER t1 ...' 'CREATE ...'
// (in the order the server fires them). Each statement is shown from its
// TRIGGER keyword on, after "CREATE ": the definer clause is dropped.
#ifndef QUARRIMEND_DEFINITIONS_TRIGGER_SCRIPT_H_
#define QUARRIMEND_DEFINITIONS_TRIGGER_SCRIPT_H_

#include <string>
#include <string_view>
#include <vector>

#include "definitions/creation_context.h"

namespace qm {

// Receives the statements when they are sent to a server instead of being
// written into the script (the save-in-database mode).
class TriggerStatementSink {
 public:
  virtual ~TriggerStatementSink() = default;
  // Executes one statement; returns false when the server refused it.
  virtual bool Execute(const std::string& statement) = 0;
  // Reports a progress line ("Trigger Created Successfully." ...).
  virtual void Report(const std::string& line) = 0;
};

// Returns the script (each statement between "DELIMITER $$" and "DELIMITER ;"
// lines); empty when the file cannot be opened or holds no trigger. With a
// sink, the statements go to it and the result stays empty.
std::string BuildTriggerScript(const std::string& path, TriggerStatementSink* sink = nullptr);

// The same for a file whose bytes are already read.
std::string BuildTriggerScriptFromText(std::string_view bytes, TriggerStatementSink* sink = nullptr);

// One stored trigger definition ("CREATE DEFINER=... TRIGGER ...", escapes
// already undone) as "CREATE TRIGGER ...", surrounding white space removed;
// empty when it holds no TRIGGER keyword.
std::string TriggerStatementWithoutDefiner(std::string_view stored);

// The CREATE TRIGGER statements of a trigger file, in the order the file
// lists them (the order the server fires them in), each without its definer
// clause and without a delimiter; empty when the file cannot be opened or
// holds no trigger.
std::vector<std::string> TriggerStatements(const std::string& path);
std::vector<std::string> TriggerStatementsFromText(std::string_view bytes);

// One trigger of a trigger file as the export recreates it: its CREATE
// TRIGGER statement without the definer clause, in the bytes the file holds
// (those of the client's character set it was created with, which the
// context names), and the session it was created in. The file's lines
// sql_modes=, client_cs_names=, connection_cl_names= and db_cl_names= list
// one item per trigger, in the order of its triggers= line.
struct StoredTrigger {
  std::string statement;
  CreationContext context;
};

// The triggers of a trigger file, in file order; an item of a list that is
// damaged or short leaves that part of the context empty. Empty when the
// file cannot be opened or holds no trigger.
std::vector<StoredTrigger> StoredTriggers(const std::string& path);
std::vector<StoredTrigger> StoredTriggersFromText(std::string_view bytes);

// A delimiter for a CREATE TRIGGER statement that does not occur in it:
// "$$", or a longer run of '$' than any in it.
std::string DelimiterFor(const std::string& statement);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_TRIGGER_SCRIPT_H_
