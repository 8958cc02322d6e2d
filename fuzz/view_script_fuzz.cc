// A view file's bytes to its CREATE VIEW statement, and to the view with the
// session it was created in.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "definitions/view_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first line names the file (exercising the name decoding); the rest is
  // the file.
  size_t cut = bytes.find('\n');
  std::string path = cut == std::string_view::npos ? std::string() : std::string(bytes.substr(0, cut));
  std::string statement = qm::BuildViewScriptFromText(path, bytes);
  qm::StoredView view;
  if (qm::StoredViewFromText(path, bytes, &view)) statement = qm::CreateViewStatement(view, view.name, view.query);
  (void)statement;
  return 0;
}
