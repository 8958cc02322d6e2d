// Checks the folders made by tests/server/make_fixture.sh, so that a broken
// fixture script fails here rather than as puzzling failures of the readers'
// tests. The fixture folders are named by QM_SERVER_FIXTURE (file per table)
// and QM_SERVER_FIXTURE_SHARED (every InnoDB table inside ibdata1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/byte_view.h"
#include "engine/folder.h"
#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::ReadWholeFile;

std::string FixtureFolder(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? value : "";
}

class ServerFixture : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    root_ = FixtureFolder(GetParam());
    ASSERT_FALSE(root_.empty()) << GetParam() << " is not set (run through ctest)";
    ASSERT_TRUE(IsDirectory(root_)) << root_;
  }
  std::string Data(const std::string& relative) const { return JoinPath(root_ + "/data", relative); }
  std::string Expected(const std::string& name) const {
    return JoinPath(root_ + "/expected", name);
  }
  std::string root_;
};

// Every expected file is there and starts with the header line of its query.
TEST_P(ServerFixture, ExpectedFilesHaveTheirHeaders) {
  struct Case {
    const char* file;
    const char* header;
  } cases[] = {
      {"columns.tsv",
       "TABLE_SCHEMA\tTABLE_NAME\tORDINAL_POSITION\tCOLUMN_NAME\tCOLUMN_TYPE\tDATA_TYPE\t"
       "IS_NULLABLE\tCOLUMN_KEY\tCHARACTER_MAXIMUM_LENGTH\tCHARACTER_OCTET_LENGTH\t"
       "NUMERIC_PRECISION\tNUMERIC_SCALE\tDATETIME_PRECISION\tCHARACTER_SET_NAME\t"
       "COLLATION_NAME\tEXTRA\tIS_GENERATED\n"},
      {"statistics.tsv",
       "TABLE_SCHEMA\tTABLE_NAME\tINDEX_NAME\tNON_UNIQUE\tSEQ_IN_INDEX\tCOLUMN_NAME\tNULLABLE\n"},
      {"tables.tsv",
       "TABLE_SCHEMA\tTABLE_NAME\tTABLE_TYPE\tENGINE\tROW_FORMAT\tTABLE_COLLATION\n"},
      {"collations.tsv", "ID\tCOLLATION_NAME\tCHARACTER_SET_NAME\tMAXLEN\n"},
      {"fixture_basic.colours.tsv", "id\tname\tnote\n"},
      {"fixture_basic.stock.tsv", "id\tcolour_id\tamount\tadded\n"},
  };
  for (const Case& c : cases) {
    std::string text = ReadWholeFile(Expected(c.file));
    EXPECT_EQ(text.substr(0, std::string(c.header).size()), c.header) << c.file;
  }
}

// Rows come in key order, NULL and the empty string stay apart, UTF-8 text
// arrives as UTF-8.
TEST_P(ServerFixture, TableRowsAreRecorded) {
  EXPECT_EQ(ReadWholeFile(Expected("fixture_basic.colours.tsv")),
            "id\tname\tnote\n"
            "1\tred\tNULL\n"
            "2\tgr\xC3\xBCn\tumlaut\n"
            "3\tblue\t\n");
  EXPECT_EQ(ReadWholeFile(Expected("fixture_basic.stock.tsv")),
            "id\tcolour_id\tamount\tadded\n"
            "1\t1\t12.50\t2024-01-31\n"
            "2\t2\t0.00\tNULL\n"
            "3\t3\t-7.25\t1999-12-31\n");
  std::string tables = ReadWholeFile(Expected("tables.tsv"));
  EXPECT_NE(tables.find("fixture_basic\tcolours\tBASE TABLE\tMyISAM\t"), std::string::npos);
  EXPECT_NE(tables.find("fixture_basic\tstock\tBASE TABLE\tInnoDB\t"), std::string::npos);
  std::string collations = ReadWholeFile(Expected("collations.tsv"));
  EXPECT_NE(collations.find("\n8\tlatin1_swedish_ci\tlatin1\t1\n"), std::string::npos);
}

// The data folder holds what the server wrote for the tables, with the
// server's engine codes in the .frm files, and nothing of the running server.
TEST_P(ServerFixture, DataFolderHoldsTheTables) {
  struct Case {
    const char* file;
    uint8_t engine;  // byte 3 of the .frm
  } frms[] = {{"fixture_basic/colours.frm", 9}, {"fixture_basic/stock.frm", 12}, {"aria_rows/types_page.frm", 42}};
  for (const Case& c : frms) {
    std::string bytes = ReadWholeFile(Data(c.file));
    ByteView frm(bytes);
    ASSERT_TRUE(frm.has(0, 64)) << c.file;
    EXPECT_EQ(frm.u8(0), 0xFE) << c.file;
    EXPECT_EQ(frm.u8(1), 0x01) << c.file;
    EXPECT_EQ(frm.u8(3), c.engine) << c.file;
  }
  for (const char* file : {"fixture_basic/colours.MYD", "fixture_basic/colours.MYI", "aria_rows/types_page.MAD",
                           "aria_rows/types_page.MAI",
                           "fixture_basic/db.opt", "ibdata1"})
    EXPECT_TRUE(PathExists(Data(file))) << file;
  for (const FolderEntry& entry : ListFolder(Data(""))) {
    EXPECT_FALSE(MatchesPattern(entry.name, "*.pid")) << entry.name;
    EXPECT_NE(entry.name, "sock");
  }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ServerFixture,
                         ::testing::Values("QM_SERVER_FIXTURE", "QM_SERVER_FIXTURE_SHARED"));

// File per table gives the InnoDB table its own .ibd; without it the table
// lives inside ibdata1 and only its .frm is in the database folder.
TEST(ServerFixtureLayout, InnoDbFilePerTableOrShared) {
  std::string own = FixtureFolder("QM_SERVER_FIXTURE");
  std::string shared = FixtureFolder("QM_SERVER_FIXTURE_SHARED");
  ASSERT_FALSE(own.empty() || shared.empty()) << "run through ctest";
  EXPECT_TRUE(PathExists(own + "/data/fixture_basic/stock.ibd"));
  EXPECT_FALSE(PathExists(shared + "/data/fixture_basic/stock.ibd"));
  EXPECT_TRUE(PathExists(shared + "/data/fixture_basic/stock.frm"));
}

}  // namespace
}  // namespace qm
