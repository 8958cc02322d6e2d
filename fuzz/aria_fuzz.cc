// Arbitrary bytes as the files of an Aria table. The first byte picks the
// file: bit 0 set, the rest is a .MAI image, whose reader must end and give
// column definitions only from inside it; else the rest is the .MAD data
// file of a PAGE table of a SMALLINT, a VARCHAR(30), a DATE and a BIT(5)
// (as the server writes one), whose walk must end, give every row one value
// per column, page through the file from bookmarks that move forward and
// report damage with what was wrong.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/byte_view.h"
#include "engine/damage.h"
#include "engine/file.h"
#include "fuzz/support.h"
#include "myisam/aria_index.h"
#include "myisam/aria_rows.h"

namespace {

qm::COLUMNDEF Column(uint32_t type, uint32_t length, uint32_t offset, uint32_t charset) {
  qm::COLUMNDEF c;
  c.type = type;
  c.length = length;
  c.position = offset + 1;
  c.charset = charset;
  return c;
}

void DefineTable(qm::TableDefinition* d, qm::AriaIndex* index) {
  d->m_columns = {Column(qm::kTypeShort, 6, 1, 63), Column(qm::kTypeVarchar, 120, 3, 45),
                  Column(qm::kTypeNewDate, 10, 124, 63), Column(qm::kTypeBit, 5, 127, 63)};
  d->m_createOptions = 0x0001;  // packed records: no reserved null bit
  d->m_nullBytes = 1;
  d->m_recordLength = 127;
  index->format = qm::AriaDataFormat::kPage;
  index->options = 0x0400;  // no page checksums: damage reaches the rows
  index->closed = true;
  index->records = 3;
  qm::AriaBase& b = index->base;
  b.recordLength = 127;
  b.minBlockLength = 16;
  b.fields = 3;
  b.maxFieldLengths = 1;
  b.nullBytes = b.originalNullBytes = 1;
  b.blockSize = 8192;
  b.packBytes = 1;
  index->columns = {{0, 1, qm::kAriaSkipZero, 2, 2, 0, 0, 0, 1},
                    {2, 124, qm::kAriaSkipZero, 3, 3, 0, 0, 0, 4},
                    {1, 3, qm::kAriaVarchar, 121, 1, 0, 0, 0, 2}};
}

class CheckedSink : public qm::DamageSink {
 public:
  explicit CheckedSink(std::string path) : path_(std::move(path)) {}
  void Report(const qm::DamageEvent& e) override {
    if (e.file != path_ || e.problem.empty()) __builtin_trap();
  }

 private:
  std::string path_;
};

void ParseIndex(const uint8_t* data, size_t size) {
  qm::AriaIndex index;
  std::string problem;
  if (qm::ParseAriaIndex(qm::ByteView(data, size), &index, &problem)) {
    // Every definition read lies inside the image.
    if (index.columns.size() * qm::kAriaColumnDefSize > size) __builtin_trap();
  } else if (problem.empty()) {
    __builtin_trap();
  }
}

void WalkDataFile(const uint8_t* data, size_t size) {
  qm_fuzz::TempFile file(data, size, ".MAD");
  const std::string& path = file.path();
  qm::File mad;
  if (file.ok() && mad.Open(path)) {
    qm::CollationTable collations;
    collations.Add(45, {1, 4, "utf8mb4_general_ci", "utf8mb4"});
    qm::TableDefinition def;
    qm::AriaIndex index;
    DefineTable(&def, &index);
    CheckedSink sink(path);
    qm::AriaPageRowSource source(def, index, std::move(mad), collations, &sink);
    qm::RowBatch batch;
    qm::RowBookmark from = source.First();
    // Each batch starts past the one before: at most 255 rows a page.
    for (size_t round = 0; round <= size / 8192 * 255 + 1; ++round) {
      source.ReadBatch(from, &batch);
      if (batch.rows.size() > qm::maxRowsPerBatch) __builtin_trap();
      for (const qm::ValueRow& row : batch.rows)
        if (row.size() != def.m_columns.size()) __builtin_trap();
      if (!batch.more) break;
      if (batch.next.page < from.page || (batch.next.page == from.page && batch.next.offset <= from.offset))
        __builtin_trap();
      from = batch.next;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1)
    ParseIndex(data + 1, size - 1);
  else
    WalkDataFile(data + 1, size - 1);
  return 0;
}
