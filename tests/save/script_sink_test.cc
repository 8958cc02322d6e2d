// Script files: the whole text of a small script, the part file that takes
// its name only at the end, and what is left after a failure, a stop or a
// name that is taken.
#include "save/script_sink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::ReadWholeFile;
using testing_util::TempDir;

LocalTime Noon() {
  LocalTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 13;
  t.hour = 12;
  return t;
}

// The file names in a folder, sorted, hidden ones included.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ScriptSink, WholeScript) {
  TempDir dir;
  ScriptSink sink(dir.path(), "/data/dir", Noon());
  std::string error;
  sink.SetStoredDatabaseName("my@002ddb");
  ASSERT_TRUE(sink.BeginDatabase("my-db", &error)) << error;
  // Until the end only the part file exists.
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{".my@002ddb.sql.part"});
  EXPECT_TRUE(sink.Execute("CREATE TABLE `t` (`a` INT)", &error));
  EXPECT_TRUE(sink.Execute("INSERT INTO `t` (`a`) VALUES (1),(2)", &error));
  sink.Comment("t: 1 record skipped\n-- */ DROP TABLE t;");
  EXPECT_TRUE(sink.ExecuteTrigger("CREATE TRIGGER x BEFORE INSERT ON t FOR EACH ROW SET @a = '$$$'", &error));
  sink.SetClientCharset("sjis");
  EXPECT_TRUE(sink.Execute("CREATE VIEW v AS SELECT '\x83\x5C' AS so", &error));
  sink.SetClientCharset("");
  ASSERT_TRUE(sink.EndDatabase(&error)) << error;
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"my@002ddb.sql"});
  EXPECT_EQ(sink.lastScript(), dir.path() + "/my@002ddb.sql");
  EXPECT_EQ(ReadWholeFile(dir.path() + "/my@002ddb.sql"),
            "-- SQL script of the database `my-db`, written by Quarrimend\n"
            "-- from the data folder /data/dir\n"
            "-- on 2026-12-13 12:00:00 (local time).\n"
            "-- Load it with: mariadb < my@002ddb.sql\n"
            "\n"
            "SET @QM_OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT;\n"
            "SET @QM_OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS;\n"
            "SET @QM_OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION;\n"
            "SET @QM_OLD_TIME_ZONE=@@TIME_ZONE;\n"
            "SET @QM_OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS;\n"
            "SET @QM_OLD_UNIQUE_CHECKS=@@UNIQUE_CHECKS;\n"
            "SET @QM_OLD_SQL_MODE=@@SQL_MODE;\n"
            "SET NAMES utf8mb4 COLLATE utf8mb4_general_ci;\n"
            "SET TIME_ZONE='+00:00';\n"
            "SET FOREIGN_KEY_CHECKS=0;\n"
            "SET UNIQUE_CHECKS=0;\n"
            "SET SQL_MODE='NO_AUTO_VALUE_ON_ZERO,ALLOW_INVALID_DATES';\n"
            "\n"
            "CREATE DATABASE IF NOT EXISTS `my-db`;\n"
            "USE `my-db`;\n"
            "CREATE TABLE `t` (`a` INT);\n"
            "INSERT INTO `t` (`a`) VALUES (1),(2);\n"
            "-- t: 1 record skipped\n"
            "-- -- */ DROP TABLE t;\n"
            "DELIMITER $$$$\n"
            "CREATE TRIGGER x BEFORE INSERT ON t FOR EACH ROW SET @a = '$$$'\n"
            "$$$$\n"
            "DELIMITER ;\n"
            "charset sjis\n"
            "CREATE VIEW v AS SELECT '\x83\x5C' AS so;\n"
            "charset utf8mb4\n"
            "\n"
            "SET SQL_MODE=@QM_OLD_SQL_MODE;\n"
            "SET UNIQUE_CHECKS=@QM_OLD_UNIQUE_CHECKS;\n"
            "SET FOREIGN_KEY_CHECKS=@QM_OLD_FOREIGN_KEY_CHECKS;\n"
            "SET TIME_ZONE=@QM_OLD_TIME_ZONE;\n"
            "SET COLLATION_CONNECTION=@QM_OLD_COLLATION_CONNECTION;\n"
            "SET CHARACTER_SET_RESULTS=@QM_OLD_CHARACTER_SET_RESULTS;\n"
            "SET CHARACTER_SET_CLIENT=@QM_OLD_CHARACTER_SET_CLIENT;\n"
            "-- End of the script.\n");
}

// Names and texts that could break out of a comment or out of the client's
// own reading of USE.
TEST(ScriptSink, HostileNames) {
  TempDir dir;
  ScriptSink sink(dir.path(), "/data\n/x", Noon());
  std::string error;
  struct Case {
    std::string stored, database, use;
  } cases[] = {
      {"plain", "plain", "USE `plain`;\n"},
      {"a@0060b@0027@0020c", "a`b' c", "/* the server's USE */ USE `a``b' c`;\n"},
      {"back@005cslash", "back\\slash", "/* the server's USE */ USE `back\\slash`;\n"},
  };
  for (const Case& c : cases) {
    sink.SetStoredDatabaseName(c.stored);
    ASSERT_TRUE(sink.BeginDatabase(c.database, &error)) << error;
    ASSERT_TRUE(sink.EndDatabase(&error)) << error;
    std::string text = ReadWholeFile(dir.path() + "/" + c.stored + ".sql");
    EXPECT_NE(text.find("\n" + c.use), std::string::npos) << text;
    EXPECT_NE(text.find("-- from the data folder /data /x\n"), std::string::npos) << text;
  }
}

