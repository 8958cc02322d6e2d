// Arbitrary bytes as a tablespace image: the descent, the listing of the
// leaves through the levels above, the leaf walk with and without that
// order, the record splitting of both formats and the BLOB chains must end
// and touch nothing outside their pages. Page 0's flags may make the image
// a compressed tablespace: then its pages are decompressed (PAGE_COMPRESSED
// pages, ROW_FORMAT=COMPRESSED index pages and BLOB chains) before that.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/byte_view.h"
#include "engine/damage.h"
#include "innodb/btree.h"
#include "innodb/external_value.h"
#include "innodb/instant.h"

namespace {

// id INT, DB_TRX_ID, DB_ROLL_PTR, a short and a long variable field, a
// nullable fixed one: the shapes the compact splitter handles.
qm::CompactIndexLayout Layout() {
  qm::CompactIndexLayout l;
  l.fields = {{4, false, false}, {6, false, false}, {7, false, false},
              {0, true, false},  {0, true, true},   {8, true, false}};
  l.coreFields = 4;  // as an instantly altered table: two fields added later
  l.keyFields = 1;
  l.firstUserField = 3;
  l.ComputeCoreNullBytes();
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qm::Tablespace space(qm::ByteView(data, size));
  const qm::CompactIndexLayout layout = Layout();
  uint64_t sink = 0;
  auto walkFrom = [&](uint32_t start, const qm::LeafOrder* order, qm::DamageSink* damage) {
    qm::LeafWalk walk(space, &layout);
    walk.DeliverMetadata(true);
    if (order) walk.SetLeafOrder(order);
    if (damage) walk.SetDamageSink(damage, "fuzz.ibd");
    walk.Start(start);
    qm::LeafRecord record;
    // The walk visits each page once.
    while (walk.Next(&record)) {
      for (const qm::FieldSlice& f : record.fields) {
        qm::ByteView bytes = record.pageBytes.sub(f.start, f.length);
        sink += bytes.size();
        if (!f.external) continue;
        sink += qm::ReadExternalValue(space, qm::ReadExternalReference(bytes), [&sink](qm::ByteView part) {
          sink += part.u8(0);
          return true;
        });
        std::vector<uint16_t> map;
        qm::ParseFieldMap(bytes, &map);
      }
    }
  };
  // A handful of roots: the first pages of the image.
  for (uint32_t root = 0; root < 8 && root < space.pageCount(); ++root) {
    uint32_t leaf = qm::FindLeftmostLeaf(space, root, &layout);
    walkFrom(leaf ? leaf : root, nullptr, nullptr);
    // Again with the leaves the levels above name, going on past damage.
    qm::DamageReport damage;
    const qm::LeafOrder order = qm::ListLeafPages(space, root, &layout, &damage, "fuzz.ibd");
    walkFrom(leaf ? leaf : order.first(), &order, &damage);
    for (const qm::DamageEvent& e : damage.events())
      if (e.offset >= size) __builtin_trap();  // damage lies inside the image
  }
  return sink == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
