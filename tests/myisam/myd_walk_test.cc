// The .MYD walks on hand-made data files: values of fixed-length records,
// deleted records, batches and bookmarks, the block chains of
// variable-length records and the guards that keep a damaged file from
// stalling or misleading the walk (each damaged record is reported and the
// walk goes on with the next one).
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/damage.h"
#include "engine/file.h"
#include "myisam/myd_blocks.h"
#include "myisam/myisam_rows.h"
#include "tests/test_util.h"

namespace qm {
namespace {

std::string Be(uint64_t v, size_t width) {
  std::string s;
  for (size_t i = width; i-- > 0;) s += static_cast<char>(v >> (8 * i));
  return s;
}
std::string Le(uint64_t v, size_t width) {
  std::string s;
  for (size_t i = 0; i < width; ++i) s += static_cast<char>(v >> (8 * i));
  return s;
}

COLUMNDEF Column(const char* name, uint32_t type, uint32_t length, uint32_t offset, bool nullable,
                 bool isSigned, uint32_t charset = 0) {
  COLUMNDEF c;
  c.name = name;
  c.type = type;
  c.length = length;
  c.position = offset + 1;
  c.nullable = nullable;
  c.packFlags = static_cast<uint16_t>((isSigned ? kPackFlagSigned : 0) | (nullable ? kPackFlagNullable : 0));
  c.charset = charset;
  return c;
}

// A damage event as the tests compare it: what was passed over, and where.
struct Damaged {
  DamageUnit unit;
  uint64_t offset;
  bool operator==(const Damaged& o) const { return unit == o.unit && offset == o.offset; }
};
std::ostream& operator<<(std::ostream& out, const Damaged& d) {
  return out << DamageUnitName(d.unit) << " at " << d.offset;
}

class WalkTest : public ::testing::Test {
 protected:
  WalkTest() { collations_.Add(8, {1, 1, "latin1_swedish_ci", "latin1"}); }

  // Fixed-length: a TINYINT NULL, b INT UNSIGNED, c MEDIUMINT UNSIGNED after
  // one null-flag byte whose bit 0 marks a live record.
  void FixedTable() {
    def_ = TableDefinition();
    def_.m_columns = {Column("a", kTypeTiny, 4, 1, true, true), Column("b", kTypeLong, 10, 2, false, false),
                      Column("c", kTypeInt24, 8, 6, false, false)};
    def_.m_nullBytes = 1;
    def_.m_recordLength = 9;
    myi_ = MyiImage();
    myi_.format = RecordFormat::Fixed;
    myi_.base.packedRecordLength = 9;
  }
  static std::string FixedRecord(uint8_t flags, uint8_t a, uint32_t b, uint32_t c) {
    return std::string(1, static_cast<char>(flags)) + Le(a, 1) + Le(b, 4) + Le(c, 3);
  }

  // Variable-length: a INT NULL (packed away when zero), v VARCHAR(10) NULL
  // latin1, t BLOB NULL (2-byte length).
  void DynamicTable() {
    def_ = TableDefinition();
    def_.m_columns = {Column("a", kTypeLong, 11, 1, true, true), Column("v", kTypeVarchar, 10, 5, true, false, 8),
                      Column("t", kTypeBlob, 65535, 16, true, false, kBinaryCollation)};
    def_.m_columns[2].packFlags |= kTypeShort << 3;
    def_.m_createOptions = kMyiOptionPackRecord;
    def_.m_nullBytes = 1;
    def_.m_recordLength = 26;
    myi_ = MyiImage();
    myi_.format = RecordFormat::Dynamic;
    myi_.fields = {{kMyiPlain, 1, 0, 0}, {kMyiZero, 4, 1, 0}, {kMyiVarchar, 11, 2, 0}, {kMyiBlob, 10, 4, 0}};
    myi_.base.packBits = 1;
    myi_.base.minPackLength = 3;
  }
  static std::string Packed(int32_t a, const std::string& v, const std::string& t) {
    std::string s(1, static_cast<char>((a == 0 ? 1 : 0) | (t.empty() ? 2 : 0)));
    s += '\0';  // no NULLs
    if (a != 0) s += Le(static_cast<uint32_t>(a), 4);
    s += Le(v.size(), 1) + v;
    if (!t.empty()) s += Le(t.size(), 2) + t;
    return s;
  }
  static std::string Whole(const std::string& data) { return "\x01" + Be(data.size(), 2) + data; }
  static std::string Deleted(size_t length) {
    return std::string(1, '\0') + Be(length, 3) + std::string(length - 4, '\0');
  }

