// The letters MySQL's file-name encoding writes as '@' and two characters
// (@0G is U+00C0, @1j is U+00DF); every other character it encodes is written
// as '@' and four lower-case hex digits.
#ifndef QUARRIMEND_DEFINITIONS_FILE_NAME_LETTERS_H_
#define QUARRIMEND_DEFINITIONS_FILE_NAME_LETTERS_H_

#include <cstddef>
#include <cstdint>

namespace qm {

struct FileNameLetter {
  char first;
  char second;
  uint16_t code_point;
};

extern const FileNameLetter kFileNameLetters[];
extern const size_t kFileNameLetterCount;

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_FILE_NAME_LETTERS_H_
