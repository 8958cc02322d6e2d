// Arbitrary bytes as a .MYD data file: the first byte picks the record
// format (bit 0: variable-length), the rows (bit 1: the deleted ones) and
// whether the .MYI state was closed with counts that agree (bit 2), and the
// rest is the file. The walks must
// end, give every row one value per column, page through the file from
// bookmarks that move forward, and report damage only inside the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/byte_view.h"
#include "engine/damage.h"
#include "engine/file.h"
#include "fuzz/support.h"
#include "myisam/myisam_rows.h"

namespace {

qm::COLUMNDEF Column(uint32_t type, uint32_t length, uint32_t offset, uint32_t charset = 8) {
  qm::COLUMNDEF c;
  c.type = type;
  c.length = length;
  c.position = offset + 1;
  c.nullable = 1;
  c.packFlags = qm::kPackFlagNullable | qm::kPackFlagSigned;
  c.charset = charset;
  return c;
}

// A table of one column of each kind of storage: integer, VARCHAR, CHAR,
// BLOB, DECIMAL, DATETIME2, BIT(10) and ENUM.
void DefineTable(bool dynamic, qm::TableDefinition* d, qm::MyiImage* myi) {
  d->m_columns = {Column(qm::kTypeLong, 11, 2),        Column(qm::kTypeVarchar, 10, 6),
                  Column(qm::kTypeString, 5, 17),      Column(qm::kTypeBlob, 65535, 22, 63),
                  Column(qm::kTypeNewDecimal, 12, 32), Column(qm::kTypeDatetime2, 21, 37),
                  Column(qm::kTypeBit, 10, 43, 63),    Column(qm::kTypeEnum, 1, 44)};
  d->m_columns[3].packFlags |= qm::kTypeShort << 3;
  d->m_columns[4].precision = 10;
  d->m_columns[4].decimals = 2;
  d->m_columns[7].values = {"a", "b"};
  d->m_createOptions = dynamic ? qm::kMyiOptionPackRecord : 0;
  d->m_nullBytes = 2;
  d->m_recordLength = 45;
  myi->format = dynamic ? qm::RecordFormat::Dynamic : qm::RecordFormat::Fixed;
  myi->base.packedRecordLength = 45;
  myi->base.packBits = 1;
  myi->base.minPackLength = 4;
  myi->fields = {{qm::kMyiPlain, 2, 0, 0},   {qm::kMyiZero, 4, 1, 0},     {qm::kMyiVarchar, 11, 2, 0},
                 {qm::kMyiEndSpace, 5, 4, 0}, {qm::kMyiBlob, 10, 8, 0},    {qm::kMyiPlain, 5, 16, 0},
                 {qm::kMyiPlain, 6, 32, 0},  {qm::kMyiPlain, 1, 64, 0},   {qm::kMyiPlain, 1, 128, 0}};
}

// Damage must name the data file, a place inside it and what was wrong; a
// walk passes over records and chains, never a page or the whole table.
class CheckedSink : public qm::DamageSink {
 public:
  CheckedSink(std::string path, uint64_t length) : path_(std::move(path)), length_(length) {}
  void Report(const qm::DamageEvent& e) override {
    if (e.file != path_ || e.offset >= length_ || e.problem.empty()) __builtin_trap();
    if (e.unit != qm::DamageUnit::kRecord && e.unit != qm::DamageUnit::kChain) __builtin_trap();
  }

 private:
  std::string path_;
  uint64_t length_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  qm_fuzz::TempFile file(data + 1, size - 1, ".MYD");
  const std::string& path = file.path();
  qm::File myd;
  if (file.ok() && myd.Open(path)) {
    qm::CollationTable collations;
    collations.Add(8, {1, 1, "latin1_swedish_ci", "latin1"});
    qm::TableDefinition def;
    qm::MyiImage myi;
    DefineTable(data[0] & 1, &def, &myi);
    if (data[0] & 4) {
      // A cleanly closed state whose counts agree with the file: the live
      // walk of fixed-length records follows the chain of deleted records.
      // The first record's bytes give the count and the chain's start.
      const uint64_t slots = (size - 1) / 45;
      const qm::ByteView bytes(data + 1, size - 1);
      myi.stateClosed = myi.stateRecordsSet = myi.stateDeletedSet = true;
      myi.stateDataLength = slots * 45;
      myi.stateDeleted = slots ? bytes.u8(44) % (slots + 1) : 0;
      myi.stateRecords = slots - myi.stateDeleted;
      myi.stateDelLink = bytes.u8(43) == 0xFF ? ~uint64_t{0} : bytes.u8(43) % (slots + 1) * 45;
    }
    CheckedSink sink(path, size - 1);
    qm::MyisamRowSource source(def, myi, std::move(myd), collations, &sink);
    if (data[0] & 2) source.SetRowSelection(qm::RowSelection::kDeleted);
    qm::RowBatch batch;
    qm::RowBookmark from = source.First();
    // Each batch starts past the one before; the file is at most size bytes.
    for (size_t round = 0; round <= size; ++round) {
      source.ReadBatch(from, &batch);
      if (batch.rows.size() > qm::maxRowsPerBatch) __builtin_trap();
      for (const qm::ValueRow& row : batch.rows)
        if (row.size() != def.m_columns.size()) __builtin_trap();
      if (!batch.more) break;
      if (batch.next.page != 0 || batch.next.offset <= from.offset) __builtin_trap();
      from = batch.next;
    }
  }
  return 0;
}