  // Variable-length, for deleted records: a INT NULL (packed away when
  // zero), v VARCHAR(30) NOT NULL, w VARCHAR(10) NULL, both latin1.
  void DeletedTable() {
    def_ = TableDefinition();
    def_.m_columns = {Column("a", kTypeLong, 11, 1, true, true), Column("v", kTypeVarchar, 30, 5, false, false, 8),
                      Column("w", kTypeVarchar, 10, 36, true, false, 8)};
    def_.m_createOptions = kMyiOptionPackRecord;
    def_.m_nullBytes = 1;
    def_.m_recordLength = 47;
    myi_ = MyiImage();
    myi_.format = RecordFormat::Dynamic;
    myi_.fields = {{kMyiPlain, 1, 0, 0}, {kMyiZero, 4, 1, 0}, {kMyiVarchar, 31, 0, 0}, {kMyiVarchar, 11, 2, 0}};
    myi_.base.packBits = 1;
    myi_.base.minPackLength = 4;
  }
  static std::string DeletedPacked(int32_t a, const std::string& v, const std::string& w) {
    std::string s(1, static_cast<char>(a == 0 ? 1 : 0));
    s += '\0';  // no NULLs
    if (a != 0) s += Le(static_cast<uint32_t>(a), 4);
    return s + Le(v.size(), 1) + v + Le(w.size(), 1) + w;
  }
  // The block the server writes for a record alone in it (a multiple of 4
  // bytes, zeros after the record), then deletes: the first 20 bytes become
  // a deleted block's header of the given length.
  static std::string DeletedBlock(const std::string& data, size_t length = 0) {
    const size_t block = (data.size() + 3 + 3) / 4 * 4;
    std::string bytes = block == data.size() + 3 ? "\x01" + Be(data.size(), 2) + data
                                                 : "\x03" + Be(data.size(), 2) + Be(block - data.size() - 4, 1) +
                                                       data + std::string(block - data.size() - 4, '\0');
    return std::string(1, '\0') + Be(length ? length : block, 3) + std::string(16, '\xFF') + bytes.substr(20);
  }

  // Writes bytes as the .MYD of the table defined last, opens a row source
  // on it and reads its first batch.
  void Read(const std::string& bytes, RowSelection selection = RowSelection::kLive) {
    source_.reset();
    damage_.Clear();
    mydPath_ = dir_.WriteFile("t.MYD", bytes);
    File myd;
    ASSERT_TRUE(myd.Open(mydPath_));
    source_ = std::make_unique<MyisamRowSource>(def_, myi_, std::move(myd), collations_, &damage_);
    source_->SetRowSelection(selection);
    bookmarks_ = {source_->First()};
    source_->ReadBatch(bookmarks_.back(), &batch_);
  }
  // Reads the batch the last one names (it must say that rows follow).
  void ReadNext() {
    ASSERT_TRUE(batch_.more);
    bookmarks_.push_back(batch_.next);
    source_->ReadBatch(bookmarks_.back(), &batch_);
  }

  // The rows of the last batch as "a|v|t" texts (NULL for NULL).
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const ValueRow& row : batch_.rows) {
      std::string s;
      for (const Value& v : row) {
        if (!s.empty()) s += '|';
        if (v.kind == ValueKind::kUnknown) s += "?";
        else if (v.IsNull()) s += "NULL";
        else if (v.kind == ValueKind::kSigned) s += std::to_string(v.i);
        else if (v.kind == ValueKind::kUnsigned) s += std::to_string(v.u);
        else s += v.bytes;
      }
      out.push_back(s);
    }
    return out;
  }
  // The .MYD offsets of the batches read since Read.
  std::vector<uint64_t> BookmarkOffsets() const {
    std::vector<uint64_t> out;
    for (const RowBookmark& b : bookmarks_) {
      EXPECT_EQ(b.page, 0u);
      out.push_back(b.offset);
    }
    return out;
  }
  // The damage reported since Read; every event names the .MYD.
  std::vector<Damaged> DamageSeen() const {
    std::vector<Damaged> out;
    for (const DamageEvent& e : damage_.events()) {
      EXPECT_EQ(e.file, mydPath_);
      EXPECT_FALSE(e.problem.empty());
      out.push_back({e.unit, e.offset});
    }
    return out;
  }

