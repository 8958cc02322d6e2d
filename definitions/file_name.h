// Names of databases and tables as MySQL stores them in file names: letters,
// digits and '_' as they are, every other character encoded after an '@'
// (my@002dtable is my-table).
#ifndef QUARRIMEND_DEFINITIONS_FILE_NAME_H_
#define QUARRIMEND_DEFINITIONS_FILE_NAME_H_

#include <string>
#include <string_view>

namespace qm {

// The name a stored file name stands for, in UTF-8. Text that is not a valid
// encoding is kept as it is.
std::string DecodeFileName(std::string_view stored);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_FILE_NAME_H_
