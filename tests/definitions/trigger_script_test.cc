/*
 * Checks how the trigger definitions in a table's trigger file become a script. The first line
 * that starts with "triggers=" holds quoted items with backslash escapes. Each item is unescaped
 * and stripped of its definer clause, and items without a TRIGGER keyword are dropped. Each
 * statement is then either wrapped in a DELIMITER block or handed to a sink that runs it and
 * reports. TriggerStatementWithoutDefiner is tested on its own against the shapes a definer clause
 * can take. StoredTriggers pairs each statement with its session context, taking item k of each
 * parallel list for trigger k.
 */
#include "definitions/trigger_script.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace qm {
namespace {

// Path of a committed fixture file, found under the source folder so the tests do not depend on
// the working folder.
std::string Fixture(const std::string& name) {
  return testing_util::SourceDir() + "/tests/definitions/fixtures/" + name;
}

// Expected script entry for one statement. For example, Block("X") gives "DELIMITER
// $$\nX\n$$\nDELIMITER ;\n". The closing "DELIMITER ;" puts the client back to ';' before the next
// block. A body that contains "$$" expects "$$$" instead, as one case below shows.
std::string Block(const std::string& statement, const std::string& delimiter = "$$") {
  return "DELIMITER " + delimiter + "\n" + statement + "\n" + delimiter + "\nDELIMITER ;\n";
}

// Files written by MariaDB 10.11 from fixtures/fixtures.sql.
TEST(BuildTriggerScript, ServerWrittenTriggers) {
  // Two triggers of one table, in file order; the first written in lower
  // case; the second with line breaks, ';', an escaped quote and the text
  // "CREATE DEFINER=" in its body.
  EXPECT_EQ(BuildTriggerScript(Fixture("orders.TRG")),
            Block("CREATE trigger orders_bi before insert on orders for each row set new.total = 1") +
                Block("CREATE TRIGGER orders_bu BEFORE UPDATE ON orders\n"
                      "FOR EACH ROW\n"
                      "BEGIN\n"
                      "  SET NEW.note = 'CREATE DEFINER= it''s';\n"
                      "  INSERT INTO audit VALUES (NEW.id);\n"
                      "END"));
  // The definer's name holds the word "trigger".
  EXPECT_EQ(BuildTriggerScript(Fixture("audit.TRG")),
            Block("CREATE TRIGGER audit_bi BEFORE INSERT ON audit FOR EACH ROW SET NEW.id = NEW.id + 1"));
}

// t1 is an item as the file stores it, quoted and with a definer. s1 is what the script must hold
// for it: the quotes and the DEFINER clause are gone, and the rest keeps its spelling.
TEST(BuildTriggerScript, TriggersLine) {
  const std::string t1 = "'CREATE DEFINER=`u`@`h` TRIGGER t1 BEFORE INSERT ON a FOR EACH ROW SET @x = 1'";
  const std::string s1 = "CREATE TRIGGER t1 BEFORE INSERT ON a FOR EACH ROW SET @x = 1";
  struct Case {
    const char* what;
    std::string bytes, script;
  } cases[] = {
      {"one trigger", "TYPE=TRIGGERS\ntriggers=" + t1 + "\nsql_modes=0\n", Block(s1)},
      {"no triggers line", "TYPE=TRIGGERS\nsql_modes=0\n", ""},
      {"empty list", "TYPE=TRIGGERS\ntriggers=\n", ""},
      {"triggers= not at the start of its line", "TYPE=TRIGGERS\nold_triggers=" + t1 + "\n", ""},
      {"no TRIGGER keyword", "triggers='CREATE DEFINER=`u`@`h` VIEW v AS SELECT 1'\n", ""},
      {"first triggers line only", "triggers=" + t1 + "\ntriggers='CREATE TRIGGER t2 x'\n", Block(s1)},
      // A quote, then a space, then the closing quote: splitting at "' '"
      // would cut the first statement there.
      {"escaped quote before the end of an item",
       "triggers='CREATE DEFINER=`u`@`h` TRIGGER t1 x FOR EACH ROW SET @s = \\' \\'' "
       "'CREATE DEFINER=`u`@`h` TRIGGER t2 y'\n",
       Block("CREATE TRIGGER t1 x FOR EACH ROW SET @s = ' '") + Block("CREATE TRIGGER t2 y")},
      {"escaped backslash before a closing quote",
       "triggers='CREATE TRIGGER t1 x\\\\' 'CREATE TRIGGER t2 y'\n",
       Block("CREATE TRIGGER t1 x\\") + Block("CREATE TRIGGER t2 y")},
      {"no definer (old servers)", "triggers='CREATE TRIGGER t1 x'\n", Block("CREATE TRIGGER t1 x")},
      {"white space around the statement", "triggers=' CREATE DEFINER=`u`@`h` TRIGGER t1 x \\n '\n",
       Block("CREATE TRIGGER t1 x")},
      {"a damaged list keeps the items before the damage",
       "triggers=" + t1 + " 'CREATE DEFINER=`u`@`h` TRIGGER t2 unterminated\n", Block(s1)},
      {"text between items", "triggers=" + t1 + "x'CREATE TRIGGER t2 y'\n", Block(s1)},
      {"\"$$\" in the body gets another delimiter", "triggers='CREATE TRIGGER t1 SET @s = \\'$$\\''\n",
       Block("CREATE TRIGGER t1 SET @s = '$$'", "$$$")},
      {"not UTF-8", "triggers='CREATE TRIGGER t1 SET @s = \\'\xE9\\''\n",
       Block("CREATE TRIGGER t1 SET @s = '\xC3\xA9'")},
      {"CR LF line ends", "TYPE=TRIGGERS\r\ntriggers=" + t1 + "\r\nsql_modes=0\r\n", Block(s1)},
  };
  // Each case feeds the bytes directly, with no file, and prints the case label when it fails.
  for (const Case& c : cases) EXPECT_EQ(BuildTriggerScriptFromText(c.bytes), c.script) << c.what;
}

// Each stored statement must come back without its definer, with CREATE written in upper case and
// the stored spelling of the TRIGGER keyword kept. A definer whose quoted or unquoted name
// contains "trigger" must not be taken for the keyword. The keyword must be a whole word, so
// "triggers" gives "", as does any text without it. White space between CREATE and TRIGGER shrinks
// to one space, and the text is trimmed at both ends.
TEST(TriggerStatementWithoutDefiner, DefinerShapes) {
  struct Case {
    std::string stored, statement;
  } cases[] = {
      {"CREATE DEFINER=`root`@`localhost` TRIGGER t x", "CREATE TRIGGER t x"},
      {"create definer=`root`@`localhost` trigger t x", "CREATE trigger t x"},
      {"CREATE DEFINER=`a``trigger`@`%` TRIGGER t x", "CREATE TRIGGER t x"},
      {"CREATE DEFINER=\"trigger\"@\"%\" TRIGGER t x", "CREATE TRIGGER t x"},
      {"CREATE DEFINER='trigger'@'%' TRIGGER t x", "CREATE TRIGGER t x"},
      {"CREATE DEFINER=trigger_user@localhost TRIGGER t x", "CREATE TRIGGER t x"},
      {"CREATE DEFINER=`a_role` TRIGGER t x", "CREATE TRIGGER t x"},  // a role: no host
      {"CREATE TRIGGER t x", "CREATE TRIGGER t x"},
      {"\n CREATE\tDEFINER = `u`@`h`\nTRIGGER t x\n", "CREATE TRIGGER t x"},
      // Not of the usual shape: the first TRIGGER keyword.
      {"DEFINER=x TRIGGER t x", "CREATE TRIGGER t x"},
      {"CREATE DEFINER=`u`@`h` triggers t", ""},
      {"CREATE DEFINER=`u`@`h` VIEW v", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TriggerStatementWithoutDefiner(c.stored), c.statement) << c.stored;
}

// Sink that records every statement it is asked to run and every report line. Its answers list
// gives the result for each call in order.
class RecordingSink : public TriggerStatementSink {
 public:
  explicit RecordingSink(std::vector<bool> answers) : answers_(std::move(answers)) {}
  bool Execute(const std::string& statement) override {
    executed.push_back(statement);
    // After the push, executed.size() is the 1-based number of this call. With answers {true,
    // false, true}, the third call reads answers_[2] and gets true. A fourth call would return
    // false: the size check fails before the index is used.
    return executed.size() <= answers_.size() && answers_[executed.size() - 1];
  }
  void Report(const std::string& line) override { reports.push_back(line); }
  std::vector<std::string> executed, reports;

 private:
  std::vector<bool> answers_;
};

// With a sink, the statements are run instead of being written into a script. A failure must not
// stop the statements after it, and each statement gets exactly one report.
TEST(BuildTriggerScript, SaveInDatabaseSendsEveryStatement) {
  // The second statement fails; the third is still sent.
  RecordingSink sink({true, false, true});
  std::string bytes = "triggers='CREATE TRIGGER a x' 'CREATE TRIGGER b y' 'CREATE TRIGGER c z'\n";
  // The returned script is empty because every statement went to the sink.
  EXPECT_EQ(BuildTriggerScriptFromText(bytes, &sink), "");
  EXPECT_EQ(sink.executed,
            (std::vector<std::string>{"CREATE TRIGGER a x", "CREATE TRIGGER b y", "CREATE TRIGGER c z"}));
  EXPECT_EQ(sink.reports, (std::vector<std::string>{"Trigger Created Successfully.", "Error executing Trigger.",
                                                    "Trigger Created Successfully."}));
}

// A missing file gives an empty script. A file the process can only read is still read in full.
TEST(BuildTriggerScript, Files) {
  testing_util::TempDir dir;
  EXPECT_EQ(BuildTriggerScript(dir.Path("missing.TRG")), "");
  std::string path = dir.WriteFile("ro.TRG", "TYPE=TRIGGERS\ntriggers='CREATE TRIGGER t x'\n");
  // Stops here if the mode cannot be changed, so the next check really runs on a read-only file.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(BuildTriggerScript(path), Block("CREATE TRIGGER t x"));
}

// Each trigger with the session it was created in: the file's parallel
// lists, item k for trigger k. orders.TRG was written by MariaDB 10.11 under
// its default mode (STRICT_TRANS_TABLES, ERROR_FOR_DIVISION_BY_ZERO,
// NO_AUTO_CREATE_USER, NO_ENGINE_SUBSTITUTION: 1411383296).
TEST(StoredTriggers, ServerWrittenFile) {
  // The fixture holds two triggers, so the size check below guards the index into the vector.
  std::vector<StoredTrigger> triggers = StoredTriggers(Fixture("orders.TRG"));
  ASSERT_EQ(triggers.size(), 2u);
  for (const StoredTrigger& t : triggers) {
    EXPECT_TRUE(t.context.hasSqlMode);
    EXPECT_EQ(t.context.sqlMode, 1411383296u);
    EXPECT_EQ(t.context.clientCharset, "utf8mb4");
    EXPECT_EQ(t.context.connectionCollation, "utf8mb4_general_ci");
    EXPECT_EQ(t.context.databaseCollation, "latin1_swedish_ci");
  }
  EXPECT_EQ(triggers[0].statement, "CREATE trigger orders_bi before insert on orders for each row set new.total = 1");
  // A missing file gives no triggers rather than an error.
  EXPECT_TRUE(StoredTriggers(Fixture("no-such-file.TRG")).empty());
}

// Files a MariaDB server does not write: older ones without the lines,
// damaged lists, values that are no numbers or names. (What a server writes
// in other sessions is read in context_server_test against its
// information_schema.)
TEST(StoredTriggers, DamagedAndOldContextLines) {
  // Two items, the first with a definer and the second without. Each case appends its own context
  // lines, so the lists can be shorter than, or damaged against, the trigger list.
  const std::string two = "triggers='CREATE DEFINER=`u`@`h` TRIGGER a x' 'CREATE TRIGGER b y'\n";
  // The values expected for one trigger. When hasSqlMode is false, sqlMode must be 0, and names
  // that are absent or rejected read as "".
  struct Expected {
    std::string statement;
    bool hasSqlMode;
    uint64_t sqlMode;
    std::string client, connection, database;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Expected> triggers;
  } cases[] = {
      {"no context lines (MySQL 5.0)", two,
       {{"CREATE TRIGGER a x", false, 0, "", "", ""}, {"CREATE TRIGGER b y", false, 0, "", "", ""}}},
      {"short lists leave the last trigger without", two + "sql_modes=0\nclient_cs_names='latin1'\n",
       {{"CREATE TRIGGER a x", true, 0, "latin1", "", ""}, {"CREATE TRIGGER b y", false, 0, "", "", ""}}},
      {"an item that is no number, and one past 64 bits", two + "sql_modes=x6 18446744073709551616\n",
       {{"CREATE TRIGGER a x", false, 0, "", "", ""}, {"CREATE TRIGGER b y", false, 0, "", "", ""}}},
      {"the largest number", "triggers='CREATE TRIGGER a x'\nsql_modes=18446744073709551615\n",
       {{"CREATE TRIGGER a x", true, UINT64_MAX, "", "", ""}}},
      {"names that are none are left out",
       two + "client_cs_names='latin1; DROP' 'utf8mb4'\nconnection_cl_names='' 'a b'\n",
       {{"CREATE TRIGGER a x", false, 0, "", "", ""}, {"CREATE TRIGGER b y", false, 0, "utf8mb4", "", ""}}},
      {"an item without TRIGGER keeps the next trigger's items in place",
       "triggers='CREATE VIEW v' 'CREATE TRIGGER t z'\nsql_modes=1 2\nclient_cs_names='a' 'b'\n",
       {{"CREATE TRIGGER t z", true, 2, "b", "", ""}}},
      {"no triggers line", "sql_modes=1\n", {}},
  };
  // SCOPED_TRACE labels every failure inside the loop with the case description.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<StoredTrigger> triggers = StoredTriggersFromText(c.bytes);
    // ASSERT rather than EXPECT, because the loop below indexes both vectors up to this size.
    ASSERT_EQ(triggers.size(), c.triggers.size());
    for (size_t k = 0; k < triggers.size(); ++k) {
      const StoredTrigger& t = triggers[k];
      const Expected& e = c.triggers[k];
      EXPECT_EQ(t.statement, e.statement);
      EXPECT_EQ(t.context.hasSqlMode, e.hasSqlMode);
      EXPECT_EQ(t.context.sqlMode, e.sqlMode);
      EXPECT_EQ(t.context.clientCharset, e.client);
      EXPECT_EQ(t.context.connectionCollation, e.connection);
      EXPECT_EQ(t.context.databaseCollation, e.database);
    }
  }
}

}  // namespace
}  // namespace qm