  testing_util::TempDir dir_;
  CollationTable collations_;
  TableDefinition def_;
  MyiImage myi_;
  DamageReport damage_;
  std::string mydPath_;
  std::unique_ptr<MyisamRowSource> source_;
  RowBatch batch_;
  std::vector<RowBookmark> bookmarks_;
};

TEST_F(WalkTest, FixedRecordValuesNullsAndDeletedRecords) {
  FixedTable();
  Read(FixedRecord(0x01, 0xFF, 0xFFFFFFFF, 0xFFFFFF) +  // signed -1, unsigned maxima
       FixedRecord(0x03, 0x00, 0, 0) +                  // a NULL
       FixedRecord(0x00, 0x07, 7, 7) +                  // deleted: first byte 0
       FixedRecord(0x01, 0x80, 1, 2) + std::string("\x01\x05\x01", 3));  // last slot cut short
  EXPECT_EQ(Texts(), (std::vector<std::string>{"-1|4294967295|16777215", "NULL|0|0", "-128|1|2", "5|1|0"}));
  EXPECT_FALSE(batch_.more);
  EXPECT_EQ(BookmarkOffsets(), std::vector<uint64_t>{0});
  // The cut slot is read, its missing bytes as zeros: nothing was passed over.
  EXPECT_TRUE(damage_.empty());
}

