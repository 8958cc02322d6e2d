#include "definitions/token.h"

namespace qm {

CToken::CToken(std::string text) : m_source(text), m_remaining(std::move(text)) {}

bool CToken::MoreTokens() const {
  return m_lastPending || (!m_separator.empty() && m_remaining.find(m_separator) != std::string::npos);
}

std::string CToken::NextToken() {
  if (m_lastPending) {
    m_lastPending = false;
    return m_remaining;
  }
  size_t p = m_separator.empty() ? std::string::npos : m_remaining.find(m_separator);
  std::string token;
  if (p != std::string::npos) {
    token = m_remaining.substr(0, p);
    // The token and the separator's first character go; the rest of the
    // separator stays at the front of what remains.
    m_remaining.erase(0, p + 1);
  }
  m_started = true;
  if (m_separator.empty() || m_remaining.find(m_separator) == std::string::npos) m_lastPending = true;
  return token;
}

}  // namespace qm
