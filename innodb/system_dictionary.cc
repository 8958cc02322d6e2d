#include "engine/table_reader.h"

namespace qm {

bool CTableReader::LoadSystemDictionary(const std::string& path, const std::atomic<bool>* stop) {
  (void)stop;
  m_systemFile.Close();
  return m_systemFile.Open(path);
}

}  // namespace qm