// A data file shorter than the state of its closed table says lost its end:
// the walk reports it where the file ends, in either record format.
TEST_F(WalkTest, DataFileShorterThanTheStateSays) {
  struct Case {
    const char* what;
    bool dynamic;
    uint64_t stated;
    bool closed;
    std::vector<Damaged> damage;
  } cases[] = {
      {"fixed, cut", false, 27, true, {{DamageUnit::kRecord, 18}}},
      {"fixed, whole", false, 18, true, {}},
      {"fixed, table left open: the state may be behind", false, 27, false, {}},
      {"dynamic, cut", true, 100, true, {{DamageUnit::kRecord, 24}}},
      {"dynamic, whole", true, 24, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file;
    if (c.dynamic) {
      DynamicTable();
      file = Whole(Packed(7, "ok", "")) + Whole(Packed(8, "no", ""));
    } else {
      FixedTable();
      file = FixedRecord(0x01, 1, 2, 3) + FixedRecord(0x01, 4, 5, 6);
    }
    myi_.stateDataLength = c.stated;
    myi_.stateClosed = c.closed;
    Read(file);
    EXPECT_EQ(batch_.rows.size(), 2u);
    EXPECT_EQ(DamageSeen(), c.damage);
  }
}

TEST_F(WalkTest, FixedBatchesAndBookmarks) {
  struct Case {
    size_t records;
    uint32_t packedLength;  // from the .MYI
    std::vector<size_t> batches;
    uint64_t step;
  } cases[] = {
      {2500, 9, {1000, 1000, 500}, 9},
      {1000, 9, {1000, 0}, 9},  // the 1000th row ends the file: an empty page follows
      {1200, 12, {1000, 200}, 12},  // slots longer than the .frm record
      {1, 40, {1}, 9},              // a packed length beyond the file is not used
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    FixedTable();
    myi_.base.packedRecordLength = c.packedLength;
    std::string file;
    for (size_t i = 0; i < c.records; ++i)
      file += FixedRecord(1, 1, static_cast<uint32_t>(i), 0) + std::string(c.step - 9, '\0');
    Read(file);
    std::vector<size_t> batches{batch_.rows.size()};
    // One round per batch; the cases hold at most three.
    for (int round = 0; round < 5 && batch_.more; ++round) {
      ReadNext();
      batches.push_back(batch_.rows.size());
    }
    EXPECT_EQ(batches, c.batches);
    std::vector<uint64_t> expected;
    for (size_t i = 0; i < c.batches.size(); ++i) expected.push_back(i * 1000 * c.step);
    EXPECT_EQ(BookmarkOffsets(), expected);
    EXPECT_TRUE(damage_.empty());
  }
}

// The source keeps no paging state: a batch read again from its bookmark is
// the same batch, with the same bookmark for the next.
TEST_F(WalkTest, BatchesReadAgainAreTheSame) {
  for (bool dynamic : {false, true}) {
    SCOPED_TRACE(dynamic ? "variable-length" : "fixed-length");
    std::string file;
    if (dynamic) {
      DynamicTable();
      for (int i = 0; i < 2100; ++i) file += Whole(Packed(i, "r" + std::to_string(i % 100), ""));
    } else {
      FixedTable();
      for (uint32_t i = 0; i < 2100; ++i) file += FixedRecord(1, 0, i, 0);
    }
    Read(file);
    ReadNext();
    const RowBookmark second = bookmarks_.back();
    const std::vector<std::string> rows = Texts();
    const RowBookmark next = batch_.next;
    ASSERT_TRUE(batch_.more);
    source_->ReadBatch(source_->First(), &batch_);
    EXPECT_EQ(batch_.next, second);
    source_->ReadBatch(second, &batch_);
    EXPECT_EQ(Texts(), rows);
    EXPECT_TRUE(batch_.more);
    EXPECT_EQ(batch_.next, next);
    ReadNext();
    EXPECT_EQ(batch_.rows.size(), 100u);
    EXPECT_FALSE(batch_.more);
    EXPECT_TRUE(damage_.empty());
  }
}

// A source on a compressed table made without Open (which reads the data
// file's compressed header) reads no rows, and Open refuses a compressed
// table whose data file holds no such header. So does Open without a data
// file; without an index file the definition describes fixed-length slots.
TEST_F(WalkTest, OpenRefusesWhatItCannotRead) {
  FixedTable();
  std::string file;
  for (int i = 0; i < 1500; ++i) file += FixedRecord(1, 0, 0, 0);
  myi_.format = RecordFormat::Compressed;
  Read(file);
  EXPECT_TRUE(batch_.rows.empty());
  EXPECT_FALSE(batch_.more);
  EXPECT_EQ(BookmarkOffsets(), std::vector<uint64_t>{0});

  // A .MYI header of 25 bytes: create options at 4, the base information
  // position at 12 (past the end here).
  auto myiImage = [](uint16_t options) {
    std::string s(25, '\0');
    s.replace(4, 2, Be(options, 2));
    s.replace(12, 2, Be(0xFFFF, 2));
    return s;
  };
  const std::string myd = dir_.WriteFile("data.MYD", file);
  const std::string compressed = dir_.WriteFile("compressed.MYI", myiImage(kMyiOptionCompressRecord));
  const std::string fixed = dir_.WriteFile("fixed.MYI", myiImage(0));
  const std::string missing = dir_.Path("missing");
  // A data file that starts as a compressed one does.
  const std::string compressedData = dir_.WriteFile("compressed.MYD", std::string("\xFE\xFE\x08\x02", 4) + file);
  struct Case {
    const char* what;
    std::string myi, myd;
    bool opens;
    std::string damagedFile;  // the file of the one table event, when not opened
    uint16_t createOptions = 0;  // the .frm's
  } cases[] = {
      // The .MYI says compressed; the data file holds no compressed header.
      {"compressed", compressed, myd, false, myd},
      {"no data file", fixed, missing + ".MYD", false, missing + ".MYD"},
      {"no index file", missing + ".MYI", myd, true, ""},
      // Packed records cannot be unpacked without the .MYI's field definitions.
      {"no index file, packed records", missing + ".MYI", myd, false, missing + ".MYI", kMyiOptionPackRecord},
      // Only the .MYI would give the lengths of a compressed file's fields.
      {"no index file, compressed data", missing + ".MYI", compressedData, false, missing + ".MYI"},
      {"both", fixed, myd, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    def_.m_recordLength = 9;
    def_.m_createOptions = c.createOptions;
    DamageReport damage;
    std::unique_ptr<MyisamRowSource> source = MyisamRowSource::Open(def_, c.myi, c.myd, collations_, &damage);
    EXPECT_EQ(source != nullptr, c.opens);
    if (!c.opens) {
      ASSERT_EQ(damage.events().size(), 1u);
      EXPECT_EQ(damage.events()[0].unit, DamageUnit::kTable);
      EXPECT_EQ(damage.events()[0].file, c.damagedFile);
      EXPECT_EQ(damage.events()[0].offset, 0u);
      EXPECT_EQ(damage.Count(DamageUnit::kTable), 1u);
      continue;
    }
    EXPECT_TRUE(damage.empty());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->format(), RecordFormat::Fixed);
    RowBatch batch;
    source->ReadBatch(source->First(), &batch);
    EXPECT_EQ(batch.rows.size(), 1000u);
    EXPECT_TRUE(batch.more);
    EXPECT_EQ(batch.next, (RowBookmark{0, 9000}));
  }
}

TEST_F(WalkTest, DynamicBlockChains) {
  DynamicTable();
  std::string good = Whole(Packed(7, "ok", ""));
  std::string split = Packed(-5, "abcdefghij", "blob-data");
  std::string first = split.substr(0, 6), rest = split.substr(6);
  const uint64_t afterGood = good.size();
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> rows;
    std::vector<Damaged> damage;
  } cases[] = {
      {"a deleted block of 40 bytes first", Deleted(40) + good, {"7|ok|"}, {}},
      {"values: zero packed away, NULLs", Whole(Packed(0, "", "")) + Whole(std::string("\x03\x07\x00", 3)) +
                                              good,
       {"0||", "NULL|NULL|NULL", "7|ok|"}, {}},
      {"a record split over a type 5 and a type 7 block, shown once", [&] {
         std::string head = "\x05" + Be(split.size(), 2) + Be(first.size(), 2);
         uint64_t last = head.size() + 8 + first.size() + good.size();
         return head + Be(last, 8) + first + good + "\x07" + Be(rest.size(), 2) + rest;
       }(), {"-5|abcdefghij|blob-data", "7|ok|"}, {}},
      // A zero-filled run is no deleted block (those are never shorter than
      // their header): the walk reports it and finds the record after it.
      {"a zero-filled stretch", std::string(64, '\0') + good, {"7|ok|"}, {{DamageUnit::kRecord, 0}}},
      {"a deleted block claiming more than the file", good + std::string(1, '\0') + Be(1 << 20, 3) + std::string(16, '\0') + good + good,
       {"7|ok|", "7|ok|", "7|ok|"}, {{DamageUnit::kRecord, afterGood}}},
      {"an empty continuation chain", [&] {
         std::string head = "\x05" + Be(10, 2) + Be(0, 2) + Be(13 + good.size(), 8);
         return head + good + "\x0B" + Be(0, 2) + Be(0, 8);
       }(), {"7|ok|"}, {{DamageUnit::kRecord, 0}}},
      {"a next position pointing back", [&] {
         return "\x05" + Be(split.size(), 2) + Be(first.size(), 2) + Be(0, 8) + first + good;
       }(), {"7|ok|"}, {{DamageUnit::kRecord, 0}}},
      {"a type byte above 13", std::string("\x0E\x01\x02\x03", 4) + good, {"7|ok|"}, {{DamageUnit::kRecord, 0}}},
      {"a header cut by the end of the file", good + "\x05", {"7|ok|"}, {{DamageUnit::kRecord, afterGood}}},
      // A block passed over is believed only when a block can start where it
      // ends, and a deleted block only with links that are positions.
      {"a deleted block whose links are no positions", std::string(1, '\0') + Be(40, 3) + std::string(36, 'x') + good,
       {"7|ok|"}, {{DamageUnit::kRecord, 0}}},
      // A record block with more unused bytes than a block keeps: its length
      // is not believed, and the record after it is found.
      {"an unused count of 21", "\x03" + Be(9, 2) + "\x15" + Packed(5, "no", "") + std::string(3, 'x') + good,
       {"7|ok|"}, {{DamageUnit::kRecord, 0}, {DamageUnit::kRecord, 4}, {DamageUnit::kRecord, 8}}},
      {"an unused count of 19", "\x03" + Be(9, 2) + "\x13" + good.substr(3) + std::string(19, 'x') + good,
       {"7|ok|", "7|ok|"}, {}},
      {"a continuation block whose length ends inside a record", good + "\x07" + Be(15, 2) + "xxxxx" + good,
       {"7|ok|", "7|ok|"}, {{DamageUnit::kRecord, afterGood}}},
      {"a continuation block ending at a record", good + "\x07" + Be(5, 2) + "xxxxx" + good, {"7|ok|", "7|ok|"}, {}},
      // The length is not believed: the bytes after the header are looked at
      // for the next block.
      {"data running past the end of the file", good + "\x01" + Be(100, 2) + "abc", {"7|ok|"},
       {{DamageUnit::kRecord, afterGood}, {DamageUnit::kRecord, afterGood + 4}}},
      {"a length past the end of the file before a whole record", "\x01" + Be(1000, 2) + good.substr(3) + good,
       {"7|ok|"}, {{DamageUnit::kRecord, 0}, {DamageUnit::kRecord, 4}}},
      // A record the length does not fit: the walk goes on after its fields,
      // not past the records its length covers.
      {"a length longer than the record", "\x01" + Be(good.size() - 3 + 2 * good.size(), 2) + good.substr(3) + good + good,
       {"7|ok|", "7|ok|", "7|ok|"}, {{DamageUnit::kRecord, 0}}},
      {"a length longer than the record by a checksum byte", "\x01" + Be(good.size() - 2, 2) + good.substr(3) + "c" + good,
       {"7|ok|", "7|ok|"}, {}},
      // A record that does not unpack: its length is kept when a block
      // starts where it points, else the walk looks on after the header.
      {"a record that does not unpack before a block", "\x01" + Be(9, 2) + std::string(9, '\xff') + good,
       {"7|ok|"}, {{DamageUnit::kRecord, 0}}},
      {"a record shorter than the minimum", Whole("\x01\x00") + good, {"7|ok|"}, {{DamageUnit::kRecord, 0}}},
      {"a block longer than its record: the walk goes on after it",
       good + "\x05" + Be(4, 2) + Be(10, 2) + Be(0, 8) + std::string(10, 'x') + good, {"7|ok|", "7|ok|"},
       {{DamageUnit::kRecord, afterGood}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read(c.file);
    EXPECT_EQ(Texts(), c.rows);
    EXPECT_FALSE(batch_.more);
    EXPECT_EQ(DamageSeen(), c.damage);
  }
}

TEST_F(WalkTest, DynamicBatchEndingAtTheLastRecord) {
  DynamicTable();
  std::string record = Whole(Packed(1, "row", ""));
  std::string file;
  for (int i = 0; i < 1000; ++i) file += record;
  Read(file);
  EXPECT_EQ(batch_.rows.size(), 1000u);
  EXPECT_TRUE(batch_.more);
  EXPECT_EQ(batch_.next, (RowBookmark{0, file.size()}));
  ReadNext();
  EXPECT_TRUE(batch_.rows.empty());
  EXPECT_FALSE(batch_.more);
  EXPECT_EQ(BookmarkOffsets(), (std::vector<uint64_t>{0, file.size()}));
  EXPECT_TRUE(damage_.empty());
}

// Deleted variable-length records: what survives the 20 bytes the deletion
// wrote is read back, and a block read more than one way, or not at all,
// is reported instead.
TEST_F(WalkTest, DynamicDeletedRecords) {
  DeletedTable();
  const std::string one = DeletedPacked(7, "a fairly long string, of words", "tail");
  const std::string two = DeletedPacked(0, "another string of some length", "wxyz");
  const std::string live = Whole(DeletedPacked(5, "live", "row"));
  const std::string first = DeletedBlock(one), second = DeletedBlock(two);
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> rows;
    std::vector<Damaged> damage;
  } cases[] = {
      // The flag byte, null flags, a and the start of v are lost.
      {"one deleted record among live ones", live + first + live, {"?|?|tail"}, {}},
      {"a record deleted with the deleted block after it joined in",
       DeletedBlock(one, first.size() + second.size()) + second + live, {"?|?|tail", "?|?|wxyz"}, {}},
      {"a deleted block of zeros held nothing to read", live + Deleted(40) + live, {}, {}},
      {"a deleted block longer than the file", live + DeletedBlock(one, 1 << 20) + live, {},
       {{DamageUnit::kRecord, live.size()}}},
      {"bytes that end no record",
       live + std::string(1, '\0') + Be(40, 3) + std::string(16, '\xFF') + std::string(20, '\x7F') + live, {},
       {{DamageUnit::kRecord, live.size()}}},
      // A deleted block is believed only when a block can start where it
      // ends: the damage is found at the deleted block.
      {"no block header after a deleted block", live + Deleted(20) + std::string(20, '\x7F') + live, {},
       {{DamageUnit::kRecord, live.size()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read(c.file, RowSelection::kDeleted);
    EXPECT_EQ(Texts(), c.rows);
    EXPECT_FALSE(batch_.more);
    EXPECT_EQ(DamageSeen(), c.damage);
  }
  // A BLOB last can end in any bytes: it may start among the lost ones and
  // take in every byte after them, so no column is certain.
  DynamicTable();
  Read(DeletedBlock(Packed(7, "abcdefghij", "some bytes of a blob")), RowSelection::kDeleted);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(DamageSeen(), (std::vector<Damaged>{{DamageUnit::kRecord, 0}}));
}

// s VARCHAR(20), x BIGINT, v VARCHAR(30), w VARCHAR(10), all NOT NULL,
// latin1: a deleted record of it can read two ways. Its deletion writes
// over the start of s; read from the end, w's length and text, v's, then x
// and the rest of s, or (one zero of padding taken as an empty w) v = w's
// text, x the bytes before it and s ending inside the true x.
class TieTest : public WalkTest {
 protected:
  void TieTable() {
    def_ = TableDefinition();
    def_.m_columns = {Column("s", kTypeVarchar, 20, 1, false, false, 8), Column("x", kTypeLongLong, 20, 22, false, true),
                      Column("v", kTypeVarchar, 30, 30, false, false, 8),
                      Column("w", kTypeVarchar, 10, 61, false, false, 8)};
    def_.m_createOptions = kMyiOptionPackRecord;
    def_.m_nullBytes = 1;
    def_.m_recordLength = 72;
    myi_ = MyiImage();
    myi_.format = RecordFormat::Dynamic;
    myi_.fields = {{kMyiPlain, 1, 0, 0}, {kMyiVarchar, 21, 0, 0}, {kMyiPlain, 8, 0, 0}, {kMyiVarchar, 31, 0, 0},
                   {kMyiVarchar, 11, 0, 0}};
    myi_.base.packBits = 0;
    myi_.base.minPackLength = 12;
  }
  static std::string TiePacked(const std::string& s, uint64_t x, const std::string& v, const std::string& w) {
    return std::string(1, '\0') + Le(s.size(), 1) + s + Le(x, 8) + Le(v.size(), 1) + v + Le(w.size(), 1) + w;
  }
};

TEST_F(TieTest, LiveRowsChooseAmongReadings) {
  TieTable();
  // x's low bytes are letters: s may end inside it.
  constexpr uint64_t kX = 0x4141414141414141;
  const std::string deleted = DeletedBlock(TiePacked("string of letters", kX, "zz", "tail"));
  auto live = [](size_t rows, uint64_t x, const std::string& w) {
    std::string file;
    for (size_t i = 0; i < rows; ++i) file += Whole(TiePacked("live " + std::to_string(i), x + i, "text", w));
    return file;
  };
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> rows;
  } cases[] = {
      {"no live rows: the readings agree on no column", deleted, {}},
      {"too few live rows to go by", deleted + live(ValueProfile::kMinRows - 1, kX, "tags"), {}},
      {"live rows like the true reading", deleted + live(40, kX - 20, "tags"), {"?|4702111234474983745|zz|tail"}},
      {"live rows like neither: every reading counts", deleted + live(40, 7, "tags"), {}},
      {"live rows like both (empty w among them): every fitting reading counts",
       deleted + live(20, kX - 20, "tags") + live(20, 0x7A7A024141414100, ""), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read(c.file, RowSelection::kDeleted);
    EXPECT_EQ(Texts(), c.rows);
    EXPECT_EQ(DamageSeen().size(), c.rows.empty() ? 1u : 0u);
  }
}

TEST(UnpackTest, FieldPackings) {
  struct Case {
    const char* what;
    MyiFieldDef field;
    bool packedAway;  // the field's flag bit
    std::string packed;
    bool ok;
    std::string record;
  } cases[] = {
      {"VARCHAR of 255 characters: one length byte", {kMyiVarchar, 256, 0, 0}, false, "\x03" "abc", true,
       "\x03" "abc" + std::string(252, '\0')},
      {"VARCHAR of 256: 1-byte form", {kMyiVarchar, 258, 0, 0}, false, "\x02" "ab", true,
       std::string("\x02\x00", 2) + "ab" + std::string(254, '\0')},
      {"VARCHAR of 256: 255 then two bytes high first", {kMyiVarchar, 258, 0, 0}, false,
       std::string("\xFF\x01\x00", 3) + std::string(256, 'v'), true, std::string("\x00\x01", 2) + std::string(256, 'v')},
      {"VARCHAR longer than its field", {kMyiVarchar, 4, 0, 0}, false, "\x04" "abcd", false, ""},
      {"end spaces left out", {kMyiEndSpace, 10, 0, 0}, true, "\x03" "abc", true, "abc       "},
      {"leading spaces left out", {kMyiPreSpace, 5, 0, 0}, true, "\x02" "12", true, "   12"},
      {"end-space length beyond the field", {kMyiEndSpace, 4, 0, 0}, true, "\x04" "abcd", false, ""},
      {"zero field packed away", {kMyiZero, 4, 0, 0}, true, "", true, std::string(4, '\0')},
      {"BLOB with a 2-byte length", {kMyiBlob, 10, 0, 0}, false, "\x02\x01" + std::string(258, 'b'), true,
       std::string("\x02\x01", 2) + std::string(8, '\0')},
      {"BLOB longer than the record", {kMyiBlob, 10, 0, 0}, false, "\x02\x01" "bb", false, ""},
      {"plain field cut short", {kMyiPlain, 4, 0, 0}, false, "ab", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MyiBaseInfo base;
    base.packBits = 1;
    std::string packed = std::string(1, c.packedAway ? '\x01' : '\x00') + c.packed;
    std::vector<uint8_t> record;
    std::vector<BlobData> blobs;
    bool ok = UnpackDynamicRecord(ByteView(packed), base, {c.field}, &record, &blobs);
    EXPECT_EQ(ok, c.ok);
    if (ok) {
      EXPECT_EQ(std::string(record.begin(), record.end()), c.record);
    }
    if (ok && c.field.type == kMyiBlob) {
      ASSERT_EQ(blobs.size(), 1u);
      EXPECT_EQ(blobs[0].data.size(), 258u);
    }
  }
}

TEST(BlockHeaderTest, TypesAndSequence) {
  struct Case {
    std::string header;
    bool secondBlock;
    uint32_t flags;
    uint32_t recordLength, dataLength, blockLength;
    uint64_t dataOffset;  // from the block's offset 100
  } cases[] = {
      {"\x01" + Be(300, 2), false, kBlockFirst | kBlockLast, 300, 300, 300, 3},
      {"\x03" + Be(20, 2) + "\x05", false, kBlockFirst | kBlockLast, 20, 20, 25, 4},
      {"\x04" + Be(70000, 3) + "\x02", false, kBlockFirst | kBlockLast, 70000, 70000, 70002, 5},
      {"\x06" + Be(90000, 3) + Be(5000, 3) + Be(0, 8), false, kBlockFirst, 90000, 5000, 5000, 15},
      {"\x0D" + Be(20000000, 4) + Be(70000, 3) + Be(0, 8), false, kBlockFirst, 20000000, 70000, 70000, 16},
      {"\x08" + Be(9, 3), true, kBlockLast, 0, 9, 9, 4},
      {"\x0A" + Be(9, 3) + "\x03", true, kBlockLast, 0, 9, 12, 5},
      {"\x0C" + Be(9, 3) + Be(0, 8), true, 0, 0, 9, 9, 12},
      {"\x07" + Be(9, 2), false, kBlockLast | kBlockOutOfSequence, 0, 9, 9, 3},
      {"\x01" + Be(9, 2), true, kBlockFirst | kBlockLast | kBlockOutOfSequence, 9, 9, 9, 3},
      {std::string(1, '\0') + Be(40, 3), false, kBlockDeleted, 0, 0, 40, 0},
      {"\x0E", false, kBlockError, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(static_cast<uint8_t>(c.header[0])));
    BlockInfo info;
    info.secondBlock = c.secondBlock;
    std::string header = c.header + std::string(20, '\0');
    EXPECT_EQ(DecodeBlockHeader(ByteView(header), 100, &info), c.flags);
    EXPECT_EQ(info.recordLength, c.recordLength);
    EXPECT_EQ(info.dataLength, c.dataLength);
    EXPECT_EQ(info.blockLength, c.blockLength);
    EXPECT_EQ(info.dataPosition, c.flags == kBlockError ? 0 : 100 + c.dataOffset);
  }
}

}  // namespace
}  // namespace qm
