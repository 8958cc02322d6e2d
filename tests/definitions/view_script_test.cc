/*
 * Checks how a view's definition file becomes a CREATE VIEW statement. The view name comes from
 * the file name, with its @-escapes decoded and any back quote doubled. The query comes from the
 * first line starting with "query=", with its escapes undone once and text that is not UTF-8
 * converted, and a check option line adds its clause. ReadStoredView and StoredViewFromText fill a
 * StoredView with the query, its UTF-8 copy, the clauses and the session names.
 * CreateViewStatement builds the statement from such a view with a name and query given by the
 * caller.
 */
#include "definitions/view_script.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/test_util.h"

namespace qm {
namespace {

// Expected head of each statement built here. The QueryLine cases carry no algorithm, definer or
// security lines, yet expect this same head. The view name, "` AS ", the query and ";" follow it.
const std::string kPrefix =
    "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`localhost` SQL SECURITY DEFINER VIEW `";

std::string Fixture(const std::string& name) {
  return testing_util::SourceDir() + "/tests/definitions/fixtures/" + name;
}

// Files written by MariaDB 10.11 from fixtures/fixtures.sql.
TEST(BuildViewScript, ServerWrittenViews) {
  // Each case maps a fixture file to the complete statement it must produce.
  struct Case {
    std::string file, statement;
  } cases[] = {
      {"recent_orders.frm",
       kPrefix + "recent_orders` AS select `shop`.`orders`.`id` AS `id` from `shop`.`orders`;"},
      // The stored query escapes the backslash escapes of the string literal
      // again; undone once, the literal reads as the server printed it.
      {"v@002d1.frm",
       kPrefix + "v-1` AS select 'it\\'s a \\\\ back\\nslash' AS `s`,"
                 "`shop`.`orders`.`id` AS `id` from `shop`.`orders`;"},
      {"caf@0p_@1o.frm", kPrefix + "caf\xC3\xA9_\xC3\xBC` AS select 1 AS `one`;"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildViewScript(Fixture(c.file)), c.statement) << c.file;
}

// The path /data/shop/v.frm names every view "v", so each case only has to state the query part
// that lies between "` AS " and ";".
TEST(BuildViewScript, QueryLine) {
  struct Case {
    const char* what;
    std::string bytes, query;
  } cases[] = {
      {"plain", "TYPE=VIEW\nquery=select 1\nmd5=x\n", "select 1"},
      {"no query line", "TYPE=VIEW\nmd5=x\n", ""},
      {"empty file", "", ""},
      {"query= not at the start of its line", "TYPE=VIEW\nsource query=select 2\n", ""},
      {"first query line only", "query=select 1\nquery=select 2\n", "select 1"},
      {"last line without line end", "TYPE=VIEW\nquery=select 3", "select 3"},
      {"CR LF line ends", "TYPE=VIEW\r\nquery=select 4\r\nmd5=x\r\n", "select 4"},
      {"escaped line break", "query=select 'a\\nb'\n", "select 'a\nb'"},
      {"escaped quote and backslash", "query=select \\'a\\\\b\\'\n", "select 'a\\b'"},
      {"NUL and Ctrl-Z", "query=x\\0y\\z\n", std::string("x\0y\x1a", 4)},
      {"escape the server never writes", "query=a\\tb\\\n", "a\\tb\\"},
      {"UTF-8", "query=select '\xC3\xA9'\n", "select '\xC3\xA9'"},
      {"not UTF-8", "query=select '\xE9'\n", "select '\xC3\xA9'"},
      {"local check option", "query=select 1\nwith_check_option=1\n", "select 1 WITH LOCAL CHECK OPTION"},
      {"cascaded check option", "with_check_option=2\nquery=select 1\n", "select 1 WITH CASCADED CHECK OPTION"},
      {"no check option", "query=select 1\nwith_check_option=0\n", "select 1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildViewScriptFromText("/data/shop/v.frm", c.bytes), kPrefix + "v` AS " + c.query + ";")
        << c.what;
}

// The name is the last component after either '/' or '\', taken without its ".frm" ending. Only a
// dot in that last component counts: a file without an extension gives "", even when a folder name
// contains a dot.
TEST(BuildViewScript, NameFromPath) {
  struct Case {
    std::string path, name;
  } cases[] = {
      {"/data/shop/recent_orders.frm", "recent_orders"},
      {"C:\\data\\shop\\recent_orders.frm", "recent_orders"},
      {"recent_orders.frm", "recent_orders"},
      {"/data/shop/v@002d1.frm", "v-1"},
      {"/data/shop/a.b.frm", "a.b"},
      {"/data/shop/noextension", ""},
      {"/data/sh.op/noextension", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewNameFromPath(c.path), c.name) << c.path;
  // A back quote in the name is doubled inside the quoted identifier.
  EXPECT_EQ(BuildViewScriptFromText("/d/a@0060b.frm", "query=select 1\n"),
            kPrefix + "a``b` AS select 1;");
}

// A missing path and a folder both give an empty statement, while a read-only file is still read.
TEST(BuildViewScript, Files) {
  testing_util::TempDir dir;
  EXPECT_EQ(BuildViewScript(dir.Path("missing.frm")), "");
  EXPECT_EQ(BuildViewScript(dir.path()), "");  // a folder is no view file
  std::string path = dir.WriteFile("ro.frm", "TYPE=VIEW\nquery=select 1\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(BuildViewScript(path), kPrefix + "ro` AS select 1;");
}

// The view as the export recreates it: the query's bytes as stored, its
// UTF-8 copy, the clauses and the session it was created in. (Views of
// other character sets are read in context_server_test against the
// server's information_schema.)
TEST(StoredView, Lines) {
  // Reads the fixture whose stored query keeps backslash escapes inside a string literal.
  StoredView view;
  ASSERT_TRUE(ReadStoredView(Fixture("v@002d1.frm"), &view));
  EXPECT_EQ(view.name, "v-1");
  EXPECT_EQ(view.algorithm, "UNDEFINED");
  EXPECT_EQ(view.security, "DEFINER");
  // Unlike the script above, the query field keeps the escapes as the server printed them. Because
  // these bytes are already UTF-8, queryUtf8 equals the query.
  EXPECT_EQ(view.query, "select 'it\\'s a \\\\ back\\nslash' AS `s`,`shop`.`orders`.`id` AS `id` from `shop`.`orders`");
  EXPECT_EQ(view.queryUtf8, view.query);
  EXPECT_EQ(view.checkOption, "");
  EXPECT_EQ(view.context.clientCharset, "utf8mb4");
  EXPECT_EQ(view.context.connectionCollation, "utf8mb4_general_ci");
  EXPECT_FALSE(view.context.hasSqlMode);
  // The name and the query come from the arguments, not from view.name or view.query. The result
  // carries no DEFINER clause and no closing ';'.
  EXPECT_EQ(CreateViewStatement(view, "n`1", "select 1"),
            "CREATE ALGORITHM=UNDEFINED SQL SECURITY DEFINER VIEW `n``1` AS select 1");

  // Damaged names, and a file of MySQL 5.0 without them.
  ASSERT_TRUE(StoredViewFromText("v.frm", "query=select 1\nclient_cs_name=latin1'\nconnection_cl_name=\n", &view));
  EXPECT_EQ(view.context.clientCharset, "");
  EXPECT_EQ(view.context.connectionCollation, "");
  // Without the context lines, queryUtf8 stays empty.
  ASSERT_TRUE(StoredViewFromText("v.frm", "query=select 1\n", &view));
  EXPECT_EQ(view.queryUtf8, "");
  EXPECT_EQ(view.context.clientCharset, "");
  // Text without a query line fails, and the charset named in it is not taken.
  EXPECT_FALSE(StoredViewFromText("v.frm", "TYPE=VIEW\nclient_cs_name=latin1\n", &view));
  EXPECT_EQ(view.context.clientCharset, "");
  EXPECT_FALSE(ReadStoredView(Fixture("no-such-file.frm"), &view));
}

}  // namespace
}  // namespace qm
