// CToken: splits a text at a separator string, one token at a time.
#ifndef QUARRIMEND_DEFINITIONS_TOKEN_H_
#define QUARRIMEND_DEFINITIONS_TOKEN_H_

#include <string>

namespace qm {

class CToken {
 public:
  explicit CToken(std::string text);
  void SetSeparator(std::string separator) { m_separator = std::move(separator); }
  bool MoreTokens() const;
  std::string NextToken();

 private:
  std::string m_source;
  std::string m_remaining;
  std::string m_separator = " ";
  bool m_started = false;
  bool m_lastPending = false;
};

}  // namespace qm

#endif  // QUARRIMEND_DEFINITIONS_TOKEN_H_
