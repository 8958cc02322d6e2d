// Rows read in ranges on several threads against the same rows read batch by
// batch from the first bookmark: every table of the server fixtures (InnoDB
// file per table, InnoDB inside ibdata1, MyISAM), cut into ranges as small
// as the sources allow, must give the same rows in the same order; so must a
// copy of a multi-level table with a damaged leaf page, with the same damage
// reported. A consumer that stops ends the read.
#include "preview/ordered_rows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/collations.h"
#include "engine/damage.h"
#include "engine/folder.h"
#include "innodb/page.h"
#include "innodb/system_tablespace.h"
#include "preview/table_reader.h"
#include "tests/test_util.h"
#include "values/value_text.h"

namespace qm {
namespace {

using testing_util::SourceDir;

std::string RowText(const ValueRow& row) {
  std::string line;
  for (const Value& v : row) {
    AppendExactText(v, &line);
    line += '\t';
  }
  return line;
}

struct Read {
  std::vector<std::string> rows;
  std::vector<std::string> damage;  // DamageReport::Details
  size_t ranges = 1;
};

// The table's rows through the batches from First(), one after another.
Read Sequential(const CollationTable& collations, const std::string& base, const std::string& name,
                const SystemTablespace* system) {
  Read out;
  DamageReport damage;
  CTableReader reader(collations);
  if (!reader.ReadFrmFile(base + ".frm") || !reader.OpenRows(TableFiles{base, name}, system,
                                                             ExternalValues::kReadInFull, &damage))
    return out;
  RowBatch batch;
  RowBookmark from = reader.rows()->First();
  // Far more batches than any fixture table has.
  for (int i = 0; i < 100000; ++i) {
    reader.rows()->ReadBatch(from, &batch);
    for (const ValueRow& row : batch.rows) out.rows.push_back(RowText(row));
    if (!batch.more) break;
    from = batch.next;
  }
  out.damage = damage.Details();
  return out;
}

// The same through ReadRowsInOrder, ranges as small as one page or slot.
Read InRanges(const CollationTable& collations, const std::string& base, const std::string& name,
              const SystemTablespace* system, size_t readers) {
  Read out;
  DamageReport damage;
  CTableReader reader(collations);
  const TableFiles files{base, name};
  if (!reader.ReadFrmFile(base + ".frm") || !reader.OpenRows(files, system, ExternalValues::kReadInFull, &damage))
    return out;
  OrderedReadOptions options;
  options.readers = readers;
  options.minRangeBytes = 1;
  out.ranges = reader.rows()->RangeStarts(readers * 2, 1).size();
  auto open = [&](DamageSink* sink) {
    return reader.OpenAnotherSource(files, system, ExternalValues::kReadInFull, sink);
  };
  // Half the reads make the rows' texts on the reading threads.
  if (readers % 2) options.rowText = [](const ValueRow& row, std::string* text) { *text += RowText(row); };
  EXPECT_TRUE(ReadRowsInOrder(*reader.rows(), open, options, &damage, [&](const RowBatch& batch, const RowTexts& texts) {
    EXPECT_EQ(texts.ends.size(), options.rowText ? batch.rows.size() : 0);
    for (size_t i = 0; i < batch.rows.size(); ++i)
      out.rows.push_back(options.rowText ? std::string(texts.Row(i)) : RowText(batch.rows[i]));
    return true;
  }));
  out.damage = damage.Details();
  return out;
}

TEST(OrderedRows, EveryFixtureTableAsInSequence) {
  const char* roots[] = {std::getenv("QM_SERVER_FIXTURE"), std::getenv("QM_SERVER_FIXTURE_SHARED")};
  if (!roots[0] || !roots[1]) GTEST_SKIP() << "no server fixture";
  CollationTable collations;
  ASSERT_TRUE(collations.LoadFile(SourceDir() + "/engine/" + kCollationFileName));
  size_t tables = 0, cut = 0;
  for (const char* root : roots) {
    const std::string data = std::string(root) + "/data";
    SystemTablespace system;
    ASSERT_TRUE(system.Load(data + "/ibdata1", collations));
    Catalogue catalogue = testing_util::ScanCatalogue(data);
    for (size_t t = 0; t < catalogue.m_tables.size(); ++t) {
      const std::string base = catalogue.TableBasePath(t);
      const std::string name = catalogue.TableDictionaryName(t);
      SCOPED_TRACE(base);
      Read sequential = Sequential(collations, base, name, &system);
      for (size_t readers : {1u, 2u, 3u}) {
        Read ranges = InRanges(collations, base, name, &system, readers);
        EXPECT_EQ(ranges.rows, sequential.rows) << readers << " readers";
        EXPECT_EQ(ranges.damage, sequential.damage) << readers << " readers";
        if (ranges.ranges > 1) ++cut;
      }
      ++tables;
    }
  }
  EXPECT_GT(tables, 40u);
  EXPECT_GT(cut, 10u);  // tables of InnoDB and of fixed MyISAM records
}

// Copies of tables with garbage written over the middle of their data: a
// leaf page of a multi-level InnoDB table, the blocks of MyISAM dynamic
// records (records split over several blocks among them), fixed-length
// slots. The ranges pass
// over the damage as the whole walk does, and report the same.
TEST(OrderedRows, DamagedDataAsInSequence) {
  const char* root = std::getenv("QM_SERVER_FIXTURE");
  if (!root) GTEST_SKIP() << "no server fixture";
  CollationTable collations;
  ASSERT_TRUE(collations.LoadFile(SourceDir() + "/engine/" + kCollationFileName));
  struct Case {
    const char* table;
    const char* dataFile;
    bool innodb;
    bool damageSeen;  // fixed-length slots read any bytes as a record
  } cases[] = {
      {"innodb_rows/many_rows", ".ibd", true, true},
      {"myisam_rows/rows_2500_dynamic", ".MYD", false, true},
      {"myisam_rows/split_records", ".MYD", false, true},
      {"myisam_rows/rows_2500", ".MYD", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    testing_util::TempDir dir;
    const std::string table = c.table;
    const std::string from = std::string(root) + "/data/" + table;
    dir.MakeFolder(table.substr(0, table.find('/')));
    const std::string base = dir.Path(table);
    for (const char* extension : {".frm", ".ibd", ".MYD", ".MYI"})
      if (std::filesystem::exists(from + extension)) std::filesystem::copy_file(from + extension, base + extension);

    const std::string data = base + c.dataFile;
    uint64_t at = std::filesystem::file_size(data) / 2;
    if (c.innodb) {
      // The middle of a leaf page in the middle (a range starts at each).
      CTableReader reader(collations);
      ASSERT_TRUE(reader.ReadFrmFile(base + ".frm"));
      ASSERT_TRUE(reader.OpenRows(TableFiles{base, table}, nullptr, ExternalValues::kReadInFull, nullptr));
      std::vector<RowBookmark> leaves = reader.rows()->RangeStarts(100000, 1);
      ASSERT_GT(leaves.size(), 20u);
      at = leaves[leaves.size() / 2].page * kInnoPageSize + 100;
    }
    {
      std::fstream file(data, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(at));
      const std::string garbage(2000, '\xA5');
      file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    Read sequential = Sequential(collations, base, table, nullptr);
    EXPECT_EQ(!sequential.damage.empty(), c.damageSeen);
    Read ranges = InRanges(collations, base, table, nullptr, 3);
    EXPECT_GT(ranges.ranges, 1u);
    EXPECT_EQ(ranges.rows, sequential.rows);
    EXPECT_EQ(ranges.damage, sequential.damage);
  }
}

// Only tables with a field that can sit on BLOB pages are read by one
// thread when such values are copied out in the table's order.
TEST(OrderedRows, TablesThatMayHaveExternalValues) {
  const char* root = std::getenv("QM_SERVER_FIXTURE");
  if (!root) GTEST_SKIP() << "no server fixture";
  CollationTable collations;
  ASSERT_TRUE(collations.LoadFile(SourceDir() + "/engine/" + kCollationFileName));
  struct Case {
    const char* table;
    bool external;
  } cases[] = {
      {"innodb_rows/long_dynamic", true},   // LONGTEXT, LONGBLOB, VARCHAR(12000)
      {"innodb_rows/many_rows", false},     // INT, VARCHAR(40)
      {"myisam_rows/blobs", false},         // MyISAM keeps every value in its record
  };
  for (const Case& c : cases) {
    const std::string base = std::string(root) + "/data/" + c.table;
    CTableReader reader(collations);
    ASSERT_TRUE(reader.ReadFrmFile(base + ".frm")) << c.table;
    ASSERT_TRUE(reader.OpenRows(TableFiles{base, c.table}, nullptr, ExternalValues::kReadInFull, nullptr));
    EXPECT_EQ(reader.rows()->MayHaveExternalValues(), c.external) << c.table;
  }
}

// A consumer that stops: the read ends, with the batches handed over so far.
TEST(OrderedRows, StopsWhenTheConsumerStops) {
  const char* root = std::getenv("QM_SERVER_FIXTURE");
  if (!root) GTEST_SKIP() << "no server fixture";
  CollationTable collations;
  ASSERT_TRUE(collations.LoadFile(SourceDir() + "/engine/" + kCollationFileName));
  const std::string base = std::string(root) + "/data/innodb_rows/many_rows";
  CTableReader reader(collations);
  const TableFiles files{base, "innodb_rows/many_rows"};
  DamageReport damage;
  ASSERT_TRUE(reader.ReadFrmFile(base + ".frm"));
  ASSERT_TRUE(reader.OpenRows(files, nullptr, ExternalValues::kReadInFull, &damage));
  OrderedReadOptions options;
  options.readers = 3;
  options.minRangeBytes = 1;
  size_t batches = 0;
  auto open = [&](DamageSink* sink) {
    return reader.OpenAnotherSource(files, nullptr, ExternalValues::kReadInFull, sink);
  };
  EXPECT_FALSE(ReadRowsInOrder(*reader.rows(), open, options, &damage, [&](const RowBatch&, const RowTexts&) {
    return ++batches < 2;
  }));
  EXPECT_EQ(batches, 2u);
  EXPECT_TRUE(damage.empty());
}

}  // namespace
}  // namespace qm
