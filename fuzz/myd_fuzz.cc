// Arbitrary bytes as a .MYD data file: the first byte picks the record
// format (bit 0: variable-length) and the rest is the file. The walks must
// end, give every row one value per column, and page through the file from
// bookmarks that move forward.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/table_reader.h"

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
void DefineTable(qm::CTableReader* reader, bool dynamic) {
  qm::TableDefinition& d = reader->m_definition;
  d.m_columns = {Column(qm::kTypeLong, 11, 2),        Column(qm::kTypeVarchar, 10, 6),
                 Column(qm::kTypeString, 5, 17),      Column(qm::kTypeBlob, 65535, 22, 63),
                 Column(qm::kTypeNewDecimal, 12, 32), Column(qm::kTypeDatetime2, 21, 37),
                 Column(qm::kTypeBit, 10, 43, 63),    Column(qm::kTypeEnum, 1, 44)};
  d.m_columns[3].packFlags |= qm::kTypeShort << 3;
  d.m_columns[4].precision = 10;
  d.m_columns[4].decimals = 2;
  d.m_columns[7].values = {"a", "b"};
  d.m_createOptions = dynamic ? qm::kMyiOptionPackRecord : 0;
  d.m_nullBytes = 2;
  d.m_recordLength = 45;
  reader->m_recordFormat = dynamic ? qm::RecordFormat::Dynamic : qm::RecordFormat::Fixed;
  reader->m_myiBase.packedRecordLength = 45;
  reader->m_myiBase.packBits = 1;
  reader->m_myiBase.minPackLength = 4;
  reader->m_myiFields = {{qm::kMyiPlain, 2, 0, 0},   {qm::kMyiZero, 4, 1, 0},     {qm::kMyiVarchar, 11, 2, 0},
                         {qm::kMyiEndSpace, 5, 4, 0}, {qm::kMyiBlob, 10, 8, 0},    {qm::kMyiPlain, 5, 16, 0},
                         {qm::kMyiPlain, 6, 32, 0},  {qm::kMyiPlain, 1, 64, 0},   {qm::kMyiPlain, 1, 128, 0}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  char path[] = "/tmp/qm_myd_fuzz_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return 0;
  bool written = write(fd, data + 1, size - 1) == static_cast<ssize_t>(size - 1);
  close(fd);
  if (written) {
    qm::AppValues app;
    app.m_collations.Add(8, {1, 1, "latin1_swedish_ci", "latin1"});
    qm::CTableReader reader(app);
    bool dynamic = data[0] & 1;
    DefineTable(&reader, dynamic);
    reader.ReadMydRows(path);
    // Each batch starts past the one before; the file is at most size bytes.
    for (size_t batch = 0; batch <= size; ++batch) {
      for (const qm::ValueRow& row : reader.m_rows)
        if (row.size() != reader.m_definition.m_columns.size()) __builtin_trap();
      if (!reader.m_moreRows) break;
      uint64_t from = reader.m_bookmarks.back().offset;
      if (reader.m_bookmarks.size() > 1 && from <= reader.m_bookmarks[reader.m_bookmarks.size() - 2].offset)
        __builtin_trap();
      reader.m_rows.clear();
      reader.m_moreRows = false;
      if (dynamic)
        reader.WalkDynamicRecords(from);
      else
        reader.WalkFixedRecords(from);
    }
  }
  unlink(path);
  return 0;
}
