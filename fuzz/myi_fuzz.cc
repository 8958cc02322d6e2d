// Arbitrary bytes as a .MYI image: the header reader must end, touch nothing
// outside the image, and keep its field list within what the image holds;
// the definition made from the field list has one column at most per field.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/byte_view.h"
#include "engine/collations.h"
#include "myisam/myi_definition.h"
#include "myisam/myi_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qm::MyiImage myi;
  bool ok = qm::ParseMyi(qm::ByteView(data, size), &myi);
  if (ok != (size > qm::kMyiHeaderSize)) __builtin_trap();
  if (myi.fields.size() * qm::kMyiFieldDefSize > size) __builtin_trap();
  static const qm::CollationTable collations;
  qm::TableDefinition def;
  std::string error;
  if (qm::DefinitionFromMyi(myi, collations, &def, &error) && def.m_columns.size() > myi.fields.size())
    __builtin_trap();
  return 0;
}
