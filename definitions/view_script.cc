#include "definitions/view_script.h"

namespace qm {

std::string BuildViewScript(const std::string& path) {
  (void)path;
  return std::string();
}

}  // namespace qm
