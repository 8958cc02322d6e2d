// Arbitrary bytes as an ibdata1 image: loading the four dictionary trees must
// end and touch nothing outside the pages.
#include <cstddef>
#include <cstdint>

#include "engine/byte_view.h"
#include "engine/collations.h"
#include "innodb/dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and reused by every later one, so only these three collation numbers
  // are known to the loader.
  static const qm::CollationTable collations = [] {
    qm::CollationTable t;
    t.Add(8, {1, 1, "latin1_swedish_ci", "latin1"});
    t.Add(45, {1, 4, "utf8mb4_general_ci", "utf8mb4"});
    t.Add(63, {1, 1, "binary", "binary"});
    return t;
  }();
  qm::Tablespace space(qm::ByteView(data, size));
  qm::Dictionary dictionary;
  // The four trees fill one Dictionary in turn, each from its own fixed root page; no load's
  // result is checked, only that it ends.
  qm::LoadDictionaryIndex(space, qm::kSysTablesRoot, qm::DictionaryKind::SysTables, collations, &dictionary);
  qm::LoadDictionaryIndex(space, qm::kSysColumnsRoot, qm::DictionaryKind::SysColumns, collations, &dictionary);
  qm::LoadDictionaryIndex(space, qm::kSysIndexesRoot, qm::DictionaryKind::SysIndexes, collations, &dictionary);
  qm::LoadDictionaryIndex(space, qm::kSysFieldsRoot, qm::DictionaryKind::SysFields, collations, &dictionary);
  // Returns 1 only when the three counts sum to exactly 0xFFFFFFFF, so the return value depends on
  // what the loads produced.
  size_t n = dictionary.tables.size() + dictionary.columns.size() + dictionary.indexes.size();
  return n == 0xFFFFFFFF ? 1 : 0;
}
