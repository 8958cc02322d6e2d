// Arbitrary bytes as the .ibd of a table, read as the table reader reads
// it: byte 0 picks the table (bits 0-1) and how its rows are read (bit 2:
// the deleted rows, the delete-marked records and those of the free lists;
// bit 3: the page scan, every leaf page of the file; bit 4: values on BLOB
// pages read in full, through their page chains), the rest is the file.
// No dictionary describes the table: its definition lays out the records
// and the root is found among the pages. The walks must end, give each row
// one value per column, and report damage inside the file only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/damage.h"
#include "fuzz/support.h"
#include "innodb/innodb_rows.h"

namespace {

class CheckedSink : public qm::DamageSink {
 public:
  CheckedSink(std::string path, uint64_t length) : path_(std::move(path)), length_(length) {}
  void Report(const qm::DamageEvent& e) override {
    if (e.file != path_ || e.problem.empty()) __builtin_trap();
    if (e.unit != qm::DamageUnit::kTable && length_ > 0 && e.offset >= length_) __builtin_trap();
  }

 private:
  std::string path_;
  uint64_t length_;
};

// Tables of the server fixture the seeds come from.
const qm::TableDefinition& Table(unsigned which) {
  static const qm::TableDefinition tables[] = {
      // Values on BLOB pages.
      qm_fuzz::DefinitionFromSql(
          "CREATE TABLE long_dynamic (id INT NOT NULL PRIMARY KEY, t LONGTEXT, b LONGBLOB,"
          " v VARCHAR(12000) CHARACTER SET latin1) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"),
      // Deleted rows.
      qm_fuzz::DefinitionFromSql(
          "CREATE TABLE with_deleted (id INT NOT NULL PRIMARY KEY, t VARCHAR(10)) ENGINE=InnoDB"
          " DEFAULT CHARSET=utf8mb4"),
      // A column of each kind of storage.
      qm_fuzz::DefinitionFromSql(
          "CREATE TABLE fmt_compact (id INT NOT NULL PRIMARY KEY,"
          " i8 TINYINT, u8 TINYINT UNSIGNED, i16 SMALLINT, u24 MEDIUMINT UNSIGNED,"
          " i64 BIGINT, u64 BIGINT UNSIGNED,"
          " c_l1 CHAR(6) CHARACTER SET latin1, c_u4 CHAR(5) CHARACTER SET utf8mb4,"
          " v_l1 VARCHAR(20) CHARACTER SET latin1, v_u4 VARCHAR(300) CHARACTER SET utf8mb4,"
          " bin BINARY(4), vbin VARBINARY(10),"
          " d DECIMAL(10,2), f FLOAT, db DOUBLE, dt DATE, tm TIME(3), dtm DATETIME(6),"
          " ts TIMESTAMP NULL, y YEAR, e ENUM('x','y','z'), s SET('a','b','c'), bt BIT(10)"
          ") ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"),
      // A table without a key: the clustered index on DB_ROW_ID.
      qm_fuzz::DefinitionFromSql(
          "CREATE TABLE no_key (a INT, t VARCHAR(20)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"),
  };
  return tables[which & 3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t how = data[0];
  const qm::TableDefinition& def = Table(how);
  qm_fuzz::TempFile ibd(data + 1, size - 1, ".ibd");
  if (!ibd.ok()) return 0;
  CheckedSink sink(ibd.path(), size - 1);
  std::unique_ptr<qm::InnoDbRowSource> source = qm::InnoDbRowSource::Open(
      def, qm_fuzz::Collations(), ibd.path(), nullptr, "",
      how & 16 ? qm::ExternalValues::kReadInFull : qm::ExternalValues::kPlaceholder, &sink);
  if (!source) return 0;
  if (how & 4) source->SetRowSelection(qm::RowSelection::kDeleted);
  if (how & 8) source->SetPageScan(true);
  qm::RowBatch batch;
  qm::RowBookmark from = source->First();
  // A batch holds at least one row or moves on by at least a page, and a
  // record takes at least 5 bytes.
  const uint64_t rounds = size / 5 + size / 16384 + 2;
  for (uint64_t round = 0;; ++round) {
    if (round > rounds) __builtin_trap();
    source->ReadBatch(from, &batch);
    if (batch.rows.size() > qm::maxRowsPerBatch) __builtin_trap();
    for (const qm::ValueRow& row : batch.rows)
      if (row.size() != def.m_columns.size()) __builtin_trap();
    if (!batch.more) break;
    if (batch.next == from) __builtin_trap();
    from = batch.next;
  }
  return 0;
}
