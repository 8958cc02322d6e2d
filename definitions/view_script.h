// A view's .frm file (a text file starting with TYPE=VIEW) to the statement
// that creates the view.
#ifndef QUARRIMEND_DEFINITIONS_VIEW_SCRIPT_H_
#define QUARRIMEND_DEFINITIONS_VIEW_SCRIPT_H_

#include <string>

namespace qm {

// Returns the CREATE VIEW statement; empty when the file cannot be opened.
std::string BuildViewScript(const std::string& path);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_VIEW_SCRIPT_H_
