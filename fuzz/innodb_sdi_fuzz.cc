// Arbitrary bytes as a MySQL 8 tablespace image: the SDI records (their
// walk, their page references, their inflation), the table definition and
// clustered index their documents give, the root search among the pages and
// the LOB lists must end and touch nothing outside the image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "definitions/sdi_definition.h"
#include "engine/byte_view.h"
#include "engine/collations.h"
#include "engine/damage.h"
#include "innodb/lob.h"
#include "innodb/sdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qm::Tablespace space(qm::ByteView(data, size));
  const qm::CollationTable collations;
  uint64_t sink = 0;
  qm::DamageReport damage;
  std::vector<qm::SdiRecord> records = qm::ReadSdiRecords(space, &damage, "fuzz.ibd");
  for (const qm::DamageEvent& e : damage.events())
    if (e.offset >= size && size > 0) __builtin_trap();  // damage lies inside the image
  std::string document = qm::FindSdiTableDocument(records, "t");
  qm::TableDefinition def;
  std::string error;
  qm::ReadSdiDefinition(document, collations, &def, &error);
  qm::SdiClusteredIndex index;
  if (qm::ReadSdiClusteredIndex(document, &index)) {
    qm::ClusteredFields fields;
    qm::DescribeColumnsFromSdi(def, index, collations, &fields);
    sink += fields.physical.size();
  }
  sink += qm::FindClusteredRootByScan(space);
  // Every page as the first page of a LOB.
  for (uint32_t page = 0; page < 16 && page < space.pageCount(); ++page)
    sink += qm::ReadLobValue(space, page, UINT32_MAX, [&sink](qm::ByteView part) {
      sink += part.u8(0);
      return true;
    });
  return sink == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