// A database's defaults from its db.opt go into its CREATE DATABASE; the
// next database without them gets none.
TEST(ScriptSink, DatabaseDefaults) {
  TempDir dir;
  ScriptSink sink(dir.path(), "/d", Noon());
  std::string error;
  DatabaseOptions options;
  options.charset = "latin1";
  options.collation = "latin1_german1_ci";
  sink.SetDatabaseOptions(options);
  ASSERT_TRUE(sink.BeginDatabase("a", &error)) << error;
  ASSERT_TRUE(sink.EndDatabase(&error)) << error;
  ASSERT_TRUE(sink.BeginDatabase("b", &error)) << error;
  ASSERT_TRUE(sink.EndDatabase(&error)) << error;
  EXPECT_NE(ReadWholeFile(dir.path() + "/a.sql")
                .find("\nCREATE DATABASE IF NOT EXISTS `a` CHARACTER SET latin1 COLLATE latin1_german1_ci;\n"),
            std::string::npos);
  EXPECT_NE(ReadWholeFile(dir.path() + "/b.sql").find("\nCREATE DATABASE IF NOT EXISTS `b`;\n"), std::string::npos);
}

TEST(ScriptSink, NothingHalfDoneIsLeft) {
  TempDir dir;
  std::string error;
  {
    // Abandoned (a stop): the part file goes.
    ScriptSink sink(dir.path(), "/d", Noon());
    ASSERT_TRUE(sink.BeginDatabase("a", &error));
    EXPECT_TRUE(sink.Execute("SELECT 1", &error));
    sink.AbandonDatabase();
    EXPECT_TRUE(Names(dir.path()).empty());
    // Never ended: the part file goes with the sink.
    ASSERT_TRUE(sink.BeginDatabase("b", &error));
    EXPECT_EQ(Names(dir.path()).size(), 1u);
  }
  EXPECT_TRUE(Names(dir.path()).empty());

  // Statements without a database fail.
  ScriptSink sink(dir.path(), "/d", Noon());
  EXPECT_FALSE(sink.Execute("SELECT 1", &error));
  EXPECT_FALSE(sink.ExecuteTrigger("CREATE TRIGGER", &error));
  EXPECT_FALSE(sink.EndDatabase(&error));

  // A name that is no file name.
  for (const char* name : {"", ".", "..", "a/b"}) {
    EXPECT_FALSE(sink.BeginDatabase(name, &error)) << name;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(Names(dir.path()).empty());

  // A folder that does not exist.
  ScriptSink nowhere(dir.path() + "/missing", "/d", Noon());
  EXPECT_FALSE(nowhere.BeginDatabase("a", &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST(ScriptSink, ExistingScriptIsNotOverwritten) {
  TempDir dir;
  dir.WriteFile("a.sql", "mine");
  ScriptSink sink(dir.path(), "/d", Noon());
  std::string error;
  EXPECT_FALSE(sink.BeginDatabase("a", &error));
  EXPECT_NE(error.find("not overwritten"), std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(dir.Path("a.sql")), "mine");

  // Taken while the script was written: the part file goes, the file stays.
  ASSERT_TRUE(sink.BeginDatabase("b", &error));
  dir.WriteFile("b.sql", "theirs");
  EXPECT_FALSE(sink.EndDatabase(&error));
  EXPECT_NE(error.find("not overwritten"), std::string::npos) << error;
  EXPECT_EQ(ReadWholeFile(dir.Path("b.sql")), "theirs");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.sql", "b.sql"}));

  // A part file an earlier run left behind is replaced.
  dir.WriteFile(".c.sql.part", "stale part");
  ASSERT_TRUE(sink.BeginDatabase("c", &error));
  ASSERT_TRUE(sink.EndDatabase(&error));
  EXPECT_EQ(ReadWholeFile(dir.Path("c.sql")).find("stale part"), std::string::npos);
}

// A statement far longer than the write block arrives whole.
TEST(ScriptSink, LongStatements) {
  TempDir dir;
  ScriptSink sink(dir.path(), "/d", Noon());
  std::string error;
  ASSERT_TRUE(sink.BeginDatabase("big", &error));
  std::string statement = "INSERT INTO t VALUES ('" + std::string(9u << 20, 'x') + "')";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(sink.Execute(statement, &error));
  ASSERT_TRUE(sink.EndDatabase(&error));
  std::string text = ReadWholeFile(dir.Path("big.sql"));
  size_t first = text.find("INSERT");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(text.substr(first, 3 * (statement.size() + 2)),
            statement + ";\n" + statement + ";\n" + statement + ";\n");
}

}  // namespace
}  // namespace qm
