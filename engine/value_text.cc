#include "engine/value_text.h"

namespace qm {

std::string PreviewText(const Value& v, bool saveMode) {
  (void)saveMode;
  return ExactText(v);
}

std::string ExactText(const Value& v) {
  switch (v.kind) {
    case ValueKind::kNull:
      return "NULL";
    case ValueKind::kSigned:
      return std::to_string(v.i);
    case ValueKind::kUnsigned:
      return std::to_string(v.u);
    default:
      return v.bytes;
  }
}

}  // namespace qm
