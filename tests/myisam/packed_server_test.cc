// Compressed MyISAM tables: every MyISAM table of the server fixture
// (QM_SERVER_FIXTURE) packed by the server's compression tool
// (QM_PACKED_FIXTURE, made by tests/server/make_packed_fixture.sh) gives the
// rows of the table it was packed from, in the same order and with the same
// preview texts; damaged copies of packed tables say what was passed over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "definitions/file_name.h"
#include "engine/damage.h"
#include "engine/folder.h"
#include "myisam/myisam_rows.h"
#include "myisam/packed_records.h"
#include "preview/table_reader.h"
#include "tests/test_util.h"
#include "values/row_source.h"
#include "values/value_text.h"

namespace qm {
namespace {

using testing_util::ReadWholeFile;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

size_t LineCount(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

struct TableText {
  RecordFormat format = RecordFormat::Fixed;
  std::vector<std::string> rows;  // preview texts of a row, tab-separated
  std::optional<uint64_t> knownRows;
  size_t ranges = 0;  // RangeStarts of up to 8 ranges of a byte or more
  std::vector<std::string> damage;
};

class PackedServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* fixture = std::getenv("QM_SERVER_FIXTURE");
    const char* packed = std::getenv("QM_PACKED_FIXTURE");
    ASSERT_NE(fixture, nullptr) << "QM_SERVER_FIXTURE is not set (run through ctest)";
    ASSERT_NE(packed, nullptr) << "QM_PACKED_FIXTURE is not set (run through ctest)";
    original_ = std::string(fixture) + "/data/";
    packed_ = std::string(packed) + "/data/";
    packedList_ = std::string(packed) + "/packed.tsv";
    ASSERT_TRUE(collations_.LoadFile(std::string(QM_SOURCE_DIR) + "/engine/" + kCollationFileName));
  }

