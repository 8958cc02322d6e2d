// Names of databases and tables as MySQL stores them in file names: letters,
// digits and '_' as they are, every other character encoded after an '@'
// (my@002dtable is my-table, @0G is U+00C0).
#ifndef QUARRIMEND_DEFINITIONS_FILE_NAME_H_
#define QUARRIMEND_DEFINITIONS_FILE_NAME_H_

#include <string>
#include <string_view>

namespace qm {

// The name a stored file name stands for, in UTF-8. An '@' that starts no
// valid sequence is kept as it is, and so are other characters the encoding
// never writes; "@@@" (or an encoded U+0000) ends the name, as in the server.
// A name that starts with "#mysql50#" was stored without encoding: the text
// after that prefix is the name.
std::string DecodeFileName(std::string_view stored);

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_FILE_NAME_H_
