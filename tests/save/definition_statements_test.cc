// The statements an export runs for views and triggers: each view's CREATE
// VIEW with the file's algorithm, security and check option and no DEFINER;
// each trigger's CREATE TRIGGER, in file order, without definer or
// delimiter. Server-written files from tests/definitions/fixtures (MariaDB
// 10.11) and handmade texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "definitions/trigger_script.h"
#include "definitions/view_script.h"
#include "tests/test_util.h"

namespace qm {
namespace {

// Builds the path only and does not check that the file exists, so the missing-file cases below
// reach the code under test.
std::string Fixture(const std::string& name) {
  return testing_util::SourceDir() + "/tests/definitions/fixtures/" + name;
}

// The @-escaped file names come back decoded in the backquoted view name, and a file that cannot
// be read gives an empty statement rather than an error.
TEST(ViewStatement, ServerWrittenViews) {
  // All three server-written files are expected to give the UNDEFINED algorithm and DEFINER
  // security.
  const std::string start = "CREATE ALGORITHM=UNDEFINED SQL SECURITY DEFINER VIEW `";
  struct Case {
    std::string file, statement;
  } cases[] = {
      {"recent_orders.frm", start + "recent_orders` AS select `shop`.`orders`.`id` AS `id` from `shop`.`orders`"},
      {"v@002d1.frm", start + "v-1` AS select 'it\\'s a \\\\ back\\nslash' AS `s`,"
                              "`shop`.`orders`.`id` AS `id` from `shop`.`orders`"},
      {"caf@0p_@1o.frm", start + "caf\xC3\xA9_\xC3\xBC` AS select 1 AS `one`"},
      {"no-such-file.frm", ""},
  };
  // The file name goes into the failure message so that a failing case names its fixture.
  for (const Case& c : cases) EXPECT_EQ(ViewStatementWithoutDefiner(Fixture(c.file)), c.statement) << c.file;
}

// MariaDB numbers the algorithms MERGE 1, TEMPTABLE 2 (what a 10.11 server
// wrote for ALGORITHM=MERGE and ALGORITHM=TEMPTABLE); MySQL the other way
// round. suid: 0 INVOKER, 1 DEFINER, 2 (none given) DEFINER.
TEST(ViewStatement, AlgorithmSecurityAndCheckOption) {
  // This line marks the text as written by MariaDB, which switches the algorithm numbering:
  // algorithm=1 reads as MERGE with it and as TEMPTABLE without it.
  const std::string maria = "mariadb-version=101119\n";
  struct Case {
    const char* what;
    std::string lines, statement;
  } cases[] = {
      {"MariaDB MERGE, INVOKER", "algorithm=1\nsuid=0\n" + maria,
       "CREATE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW `v` AS select 1"},
      {"MariaDB TEMPTABLE, DEFINER", "algorithm=2\nsuid=1\n" + maria,
       "CREATE ALGORITHM=TEMPTABLE SQL SECURITY DEFINER VIEW `v` AS select 1"},
      {"MySQL TEMPTABLE", "algorithm=1\nsuid=2\n", "CREATE ALGORITHM=TEMPTABLE SQL SECURITY DEFINER VIEW `v` AS select 1"},
      {"MySQL MERGE", "algorithm=2\n", "CREATE ALGORITHM=MERGE SQL SECURITY DEFINER VIEW `v` AS select 1"},
      {"unknown algorithm", "algorithm=7\n" + maria,
       "CREATE ALGORITHM=UNDEFINED SQL SECURITY DEFINER VIEW `v` AS select 1"},
      {"cascaded check option", "with_check_option=2\n",
       "CREATE ALGORITHM=UNDEFINED SQL SECURITY DEFINER VIEW `v` AS select 1 WITH CASCADED CHECK OPTION"},
      {"the definer lines say nothing", "definer_user=root\ndefiner_host=localhost\n",
       "CREATE ALGORITHM=UNDEFINED SQL SECURITY DEFINER VIEW `v` AS select 1"},
  };
  // Each case adds its lines after a fixed TYPE=VIEW and query=select 1, so only those lines vary;
  // the path supplies the view name v.
  for (const Case& c : cases)
    EXPECT_EQ(ViewStatementWithoutDefinerFromText("/d/db/v.frm", "TYPE=VIEW\nquery=select 1\n" + c.lines),
              c.statement)
        << c.what;
  // No query: no statement. A back quote in the name is doubled.
  EXPECT_EQ(ViewStatementWithoutDefinerFromText("/d/db/v.frm", "TYPE=VIEW\nalgorithm=1\n"), "");
  // An empty query value counts the same as no query line at all.
  EXPECT_EQ(ViewStatementWithoutDefinerFromText("/d/db/v.frm", "TYPE=VIEW\nquery=\n"), "");
  // The decoded name holds a back quote, which the statement doubles inside the quoted name,
  // giving `a``b`.
  EXPECT_EQ(ViewStatementWithoutDefinerFromText("/d/db/a@0060b.frm", "query=select 1\n"),
            "CREATE ALGORITHM=UNDEFINED SQL SECURITY DEFINER VIEW `a``b` AS select 1");
}

// The first trigger keeps the server's lowercase text as written. The second keeps its line breaks
// and a string literal that contains CREATE DEFINER=, so removing the definer must not touch text
// inside the body.
TEST(TriggerStatements, ServerWrittenTriggers) {
  EXPECT_EQ(TriggerStatements(Fixture("orders.TRG")),
            (std::vector<std::string>{
                "CREATE trigger orders_bi before insert on orders for each row set new.total = 1",
                "CREATE TRIGGER orders_bu BEFORE UPDATE ON orders\n"
                "FOR EACH ROW\n"
                "BEGIN\n"
                "  SET NEW.note = 'CREATE DEFINER= it''s';\n"
                "  INSERT INTO audit VALUES (NEW.id);\n"
                "END"}));
  EXPECT_EQ(TriggerStatements(Fixture("audit.TRG")),
            std::vector<std::string>{
                "CREATE TRIGGER audit_bi BEFORE INSERT ON audit FOR EACH ROW SET NEW.id = NEW.id + 1"});
  // A missing file gives an empty list, not an error.
  EXPECT_TRUE(TriggerStatements(Fixture("no-such-file.TRG")).empty());
}

// The triggers= value is a list of single-quoted items separated by spaces; each item that passes
// becomes one statement, in list order.
TEST(TriggerStatements, TriggersLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> statements;
  } cases[] = {
      {"two, the second without a definer",
       "triggers='CREATE DEFINER=`u`@`h` TRIGGER a x' 'CREATE TRIGGER b y'\n",
       {"CREATE TRIGGER a x", "CREATE TRIGGER b y"}},
      {"no triggers line", "TYPE=TRIGGERS\n", {}},
      {"an item without the TRIGGER keyword is left out",
       "triggers='CREATE VIEW v' 'CREATE DEFINER=u@h TRIGGER t z'\n",
       {"CREATE TRIGGER t z"}},
      {"a damaged list keeps what came before the damage",
       "triggers='CREATE TRIGGER a x' junk 'CREATE TRIGGER b y'\n",
       {"CREATE TRIGGER a x"}},
  };
  // TriggerStatementsFromText takes the file's bytes directly, so these cases need no fixture on
  // disk.
  for (const Case& c : cases) EXPECT_EQ(TriggerStatementsFromText(c.bytes), c.statements) << c.what;
}

}  // namespace
}  // namespace qm