  // Every row of the table whose files start with base, batch after batch.
  TableText Read(const std::string& base) {
    TableText out;
    DamageReport damage;
    CTableReader reader(collations_);
    EXPECT_TRUE(reader.ReadFrmFile(base + ".frm")) << reader.frmError();
    if (reader.OpenRows(TableFiles{base, ""}, nullptr, ExternalValues::kReadInFull, &damage)) {
      const auto* source = dynamic_cast<const MyisamRowSource*>(reader.rows());
      EXPECT_NE(source, nullptr);
      if (source) {
        out.format = source->format();
        out.knownRows = source->KnownRowCount();
        out.ranges = source->RangeStarts(8, 1).size();
      }
      RowBatch batch;
      RowBookmark at = reader.rows()->First();
      // The fixture's tables hold a few thousand rows: a few batches.
      for (int round = 0; round < 100; ++round) {
        reader.rows()->ReadBatch(at, &batch);
        for (const ValueRow& row : batch.rows) {
          std::string text;
          for (size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + PreviewText(row[i]);
          out.rows.push_back(text);
        }
        if (!batch.more) break;
        at = batch.next;
      }
    }
    out.damage = damage.Details();
    return out;
  }

  std::string original_, packed_, packedList_;
  CollationTable collations_;
};

TEST_F(PackedServerTest, EveryPackedTableGivesTheRowsOfItsOriginal) {
  size_t tables = 0, rows = 0;
  // The codings the tool chose, as (field type, coding flags).
  std::set<std::pair<int, int>> codings;
  for (const std::string& line : Lines(ReadWholeFile(packedList_))) {
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string folder = line.substr(0, tab) + "/", stem = line.substr(tab + 1);
    SCOPED_TRACE(folder + stem);
    TableText packed = Read(packed_ + folder + stem);
    TableText original = Read(original_ + folder + stem);
    EXPECT_EQ(packed.format, RecordFormat::Compressed);
    EXPECT_NE(original.format, RecordFormat::Compressed);
    EXPECT_TRUE(packed.damage.empty()) << packed.damage.front();
    EXPECT_TRUE(original.damage.empty()) << original.damage.front();
    // The tool writes the rows in the order of a walk over the original.
    EXPECT_EQ(packed.rows, original.rows);
    EXPECT_EQ(packed.knownRows, std::optional<uint64_t>(packed.rows.size()));
    // A record's start follows only from the one before: one walk.
    EXPECT_EQ(packed.ranges, 1u);

    MyiImage myi;
    ASSERT_TRUE(ReadMyiFile(FindFileIgnoringCase(packed_ + folder + stem + ".MYI"), &myi));
    PackedFileHeader header;
    std::string problem;
    ASSERT_TRUE(ParsePackedHeader(ByteView(ReadWholeFile(packed_ + folder + stem + ".MYD")), myi.fields.size(),
                                  &header, &problem))
        << problem;
    for (const PackedField& f : header.fields) codings.emplace(f.type, f.flags);
    ++tables;
    rows += packed.rows.size();
  }
  // myisam_rows.sql, myisam_packed.sql, frm_types.sql and the others.
  EXPECT_GE(tables, 40u);
  EXPECT_GE(rows, 6000u);
  // The fixture's tables lead the tool to every coding the reader tells apart.
  const std::set<std::pair<int, int>> wanted = {
      {kPackedNormal, 0},
      {kPackedNormal, kPackedSpaceFields},
      {kPackedNormal, kPackedZeroFill},
      {kPackedSkipEndSpace, 0},
      {kPackedSkipEndSpace, kPackedSelected},
      {kPackedSkipEndSpace, kPackedSpaceFields},
      {kPackedSkipEndSpace, kPackedSelected | kPackedSpaceFields},
      {kPackedSkipPreSpace, 0},
      {kPackedSkipPreSpace, kPackedSelected},
      {kPackedSkipPreSpace, kPackedSpaceFields},
      {kPackedSkipPreSpace, kPackedSelected | kPackedSpaceFields},
      {kPackedSkipZero, 0},
      {kPackedSkipZero, kPackedZeroFill},
      {kPackedBlob, 0},
      {kPackedConstant, 0},
      {kPackedDistinct, 0},
      {kPackedZero, 0},
      {kPackedVarchar, 0},
  };
  for (const auto& w : wanted)
    EXPECT_TRUE(codings.count(w)) << "no field coded as type " << w.first << " with flags " << w.second;
  std::printf("%zu packed tables, %zu rows compared, %zu codings\n", tables, rows, codings.size());
}

// Copies of packed tables with a few bytes changed, through the command-line
// tool: the rows before the damage are printed, the damage is named on
// standard error and the exit status says the output is incomplete.
class PackedDamageTest : public PackedServerTest {
 protected:
  void SetUp() override {
    PackedServerTest::SetUp();
    data_ = dir_.MakeFolder("data");
    dir_.MakeFolder("data/db");
  }
  void Copy(const std::string& table) {
    for (const char* ext : {".frm", ".MYI", ".MYD"})
      std::filesystem::copy_file(packed_ + "myisam_packed/" + table + ext, data_ + "/db/" + table + ext,
                                 std::filesystem::copy_options::overwrite_existing);
  }
  std::string Path(const std::string& file) const { return data_ + "/db/" + file; }
  struct Result {
    int status;
    std::string out, err;
  };
  Result Rows(const std::string& table) {
    std::ostringstream out, err;
    int status = RunCli({"rows", data_, "db", table, "--all", "--exact"}, out, err);
    return {status, out.str(), err.str()};
  }

