// The statements around a trigger or view that give it the session it was
// created in, its SQL mode written from the stored bits, and CREATE
// DATABASE with the defaults of db.opt.
#include "save/context_statements.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "save/sql_mode.h"

namespace qm {
namespace {

// Bit(k) is the mode with only bit k set, so Bit(35) - 1 masks bits 0 to 34, the bits MariaDbOrder
// gives names to.
constexpr uint64_t Bit(int k) { return uint64_t{1} << k; }

// MariaDB 10.11's default mode, as its trigger files store it.
constexpr uint64_t kMariaDbDefault = 1411383296;

TEST(SqlMode, NamesOfTheBits) {
  struct Case {
    const char* what;
    uint64_t mode;
    std::string everyServer, mariaDbOnly, statement;
  } cases[] = {
      {"none", 0, "", "", "SET SQL_MODE=''"},
      {"PIPES_AS_CONCAT,ANSI_QUOTES", 6, "PIPES_AS_CONCAT,ANSI_QUOTES", "",
       "SET SQL_MODE='PIPES_AS_CONCAT,ANSI_QUOTES'"},
      {"MariaDB's default", kMariaDbDefault, "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION",
       "NO_AUTO_CREATE_USER",
       "SET SQL_MODE=CONCAT('STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION' "
       "/*M!, ',NO_AUTO_CREATE_USER'*/)"},
      {"MariaDB-only names alone", Bit(28), "", "NO_AUTO_CREATE_USER",
       "SET SQL_MODE=CONCAT('' /*M!, 'NO_AUTO_CREATE_USER'*/)"},
      // SET sql_mode='ANSI' on MariaDB: the combination and its parts.
      {"ANSI", Bit(0) | Bit(1) | Bit(2) | Bit(3) | Bit(18), "REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE",
       "ANSI",
       "SET SQL_MODE=CONCAT('REAL_AS_FLOAT,PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE' /*M!, ',ANSI'*/)"},
      {"NO_BACKSLASH_ESCAPES, TIME_ROUND_FRACTIONAL", Bit(20) | Bit(34), "NO_BACKSLASH_ESCAPES",
       "TIME_ROUND_FRACTIONAL", "SET SQL_MODE=CONCAT('NO_BACKSLASH_ESCAPES' /*M!, ',TIME_ROUND_FRACTIONAL'*/)"},
      {"modes that change values, MariaDB's own", Bit(32) | Bit(33), "EMPTY_STRING_IS_NULL,SIMULTANEOUS_ASSIGNMENT",
       "", "SET SQL_MODE='EMPTY_STRING_IS_NULL,SIMULTANEOUS_ASSIGNMENT'"},
      // SET sql_mode='ORACLE' on MariaDB 10.11.
      {"ORACLE of MariaDB 10.3 on", Bit(1) | Bit(2) | Bit(3) | Bit(9) | Bit(13) | Bit(14) | Bit(15) | Bit(28) | Bit(33),
       "PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ORACLE,SIMULTANEOUS_ASSIGNMENT",
       "NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,NO_AUTO_CREATE_USER",
       "SET SQL_MODE=CONCAT('PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE,ORACLE,SIMULTANEOUS_ASSIGNMENT' "
       "/*M!, ',NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,NO_AUTO_CREATE_USER'*/)"},
      // SET sql_mode='ORACLE' on MySQL 5.7: the combination alone.
      {"ORACLE of MySQL 5", Bit(1) | Bit(2) | Bit(3) | Bit(9) | Bit(13) | Bit(14) | Bit(15) | Bit(28),
       "PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE", "NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,NO_AUTO_CREATE_USER",
       "SET SQL_MODE=CONCAT('PIPES_AS_CONCAT,ANSI_QUOTES,IGNORE_SPACE' "
       "/*M!, ',NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,NO_AUTO_CREATE_USER'*/)"},
      {"bits no server names", Bit(1) | Bit(35) | Bit(63), "PIPES_AS_CONCAT", "", "SET SQL_MODE='PIPES_AS_CONCAT'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetSqlModeStatement is given the split names rather than the mode, so the statement is
    // checked against the same split that the two EXPECT_EQ above check.
    SqlModeNames names = NamesOfSqlMode(c.mode);
    EXPECT_EQ(names.everyServer, c.everyServer);
    EXPECT_EQ(names.mariaDbOnly, c.mariaDbOnly);
    EXPECT_EQ(SetSqlModeStatement(names), c.statement);
    // Bits from 35 up have no name and are carried in unknownBits. For Bit(1) | Bit(35) | Bit(63)
    // that is Bit(35) | Bit(63), while bit 1 is still named PIPES_AS_CONCAT.
    EXPECT_EQ(names.unknownBits, c.mode & ~(Bit(35) - 1));
    // The flag is set when ORACLE (bit 9) is on without SIMULTANEOUS_ASSIGNMENT (bit 33). The
    // MySQL 5 case then names only its three every-server parts, with no ORACLE, while the MariaDB
    // 10.3 case with bit 33 keeps ORACLE among its names.
    EXPECT_EQ(names.oldOracleLeftOut, (c.mode & Bit(9)) != 0 && (c.mode & Bit(33)) == 0);
  }
}

// Every bit by its MariaDB name, in MariaDB's order (sql/sql_class.h); what
// a MariaDB 10.11 server answers to SET sql_mode = 1 << k is checked
// against the same table by server_connection_tests.
TEST(SqlMode, MariaDbOrder) {
  // Index k holds the name of bit k: 35 names for bits 0 to 34.
  const char* const names[] = {
      "REAL_AS_FLOAT", "PIPES_AS_CONCAT", "ANSI_QUOTES", "IGNORE_SPACE", "IGNORE_BAD_TABLE_OPTIONS",
      "ONLY_FULL_GROUP_BY", "NO_UNSIGNED_SUBTRACTION", "NO_DIR_IN_CREATE", "POSTGRESQL", "ORACLE", "MSSQL", "DB2",
      "MAXDB", "NO_KEY_OPTIONS", "NO_TABLE_OPTIONS", "NO_FIELD_OPTIONS", "MYSQL323", "MYSQL40", "ANSI",
      "NO_AUTO_VALUE_ON_ZERO", "NO_BACKSLASH_ESCAPES", "STRICT_TRANS_TABLES", "STRICT_ALL_TABLES",
      "NO_ZERO_IN_DATE", "NO_ZERO_DATE", "ALLOW_INVALID_DATES", "ERROR_FOR_DIVISION_BY_ZERO", "TRADITIONAL",
      "NO_AUTO_CREATE_USER", "HIGH_NOT_PRECEDENCE", "NO_ENGINE_SUBSTITUTION", "PAD_CHAR_TO_FULL_LENGTH",
      "EMPTY_STRING_IS_NULL", "SIMULTANEOUS_ASSIGNMENT", "TIME_ROUND_FRACTIONAL"};
  for (int k = 0; k < 35; ++k) EXPECT_EQ(MariaDbSqlModeText(Bit(k)), names[k]) << k;
  // Bit 35 has no name, so its text is empty rather than a number.
  EXPECT_EQ(MariaDbSqlModeText(Bit(35)), "");
  // Unlike the split names, this text lists every name in plain bit order, so NO_AUTO_CREATE_USER
  // (bit 28) comes between ERROR_FOR_DIVISION_BY_ZERO (26) and NO_ENGINE_SUBSTITUTION (30).
  EXPECT_EQ(MariaDbSqlModeText(kMariaDbDefault),
            "STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION");
}

// A false hasMode means the trigger carries no sql_mode. An empty client and connection mean it
// carries no character set context.
StoredTrigger Trigger(std::string statement, bool hasMode, uint64_t mode, std::string client,
                      std::string connection) {
  StoredTrigger t;
  t.statement = std::move(statement);
  t.context.hasSqlMode = hasMode;
  t.context.sqlMode = mode;
  t.context.clientCharset = std::move(client);
  t.context.connectionCollation = std::move(connection);
  return t;
}

// Each case checks the parts that are run around the trigger. keep saves the session variables
// into @QM_CONTEXT_ variables, set gives the trigger's session, create is the trigger, and restore
// puts the saved values back. charset names the client character set the statements must be
// written in, and is empty when the export's own is kept. utf8mb4 with utf8mb4_general_ci is the
// export's session, so a trigger stored with it gets only its mode set. A trigger without a mode
// gets no SQL_MODE in any part.
TEST(ContextStatements, Triggers) {
  // keep and restore use the same @QM_CONTEXT_ names in the same order, so restore reads back
  // exactly what keep saved.
  const std::string keepAll =
      "SET @QM_CONTEXT_SQL_MODE=@@SQL_MODE, @QM_CONTEXT_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT, "
      "@QM_CONTEXT_COLLATION_CONNECTION=@@COLLATION_CONNECTION";
  const std::string restoreAll =
      "SET SQL_MODE=@QM_CONTEXT_SQL_MODE, CHARACTER_SET_CLIENT=@QM_CONTEXT_CHARACTER_SET_CLIENT, "
      "COLLATION_CONNECTION=@QM_CONTEXT_COLLATION_CONNECTION";
  struct Case {
    const char* what;
    StoredTrigger trigger;
    std::string keep, charset;
    std::vector<std::string> set;
    std::string create, restore;
  } cases[] = {
      {"latin1 client, its bytes as stored",
       Trigger("CREATE TRIGGER t SET @a='caf\xE9'", true, kMariaDbDefault, "latin1", "latin1_swedish_ci"), keepAll,
       "latin1",
       {"SET CHARACTER_SET_CLIENT=latin1, COLLATION_CONNECTION=latin1_swedish_ci",
        "SET SQL_MODE=CONCAT('STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION' "
        "/*M!, ',NO_AUTO_CREATE_USER'*/)"},
       "CREATE TRIGGER t SET @a='caf\xE9'", restoreAll},
      // A script's client switches with SET NAMES, which sets the collation:
      // it is kept and set back too.
      {"another client character set, the export's collation",
       Trigger("CREATE TRIGGER t x", true, 6, "latin1", "utf8mb4_general_ci"), keepAll, "latin1",
       {"SET CHARACTER_SET_CLIENT=latin1", "SET SQL_MODE='PIPES_AS_CONCAT,ANSI_QUOTES'"}, "CREATE TRIGGER t x",
       restoreAll},
      {"the export's own character set: the mode alone",
       Trigger("CREATE TRIGGER t x", true, 6, "utf8mb4", "utf8mb4_general_ci"), "SET @QM_CONTEXT_SQL_MODE=@@SQL_MODE",
       "", {"SET SQL_MODE='PIPES_AS_CONCAT,ANSI_QUOTES'"}, "CREATE TRIGGER t x", "SET SQL_MODE=@QM_CONTEXT_SQL_MODE"},
      {"another collation of the export's character set",
       Trigger("CREATE TRIGGER t x", false, 0, "utf8mb4", "utf8mb4_unicode_ci"),
       "SET @QM_CONTEXT_COLLATION_CONNECTION=@@COLLATION_CONNECTION", "",
       {"SET COLLATION_CONNECTION=utf8mb4_unicode_ci"}, "CREATE TRIGGER t x",
       "SET COLLATION_CONNECTION=@QM_CONTEXT_COLLATION_CONNECTION"},
      {"nothing stored (MySQL 5.0): read as UTF-8 in the export's session",
       Trigger("CREATE TRIGGER t SET @a='caf\xE9'", false, 0, "", ""), "", "", {},
       "CREATE TRIGGER t SET @a='caf\xC3\xA9'", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectStatements s = StatementsOfTrigger(c.trigger);
    EXPECT_EQ(s.keep, c.keep);
    EXPECT_EQ(s.charset, c.charset);
    EXPECT_EQ(s.set, c.set);
    EXPECT_EQ(s.create, c.create);
    EXPECT_EQ(s.restore, c.restore);
    // None of these modes has unnamed bits or ORACLE without bit 33, so none gets a note.
    EXPECT_EQ(s.note, "");
  }
  // Bits left out are said in the script.
  EXPECT_NE(StatementsOfTrigger(Trigger("CREATE TRIGGER t x", true, Bit(40), "", "")).note.find("0x10000000000"),
            std::string::npos);
  // ORACLE without bit 33 is left out of the names, and the note says so.
  EXPECT_NE(StatementsOfTrigger(Trigger("CREATE TRIGGER t x", true, Bit(9), "", "")).note.find("ORACLE"),
            std::string::npos);
}

// Algorithm and security are fixed so that every expected statement starts with the same head.
// query holds the stored text and queryUtf8 a UTF-8 copy, which may be empty.
StoredView View(std::string name, std::string query, std::string queryUtf8, std::string client,
                std::string connection) {
  StoredView v;
  v.name = std::move(name);
  v.algorithm = "UNDEFINED";
  v.security = "DEFINER";
  v.query = std::move(query);
  v.queryUtf8 = std::move(queryUtf8);
  v.context.clientCharset = std::move(client);
  v.context.connectionCollation = std::move(connection);
  return v;
}

// When the view's name and query can be written in its client character set, set switches both
// variables and create keeps the stored query bytes with the name converted. Otherwise only the
// connection collation is switched, create uses the UTF-8 copy, and a note is written. That
// happens for a name the set cannot hold, a converted name with a back quote byte, or a set
// without a converter. Without a UTF-8 copy the stored query is converted instead, as when nothing
// is stored.
TEST(ContextStatements, Views) {
  const std::string head = "CREATE ALGORITHM=UNDEFINED SQL SECURITY DEFINER VIEW `";
  const std::string keepBoth =
      "SET @QM_CONTEXT_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT, "
      "@QM_CONTEXT_COLLATION_CONNECTION=@@COLLATION_CONNECTION";
  const std::string restoreBoth =
      "SET CHARACTER_SET_CLIENT=@QM_CONTEXT_CHARACTER_SET_CLIENT, "
      "COLLATION_CONNECTION=@QM_CONTEXT_COLLATION_CONNECTION";
  const std::string keepConnection = "SET @QM_CONTEXT_COLLATION_CONNECTION=@@COLLATION_CONNECTION";
  const std::string restoreConnection = "SET COLLATION_CONNECTION=@QM_CONTEXT_COLLATION_CONNECTION";
  struct Case {
    const char* what;
    StoredView view;
    std::string keep;
    std::vector<std::string> set;
    std::string create, restore;
    bool note;
  } cases[] = {
      {"the export's session", View("v", "select 1", "select 1", "utf8mb4", "utf8mb4_general_ci"), "", {},
       head + "v` AS select 1", "", false},
      {"latin1: query and name in latin1",
       View("caf\xC3\xA9", "select 'caf\xE9'", "select 'caf\xC3\xA9'", "latin1", "latin1_swedish_ci"), keepBoth,
       {"SET CHARACTER_SET_CLIENT=latin1, COLLATION_CONNECTION=latin1_swedish_ci"},
       head + "caf\xE9` AS select 'caf\xE9'", restoreBoth, false},
      {"cp1251 with an ASCII name", View("v", "select '\xEF'", "select '\xD0\xBF'", "cp1251", "cp1251_general_ci"),
       keepBoth, {"SET CHARACTER_SET_CLIENT=cp1251, COLLATION_CONNECTION=cp1251_general_ci"},
       head + "v` AS select '\xEF'", restoreBoth, false},
      {"cp1251: a Cyrillic name in cp1251",
       View("\xD0\xBF", "select '\xEF'", "select '\xD0\xBF'", "cp1251", "cp1251_general_ci"), keepBoth,
       {"SET CHARACTER_SET_CLIENT=cp1251, COLLATION_CONNECTION=cp1251_general_ci"}, head + "\xEF` AS select '\xEF'",
       restoreBoth, false},
      {"a name cp1251 cannot hold: the UTF-8 text in the view's connection collation",
       View("\xE6\x97\xA5", "select '\xEF'", "select '\xD0\xBF'", "cp1251", "cp1251_general_ci"), keepConnection,
       {"SET COLLATION_CONNECTION=cp1251_general_ci"}, head + "\xE6\x97\xA5` AS select '\xD0\xBF'",
       restoreConnection, true},
      {"a Shift-JIS name whose second byte is a back quote (0x81 0x60)",
       View("\xE3\x80\x9C", "select 1", "select 1", "sjis", "sjis_japanese_ci"), keepConnection,
       {"SET COLLATION_CONNECTION=sjis_japanese_ci"}, head + "\xE3\x80\x9C` AS select 1", restoreConnection, true},
      {"a character set without a converter, and no UTF-8 copy",
       View("\xC3\xA9", "select '\xE9'", "", "keybcs2", "keybcs2_general_ci"), keepConnection,
       {"SET COLLATION_CONNECTION=keybcs2_general_ci"}, head + "\xC3\xA9` AS select '\xC3\xA9'", restoreConnection,
       true},
      {"utf8 (MySQL 5) client", View("v", "select 1", "", "utf8", "utf8_general_ci"), keepBoth,
       {"SET CHARACTER_SET_CLIENT=utf8, COLLATION_CONNECTION=utf8_general_ci"}, head + "v` AS select 1", restoreBoth,
       false},
      {"nothing stored: read as UTF-8", View("v", "select '\xE9'", "", "", ""), "", {},
       head + "v` AS select '\xC3\xA9'", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectStatements s = StatementsOfView(c.view);
    EXPECT_EQ(s.keep, c.keep);
    // The statements are in the client's character set exactly when it is set.
    EXPECT_EQ(s.charset.empty(), s.set.empty() || s.set[0].find("CHARACTER_SET_CLIENT") == std::string::npos);
    EXPECT_EQ(s.set, c.set);
    EXPECT_EQ(s.create, c.create);
    EXPECT_EQ(s.restore, c.restore);
    // Only the fallback cases, which leave the client character set alone, carry a note; its text
    // is not checked here.
    EXPECT_EQ(!s.note.empty(), c.note);
  }
}

// The name a`b has its back quote doubled inside the identifier. CHARACTER SET and COLLATE are
// written only for options that are set. When both are set and disagree, only COLLATE is written.
// utf8 with utf8mb4_bin counts as a disagreement even though the collation's name starts with
// utf8.
TEST(ContextStatements, CreateDatabase) {
  struct Case {
    const char* what;
    std::string charset, collation, statement;
  } cases[] = {
      {"db.opt as the server writes it", "latin1", "latin1_german1_ci",
       "CREATE DATABASE IF NOT EXISTS `a``b` CHARACTER SET latin1 COLLATE latin1_german1_ci"},
      {"no db.opt", "", "", "CREATE DATABASE IF NOT EXISTS `a``b`"},
      {"character set only", "cp1251", "", "CREATE DATABASE IF NOT EXISTS `a``b` CHARACTER SET cp1251"},
      {"collation only", "", "utf8mb4_bin", "CREATE DATABASE IF NOT EXISTS `a``b` COLLATE utf8mb4_bin"},
      {"names that disagree: the collation decides", "latin1", "utf8mb4_bin",
       "CREATE DATABASE IF NOT EXISTS `a``b` COLLATE utf8mb4_bin"},
      {"a prefix that is another set's", "utf8", "utf8mb4_bin",
       "CREATE DATABASE IF NOT EXISTS `a``b` COLLATE utf8mb4_bin"},
  };
  for (const Case& c : cases) {
    DatabaseOptions options;
    options.charset = c.charset;
    options.collation = c.collation;
    EXPECT_EQ(CreateDatabaseStatement("a`b", options), c.statement) << c.what;
  }
}

}  // namespace
}  // namespace qm
