// A view's .frm file (a text file starting with TYPE=VIEW) to the statement
// that creates the view.
#ifndef QUARRIMEND_DEFINITIONS_VIEW_SCRIPT_H_
#define QUARRIMEND_DEFINITIONS_VIEW_SCRIPT_H_

#include <string>
#include <string_view>

#include "definitions/creation_context.h"

namespace qm {

// The view's name from the path of its file: the file name without its
// extension, with the server's file-name encoding undone (v@002d1.frm is v-1).
std::string ViewNameFromPath(const std::string& path);

// Returns the CREATE VIEW statement; empty when the file cannot be opened.
std::string BuildViewScript(const std::string& path);

// The statement for a view file whose bytes are already read; path gives the
// name as above.
std::string BuildViewScriptFromText(const std::string& path, std::string_view bytes);

// The statement that recreates the view for whoever runs it: "CREATE
// ALGORITHM=... SQL SECURITY ... VIEW `name` AS <query>", with the file's
// algorithm, security and check option, without a DEFINER clause and
// without a final semicolon. Empty when the file cannot be opened or holds
// no query.
std::string ViewStatementWithoutDefiner(const std::string& path);
std::string ViewStatementWithoutDefinerFromText(const std::string& path, std::string_view bytes);

// A view file as the export recreates the view. The query= line holds the
// query in the bytes of the client's character set the view was created
// with (the context's clientCharset); view_body_utf8= holds it in UTF-8.
struct StoredView {
  std::string name;         // from the file name, UTF-8
  std::string algorithm;    // UNDEFINED, MERGE or TEMPTABLE
  std::string security;     // DEFINER or INVOKER
  std::string query;        // query=, escapes undone, bytes as stored
  std::string queryUtf8;    // view_body_utf8=, escapes undone; empty when none
  std::string checkOption;  // "", " WITH LOCAL CHECK OPTION" or " WITH CASCADED CHECK OPTION"
  CreationContext context;  // client character set and connection collation
};

// Reads the view file at path (whose name gives the view's). False when the
// file cannot be opened or holds no query.
bool ReadStoredView(const std::string& path, StoredView* view);
bool StoredViewFromText(const std::string& path, std::string_view bytes, StoredView* view);

// "CREATE ALGORITHM=... SQL SECURITY ... VIEW `name` AS <query>" with the
// view's clauses, name and query given in the bytes the statement is to be
// in (a back quote in the name doubled).
std::string CreateViewStatement(const StoredView& view, std::string_view name, std::string_view query);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_VIEW_SCRIPT_H_