  testing_util::TempDir dir_;
  std::string data_;
};

// The offsets of the records of a packed data file whose records end at
// dataEnd (the .MYI state's data length).
std::vector<uint64_t> RecordStarts(const std::string& myd, const MyiImage& myi) {
  const bool hasBlobs = myi.base.blobs != 0;
  const uint64_t dataEnd = myi.stateDataLength;
  ByteView file(myd);
  std::vector<uint64_t> starts;
  PackedFileHeader header;
  std::string problem;
  if (!ParsePackedHeader(file, myi.fields.size(), &header, &problem)) return starts;
  // Bounded by dataEnd: each round moves on by at least one byte.
  for (uint64_t o = header.headerLength; o < dataEnd && o < file.size();) {
    PackedRecordHeader h = ReadPackedRecordHeader(file.sub(o), header.version, hasBlobs);
    if (h.headerBytes == 0) break;
    starts.push_back(o);
    o += h.headerBytes + h.recordLength;
  }
  return starts;
}

TEST_F(PackedDamageTest, DamagedCopiesSayWhatWasPassedOver) {
  struct Case {
    const char* name;
    const char* table;
    // Damages the data file (and may cut it); returns how many rows are
    // lost, or -1 when the table cannot be read at all.
    std::function<int(std::string& myd, const std::vector<uint64_t>& starts)> damage;
    const char* reported;  // a text of standard error or of the damage report's details
  } cases[] = {
      {"the file cut in the middle of a record", "codings",
       [](std::string& myd, const std::vector<uint64_t>& starts) {
         myd.resize(starts[100] + 2);
         return static_cast<int>(starts.size()) - 100;
       },
       "1 damaged record skipped"},
      {"the file cut after a whole record", "dynamic_codings",
       [](std::string& myd, const std::vector<uint64_t>& starts) {
         myd.resize(starts[10]);
         return static_cast<int>(starts.size()) - 10;
       },
       "1 damaged record skipped"},
      {"a record longer than the longest", "dynamic_codings",
       [](std::string& myd, const std::vector<uint64_t>& starts) {
         // The 21st record one byte longer than the header's longest (a
         // 3-byte length): the walk cannot find the records after it.
         const uint32_t longest = ByteView(myd).u32le(12) + 1;
         myd[starts[20]] = static_cast<char>(254);
         myd[starts[20] + 1] = static_cast<char>(longest & 0xFF);
         myd[starts[20] + 2] = static_cast<char>(longest >> 8);
         return static_cast<int>(starts.size()) - 20;
       },
       "longer than the longest"},
      {"a record's bits zeroed", "codings",
       [](std::string& myd, const std::vector<uint64_t>& starts) {
         // Record 51 keeps its length byte: the walk goes on after it.
         std::fill(myd.begin() + static_cast<long>(starts[50] + 1), myd.begin() + static_cast<long>(starts[51]), '\0');
         return 1;
       },
       "1 damaged record skipped"},
      {"the file cut inside its header", "codings",
       [](std::string& myd, const std::vector<uint64_t>&) {
         myd.resize(40);
         return -1;
       },
       "compressed MyISAM table"},
      {"no magic number", "dynamic_codings",
       [](std::string& myd, const std::vector<uint64_t>&) {
         myd[2] = 0x07;
         return -1;
       },
       "no header of a compressed data file"},
      {"garbage over the trees", "codings",
       [](std::string& myd, const std::vector<uint64_t>& starts) {
         // Every byte after the field codings up to the first record.
         for (uint64_t i = 32 + 14 * 5; i < starts[0]; ++i) myd[i] = static_cast<char>(0xFF);
         return -1;
       },
       "compressed MyISAM table"},
      {"a count of tree elements the trees do not hold", "one_row",
       [](std::string& myd, const std::vector<uint64_t>&) {
         ++myd[16];
         return -1;
       },
       "elements"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Copy(c.table);
    Result whole = Rows(c.table);
    ASSERT_EQ(whole.status, kExitOk) << whole.err;
    std::string myd = ReadWholeFile(Path(std::string(c.table) + ".MYD"));
    MyiImage myi;
    ASSERT_TRUE(ReadMyiFile(Path(std::string(c.table) + ".MYI"), &myi));
    std::vector<uint64_t> starts = RecordStarts(myd, myi);
    ASSERT_EQ(starts.size() + 1, LineCount(whole.out));
    int lost = c.damage(myd, starts);
    dir_.WriteFile("data/db/" + std::string(c.table) + ".MYD", myd);
    Result damaged = Rows(c.table);
    EXPECT_EQ(damaged.status, kExitDamaged) << damaged.err;
    EXPECT_NE(damaged.err.find(std::string(c.table) + ": "), std::string::npos) << damaged.err;
    // The details (file, offset, what was wrong) go to the log; the
    // source's damage report holds them.
    std::string details = damaged.err;
    for (const std::string& d : Read(data_ + "/db/" + c.table).damage) details += d + "\n";
    EXPECT_NE(details.find(c.reported), std::string::npos) << details;
    if (lost < 0) {
      EXPECT_EQ(LineCount(damaged.out), 1u) << "only the heading";
    } else {
      EXPECT_EQ(LineCount(damaged.out), LineCount(whole.out) - static_cast<size_t>(lost));
      // The rows before the damage are the rows of the whole file.
      std::vector<std::string> before = Lines(damaged.out), all = Lines(whole.out);
      size_t kept = std::min<size_t>(before.size(), 10);
      EXPECT_EQ(std::vector<std::string>(before.begin(), before.begin() + static_cast<long>(kept)),
                std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(kept)));
    }
  }
}

// Without its .MYI a packed table cannot be read (the .frm does not say it
// is packed, and the fields' lengths are unknown): it says so, and gives no
// rows read as if the data file were not packed.
TEST_F(PackedDamageTest, APackedTableWithoutItsIndexFileSaysSo) {
  Copy("codings");
  std::filesystem::remove(Path("codings.MYI"));
  Result r = Rows("codings");
  EXPECT_EQ(r.status, kExitDamaged) << r.err;
  EXPECT_EQ(LineCount(r.out), 1u) << "only the heading";
  EXPECT_NE(r.err.find("codings: not read: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the data file is compressed"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace qm
