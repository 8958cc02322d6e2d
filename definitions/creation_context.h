// The session a view or trigger was created in, as its file stores it: the
// client's character set (the one its statement's bytes are in), the
// connection's collation (that of its string literals) and, for a trigger,
// the SQL mode (a number: the server's sql_mode bits) and the database's
// collation. The server reads each object back in the same session; a
// statement that recreates it needs that session too.
#ifndef QUARRIMEND_DEFINITIONS_CREATION_CONTEXT_H_
#define QUARRIMEND_DEFINITIONS_CREATION_CONTEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

struct CreationContext {
  // Names as stored ("latin1", "latin1_swedish_ci"); empty when the file
  // has none or one that is no character set or collation name.
  std::string clientCharset;        // character_set_client
  std::string connectionCollation;  // collation_connection
  std::string databaseCollation;    // the database's collation (triggers)
  bool hasSqlMode = false;          // triggers: sql_modes= gave a number
  uint64_t sqlMode = 0;
};

// A character set or collation name as the server writes them: ASCII
// letters, digits and underscores, 1 to 64 of them. Nothing else read from a
// file is put into a SET statement.
bool IsCharsetName(std::string_view name);

// A stored name, kept when it is one (IsCharsetName), else empty.
std::string CharsetNameOrEmpty(std::string_view name);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_CREATION_CONTEXT_H_
