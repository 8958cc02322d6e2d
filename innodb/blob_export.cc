/*
 * Copies an external field's value into a new numbered file under the save folder: first the local
 * prefix, then each part that ReadExternalValue passes to the callback.
 */
#include "innodb/blob_export.h"

#include <atomic>
#include <cstdint>
#include <string_view>

#include "engine/file.h"
#include "innodb/external_value.h"

namespace qm {
namespace {

// The export counter of the run: starts at 0, never reset.
std::atomic<int64_t> g_exportCounter{0};

}  // namespace

std::string ExportExternalBlob(const Tablespace& space, ByteView field, const std::string& saveFolder) {
  if (field.size() < kExternalReferenceSize) return std::string();
  // Post-increment: this name takes the old count, so the first export is file "0".
  std::string name = saveFolder + "/blobdata/" + std::to_string(g_exportCounter++);
  File out;
  if (!out.Create(name)) return std::string();
  ByteView prefix = field.sub(0, field.size() - kExternalReferenceSize);
  std::string_view local = prefix.chars();
  bool ok = out.Write(local.data(), local.size());
  ReadExternalValue(space, ReadExternalReference(field), [&out, &ok](ByteView part) {
    std::string_view bytes = part.chars();
    // The write comes before && ok, so later parts are still written after a failure; ok stays
    // false once set.
    ok = out.Write(bytes.data(), bytes.size()) && ok;
    return ok;
  });
  out.Close();
  // The path is returned even when a write failed.
  return name;
}

}  // namespace qm
