// A database folder's db.opt: the text file the server keeps the database's
// defaults in, one "key=value" line each:
//   default-character-set=latin1
//   default-collation=latin1_german1_ci
#ifndef QUARRIMEND_DEFINITIONS_DB_OPTIONS_H_
#define QUARRIMEND_DEFINITIONS_DB_OPTIONS_H_

#include <string>
#include <string_view>

namespace qm {

struct DatabaseOptions {
  // Empty when the file is missing or unreadable, has no such line, or its
  // value is no character set or collation name (IsCharsetName).
  std::string charset;
  std::string collation;
};

// The options of the database whose folder is given.
DatabaseOptions ReadDatabaseOptions(const std::string& databaseFolder);
DatabaseOptions DatabaseOptionsFromText(std::string_view bytes);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_DB_OPTIONS_H_
