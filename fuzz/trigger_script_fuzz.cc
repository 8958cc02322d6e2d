// A trigger file's bytes to its script, to a sink, and to its triggers with
// the sessions they were created in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "definitions/trigger_script.h"

namespace {

class CountingSink : public qm::TriggerStatementSink {
 public:
  bool Execute(const std::string& statement) override { return statement.size() % 2 == 0; }
  void Report(const std::string& line) override { reported += line.size(); }
  size_t reported = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string script = qm::BuildTriggerScriptFromText(bytes);
  CountingSink sink;
  qm::BuildTriggerScriptFromText(bytes, &sink);
  std::vector<qm::StoredTrigger> triggers = qm::StoredTriggersFromText(bytes);
  (void)script;
  (void)triggers;
  return 0;
}
