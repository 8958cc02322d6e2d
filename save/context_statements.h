// The statements that recreate a trigger or a view in the session it was
// created in, and a database with its own defaults. One builder for both
// ways of saving: a script writes these statements, a server runs them.
//
// A trigger's body and a view's query are parsed again by every server that
// loads them, in the session they were created in: the client's character
// set (the bytes of the statement), the connection's collation (that of the
// literals in it) and, for a trigger, the SQL mode (PIPES_AS_CONCAT,
// ANSI_QUOTES, NO_BACKSLASH_ESCAPES ... change what its text means). The
// statements keep the export's own values in user variables, set the
// object's, create it, and set the export's back:
//   SET @QM_CONTEXT_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT, ...
//   (charset latin1)               a script's client reads the next in latin1
//   SET CHARACTER_SET_CLIENT=latin1, COLLATION_CONNECTION=latin1_swedish_ci
//   SET SQL_MODE='PIPES_AS_CONCAT'
//   CREATE TRIGGER ...             (its bytes as stored: latin1)
//   (charset utf8mb4)
//   SET SQL_MODE=@QM_CONTEXT_SQL_MODE, CHARACTER_SET_CLIENT=...
#ifndef QUARRIMEND_SAVE_CONTEXT_STATEMENTS_H_
#define QUARRIMEND_SAVE_CONTEXT_STATEMENTS_H_

#include <string>
#include <string_view>
#include <vector>

#include "definitions/db_options.h"
#include "definitions/trigger_script.h"
#include "definitions/view_script.h"

namespace qm {

// The session an export runs in (a script's header sets it, the server sink
// sets it on the connection); an object created in the same session needs
// no statement around it.
constexpr char kExportCharset[] = "utf8mb4";
constexpr char kExportCollation[] = "utf8mb4_general_ci";
constexpr char kExportSqlMode[] = "NO_AUTO_VALUE_ON_ZERO,ALLOW_INVALID_DATES";

struct ObjectStatements {
  std::string note;              // a remark for a person reading a script; may be empty
  std::string keep;              // keeps the session's values; empty when none change
  std::string charset;           // the character set set and create are in; empty: the export's
  std::vector<std::string> set;  // the object's creation context
  std::string create;            // CREATE TRIGGER or CREATE VIEW
  std::string restore;           // sets the kept values back; empty when none change
};

// A trigger: its statement in the bytes of its client's character set when
// the file names that character set, else read as UTF-8 (or Windows-1252)
// in the export's session; its SQL mode when the file gives one.
ObjectStatements StatementsOfTrigger(const StoredTrigger& trigger);

// A view: its query in the bytes of its client's character set, and its
// name written in that character set too (through the C library's
// converters; an ASCII name as it is). A name that cannot be written so keeps the
// view in UTF-8 (its view_body_utf8= query) with the export's client
// character set and the view's connection collation, and says so in note.
ObjectStatements StatementsOfView(const StoredView& view);

// CREATE DATABASE IF NOT EXISTS `name` with the defaults db.opt gave:
// CHARACTER SET and COLLATE when the collation is one of the character
// set's (its name starts with the set's name and "_"), COLLATE alone (which
// implies its character set) when they disagree, CHARACTER SET alone when
// there is no collation; nothing when db.opt gave neither.
std::string CreateDatabaseStatement(std::string_view database, const DatabaseOptions& options);

}  // namespace qm

#endif  // QUARRIMEND_SAVE_CONTEXT_STATEMENTS_H_
