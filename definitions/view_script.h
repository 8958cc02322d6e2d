// A view's .frm file (a text file starting with TYPE=VIEW) to the statement
// that creates the view.
#ifndef QUARRIMEND_DEFINITIONS_VIEW_SCRIPT_H_
#define QUARRIMEND_DEFINITIONS_VIEW_SCRIPT_H_

#include <string>
#include <string_view>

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

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_VIEW_SCRIPT_H_
