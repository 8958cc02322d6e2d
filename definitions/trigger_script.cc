#include "definitions/trigger_script.h"

namespace qm {

std::string BuildTriggerScript(const std::string& path, TriggerStatementSink* sink) {
  (void)path;
  (void)sink;
  return std::string();
}

}  // namespace qm
