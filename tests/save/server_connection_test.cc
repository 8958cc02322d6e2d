// The server connection and the save-in-database sink against a private
// MariaDB server on 127.0.0.1, started for this executable by
// tests/save/server_test_server.sh with an account that has a password: the
// connection test's texts for each kind of failure (the password and the
// user name never in them), one statement per call with every result read,
// a sink that creates what is missing and leaves what exists alone, and the
// server fixture (QM_SERVER_FIXTURE) saved into the server through
// `quarrimend-cli export --server`, read back with the original server's
// CHECKSUM TABLE.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "save/server_connection.h"
#include "save/server_sink.h"
#include "save/sql_mode.h"
#include "save/sql_text.h"

namespace qm {
namespace {

constexpr char kUser[] = "qm_saver";
constexpr char kPassword[] = "Pw-7q!x'\"9";

std::string ServerScript() { return std::string(QM_SOURCE_DIR) + "/tests/save/server_test_server.sh"; }

// A text fit for a shell command line: in single quotes, a quote inside
// closed, escaped and reopened.
std::string ShellWord(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The server of this executable, started before the first test and stopped
// after the last.
class PrivateServer : public ::testing::Environment {
 public:
  void SetUp() override {
    // A unix socket path must stay short: the folder goes under /tmp.
    char folder[] = "/tmp/qmsave.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    const std::string start = "bash " + ShellWord(ServerScript()) + " start " + ShellWord(dir_) + " " +
                              ShellWord(kUser) + " " + ShellWord(kPassword);
    ASSERT_EQ(std::system(start.c_str()), 0) << "the private server did not start";
    std::ifstream portFile(dir_ + "/port");
    ASSERT_TRUE(std::getline(portFile, port_)) << "no port written";
    socket_ = dir_ + "/sock";
    started_ = true;
  }
  void TearDown() override {
    if (started_) {
      const std::string stop = "bash " + ShellWord(ServerScript()) + " stop " + ShellWord(dir_);
      EXPECT_EQ(std::system(stop.c_str()), 0) << "the private server did not stop";
    }
    if (!dir_.empty()) {
      EXPECT_EQ(std::system(("rm -rf " + ShellWord(dir_)).c_str()), 0);
    }
  }

  static ServerSettings Settings() { return {"127.0.0.1", port_, kUser, kPassword}; }
  // The lines `mariadb --batch` writes for a query, as root over the socket.
  static std::vector<std::string> BatchLines(const std::string& query) {
    const std::string command = "mariadb --no-defaults --socket=" + ShellWord(socket_) +
                                " -uroot --default-character-set=utf8mb4 --batch -e " + ShellWord(query);
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return lines;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << query;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::string dir_;
  bool started_ = false;
  static std::string port_;
  static std::string socket_;
};
std::string PrivateServer::port_;
std::string PrivateServer::socket_;

::testing::Environment* const kServer = ::testing::AddGlobalTestEnvironment(new PrivateServer);

// A loopback TCP socket bound to a port the system chose; listening or not.
class LoopbackSocket {
 public:
  explicit LoopbackSocket(bool listening) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = std::to_string(ntohs(address.sin_port));
    // Listening: the system completes each connection and nothing ever
    // answers on it. Not listening: a port where a connection is refused.
    if (listening) {
      if (listen(fd_, 4) != 0) port_.clear();
    }
  }
  ~LoopbackSocket() {
    if (fd_ >= 0) close(fd_);
  }
  const std::string& port() const { return port_; }

 private:
  int fd_ = -1;
  std::string port_;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the connection test shows for each kind of failure. An expected text
// ending in "..." is a beginning; otherwise the whole text.
TEST(TestConnectionTest, TextsForEachOutcome) {
  LoopbackSocket refused(false);
  LoopbackSocket silent(true);
  ASSERT_FALSE(refused.port().empty());
  ASSERT_FALSE(silent.port().empty());
  ServerSettings good = PrivateServer::Settings();
  auto with = [&](const char* host, std::string port, std::string user, std::string password) {
    return ServerSettings{host, std::move(port), std::move(user), std::move(password)};
  };
  struct Case {
    const char* name;
    ServerSettings settings;
    bool succeeds;
    std::string text;
    double mostSeconds;
  };
  const std::vector<Case> cases = {
      {"success", good, true, "Connection is successful", 5},
      // Over TCP to the port given, not through a local socket file.
      {"localhost", with("localhost", good.port, kUser, kPassword), true, "Connection is successful", 5},
      {"wrong password", with("127.0.0.1", good.port, kUser, "not-the-Pw-7q"), false,
       "Access denied for user '<user>'@'127.0.0.1' (using password: YES)\n", 5},
      {"no password", with("127.0.0.1", good.port, kUser, ""), false,
       "Access denied for user '<user>'@'127.0.0.1' (using password: NO)\n", 5},
      {"unknown user", with("127.0.0.1", good.port, "qm_nobody_here", kPassword), false,
       "Access denied for user '<user>'@'127.0.0.1' (using password: YES)\n", 5},
      {"nothing listening", with("127.0.0.1", refused.port(), kUser, kPassword), false,
       "Can't connect to server on '127.0.0.1'...", 5},
      // Bounded by the connect timeout (5 seconds): the greeting never comes.
      {"never answers", with("127.0.0.1", silent.port(), kUser, kPassword), false, "Lost connection to server...",
       12},
      {"port with a letter", with("127.0.0.1", "33o6", kUser, kPassword), false,
       "The port \"33o6\" is not a number from 1 to 65535.\n", 1},
      {"port too large", with("127.0.0.1", "65536", kUser, kPassword), false,
       "The port \"65536\" is not a number from 1 to 65535.\n", 1},
      {"port zero", with("127.0.0.1", "0", kUser, kPassword), false,
       "The port \"0\" is not a number from 1 to 65535.\n", 1},
      {"port with a sign", with("127.0.0.1", "-3306", kUser, kPassword), false,
       "The port \"-3306\" is not a number from 1 to 65535.\n", 1},
      {"port with a space", with("127.0.0.1", " 3306", kUser, kPassword), false,
       "The port \" 3306\" is not a number from 1 to 65535.\n", 1},
      {"empty port", with("127.0.0.1", "", kUser, kPassword), false,
       "The port \"\" is not a number from 1 to 65535.\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool succeeded = !c.succeeds;
    auto start = std::chrono::steady_clock::now();
    std::string text = TestConnection(c.settings, &succeeded);
    EXPECT_LT(SecondsSince(start), c.mostSeconds);
    EXPECT_EQ(succeeded, c.succeeds);
    const std::string dots = "...";
    if (c.text.size() > dots.size() && c.text.compare(c.text.size() - dots.size(), dots.size(), dots) == 0) {
      std::string beginning = c.text.substr(0, c.text.size() - dots.size());
      EXPECT_EQ(text.substr(0, beginning.size()), beginning) << text;
      EXPECT_EQ(text.back(), '\n');
    } else {
      EXPECT_EQ(text, c.text);
    }
    if (!c.settings.password.empty()) {
      EXPECT_EQ(text.find(c.settings.password), std::string::npos);
    }
    EXPECT_EQ(text.find(c.settings.user), std::string::npos);
  }
}

TEST(HideUserNameTest, TakesTheNameOutOfAccounts) {
  struct Case {
    const char* text;
    const char* user;
    const char* hidden;
  };
  const Case cases[] = {
      {"Access denied for user 'bob'@'localhost' (using password: YES)", "bob",
       "Access denied for user '<user>'@'localhost' (using password: YES)"},
      // A quote inside the name.
      {"Access denied for user 'o'neil'@'h'", "o'neil", "Access denied for user '<user>'@'h'"},
      // The server cut a long name short.
      {"Access denied for user 'abcdefgh'@'h'", "abcdefghijklmnop", "Access denied for user '<user>'@'h'"},
      // Another account than the one logged in.
      {"Access denied for user 'other'@'%' to database 'd'", "bob",
       "Access denied for user '<user>'@'%' to database 'd'"},
      {"INSERT command denied to user 'bob'@'h' for table `d`.`t`", "bob",
       "INSERT command denied to user '<user>'@'h' for table `d`.`t`"},
      {"User 'bob' has exceeded the 'max_user_connections' resource (current value: 1)", "bob",
       "User '<user>' has exceeded the 'max_user_connections' resource (current value: 1)"},
      // Other words holding the name stay.
      {"Unknown column 'a' in 'field list'", "a", "Unknown column '<user>' in 'field list'"},
      {"Table 'd.bobs' doesn't exist", "bob", "Table 'd.bobs' doesn't exist"},
      {"Can't connect to server on '127.0.0.1' (111)", "root", "Can't connect to server on '127.0.0.1' (111)"},
  };
  for (const Case& c : cases) EXPECT_EQ(HideUserName(c.text, c.user), c.hidden) << c.text;
}

class ServerConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(connection_.Connect(PrivateServer::Settings(), &error)) << error;
  }
  std::string Value(const std::string& query) {
    std::string value, error;
    EXPECT_TRUE(connection_.QueryValue(query, &value, &error)) << query << ": " << error;
    return value;
  }

  ServerConnection connection_;
};

// Each call runs one statement and reads all it gives, so that the next
// call finds the connection in step.
TEST_F(ServerConnectionTest, OneStatementPerCallEveryResultRead) {
  std::string error;
  EXPECT_EQ(Value("SELECT @@character_set_client"), "utf8mb4");
  ASSERT_TRUE(connection_.Execute("CREATE DATABASE IF NOT EXISTS qm_conn", &error)) << error;
  ASSERT_TRUE(connection_.Execute("USE qm_conn", &error)) << error;
  ASSERT_TRUE(connection_.Execute("CREATE OR REPLACE PROCEDURE two_results() BEGIN SELECT 1; SELECT 2, 3; END",
                                  &error))
      << error;
  struct Case {
    const char* statement;
    bool succeeds;
  };
  const Case cases[] = {
      {"SELECT 1", true},
      {"SELECT seq FROM seq_1_to_5000", true},
      {"CALL two_results()", true},
      {"SELECT 1;", true},
      {"SELECT 1 ;\n ", true},
      // Two statements in one call are a syntax error.
      {"SELECT 1; SELECT 2", false},
      {"DO 1; DROP DATABASE qm_conn", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    error.clear();
    EXPECT_EQ(connection_.Execute(c.statement, &error), c.succeeds) << error;
    EXPECT_EQ(error.empty(), c.succeeds) << error;
    EXPECT_EQ(Value("SELECT 41 + 1"), "42");
  }
  EXPECT_EQ(Value("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'qm_conn'"), "1");
}

TEST_F(ServerConnectionTest, QueryValueNeedsAValue) {
  std::string value = "before", error;
  EXPECT_FALSE(connection_.QueryValue("SELECT 1 FROM DUAL WHERE 0", &value, &error));
  EXPECT_EQ(error, "the query gave no row");
  EXPECT_FALSE(connection_.QueryValue("SELECT NULL", &value, &error));
  EXPECT_EQ(error, "the query gave NULL");
  EXPECT_FALSE(connection_.QueryValue("SELECT * FROM qm_no_such_db.t", &value, &error));
  EXPECT_EQ(error, "Table 'qm_no_such_db.t' doesn't exist");
  EXPECT_TRUE(connection_.QueryValue("SELECT 'a\\0b'", &value, &error)) << error;
  EXPECT_EQ(value, std::string("a\0b", 3));
}

// The sql_mode bits by MariaDB's names, bit k as this server numbers it:
// SET sql_mode = 1 << k and SET sql_mode = '<the name of bit k>' give the
// same mode (combination modes expand alike). The statement the export
// writes for a stored mode gives MariaDB that mode exactly, MariaDB-only
// names included.
TEST_F(ServerConnectionTest, SqlModeBitsAreTheServersOwn) {
  std::string error;
  std::vector<std::string> names;  // names[k]: the name of bit k
  for (int k = 0; k < 35; ++k) names.push_back(MariaDbSqlModeText(uint64_t{1} << k));
  for (int k = 0; k < 35; ++k) {
    SCOPED_TRACE(names[k]);
    ASSERT_TRUE(connection_.Execute("SET SESSION sql_mode = " + std::to_string(uint64_t{1} << k), &error)) << error;
    const std::string byBit = Value("SELECT @@SESSION.sql_mode");
    ASSERT_TRUE(connection_.Execute("SET SESSION sql_mode = '" + names[k] + "'", &error)) << error;
    EXPECT_EQ(Value("SELECT @@SESSION.sql_mode"), byBit);

    // The bits of that mode, as a trigger file would store them.
    uint64_t mode = 0;
    std::istringstream list(byBit);
    for (std::string name; std::getline(list, name, ',');) {
      auto at = std::find(names.begin(), names.end(), name);
      ASSERT_NE(at, names.end()) << name;
      mode |= uint64_t{1} << (at - names.begin());
    }
    EXPECT_EQ(MariaDbSqlModeText(mode), byBit);
    ASSERT_TRUE(connection_.Execute("SET SESSION sql_mode = ''", &error)) << error;
    ASSERT_TRUE(connection_.Execute(SetSqlModeStatement(NamesOfSqlMode(mode)), &error)) << error;
    EXPECT_EQ(Value("SELECT @@SESSION.sql_mode"), byBit);
  }
  EXPECT_FALSE(connection_.Execute("SET SESSION sql_mode = " + std::to_string(uint64_t{1} << 35), &error));
}

TEST(ServerConnectionTimeoutTest, AStatementThatDoesNotAnswerEnds) {
  ServerConnection connection;
  std::string error;
  ASSERT_TRUE(connection.Connect(PrivateServer::Settings(), ServerTimeouts{5, 2}, &error)) << error;
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(connection.Execute("DO SLEEP(20)", &error));
  EXPECT_LT(SecondsSince(start), 10);
  EXPECT_FALSE(error.empty());
}

TEST(ServerConnectionTimeoutTest, NotConnected) {
  ServerConnection connection;
  std::string value, error;
  EXPECT_FALSE(connection.IsConnected());
  EXPECT_FALSE(connection.Execute("SELECT 1", &error));
  EXPECT_EQ(error, "not connected to a server");
  EXPECT_FALSE(connection.QueryValue("SELECT 1", &value, &error));
}

class ServerSinkTest : public ServerConnectionTest {};

// A database missing on the server is created and becomes the current one,
// with the export's session settings until the database ends.
TEST_F(ServerSinkTest, CreatesTheDatabaseAndSetsTheSessionUp) {
  const std::string database = "qm_sink `new` \xC3\xBC";
  std::string error;
  ASSERT_TRUE(connection_.Execute("DROP DATABASE IF EXISTS `qm_sink ``new`` \xC3\xBC`", &error)) << error;
  ASSERT_TRUE(connection_.Execute("SET SESSION SQL_MODE = 'STRICT_ALL_TABLES', TIME_ZONE = '+02:00'", &error));
  struct Setting {
    const char* query;
    const char* during;
  };
  const Setting settings[] = {
      {"SELECT @@SESSION.FOREIGN_KEY_CHECKS", "0"},
      {"SELECT @@SESSION.UNIQUE_CHECKS", "0"},
      {"SELECT @@SESSION.SQL_MODE", "NO_AUTO_VALUE_ON_ZERO,ALLOW_INVALID_DATES"},
      {"SELECT @@SESSION.TIME_ZONE", "+00:00"},
      {"SELECT @@SESSION.CHARACTER_SET_CLIENT", "utf8mb4"},
      {"SELECT @@SESSION.CHARACTER_SET_CONNECTION", "utf8mb4"},
  };
  std::vector<std::string> before;
  for (const Setting& s : settings) before.push_back(Value(s.query));

  ServerSink sink(connection_);
  ASSERT_TRUE(sink.BeginDatabase(database, &error)) << error;
  EXPECT_EQ(Value("SELECT DATABASE()"), database);
  for (const Setting& s : settings) EXPECT_EQ(Value(s.query), s.during) << s.query;
  ASSERT_TRUE(sink.Execute("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, v VARCHAR(10), d DATE)", &error))
      << error;
  // NO_AUTO_VALUE_ON_ZERO: a 0 stays 0; ALLOW_INVALID_DATES: a date a data
  // file holds is written as it is.
  ASSERT_TRUE(sink.Execute("INSERT INTO t VALUES (0, 'zero', '2024-02-30'), (5, '\xE2\x82\xAC', NULL)", &error))
      << error;
  EXPECT_EQ(Value("SELECT v FROM t WHERE id = 0"), "zero");
  EXPECT_EQ(Value("SELECT d FROM t WHERE id = 0"), "2024-02-30");
  EXPECT_EQ(Value("SELECT HEX(v) FROM t WHERE id = 5"), "E282AC");
  ASSERT_TRUE(sink.EndDatabase(&error)) << error;
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Value(settings[i].query), before[i]) << settings[i].query;
  EXPECT_EQ(Value("SELECT @@SESSION.SQL_MODE"), "STRICT_ALL_TABLES");
  EXPECT_EQ(Value("SELECT @@SESSION.TIME_ZONE"), "+02:00");
}

// A database and a table the server already has are left as they are.
TEST_F(ServerSinkTest, ExistingTablesAreReportedAndLeftAlone) {
  std::string error;
  for (const char* statement : {
           "DROP DATABASE IF EXISTS qm_sink_old",
           "CREATE DATABASE qm_sink_old",
           "CREATE TABLE qm_sink_old.kept (id INT PRIMARY KEY, v TEXT)",
           "CREATE TABLE qm_sink_old.`it's` (id INT)",
           "CREATE TABLE qm_sink_old.`Mixed` (id INT)",
           "CREATE VIEW qm_sink_old.seen AS SELECT 1 AS one",
           "INSERT INTO qm_sink_old.kept VALUES (1, 'one'), (2, 'two')",
       })
    ASSERT_TRUE(connection_.Execute(statement, &error)) << statement << ": " << error;
  const std::string checksum = Value("SELECT SUM(CRC32(CONCAT(id, v))) FROM qm_sink_old.kept");

  ServerSink sink(connection_);
  ASSERT_TRUE(sink.BeginDatabase("qm_sink_old", &error)) << error;
  struct Case {
    const char* database;
    const char* table;
    bool exists;
  };
  const Case cases[] = {
      {"qm_sink_old", "kept", true},       {"qm_sink_old", "it's", true},
      {"qm_sink_old", "seen", true},       {"qm_sink_old", "Mixed", true},
      {"qm_sink_old", "mixed", false},     {"qm_sink_old", "missing", false},
      {"qm_sink_old", "kept' OR '1", false}, {"qm_sink_old", "it\\'s", false},
      {"qm_sink_none", "kept", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sink.TableExists(c.database, c.table), c.exists) << c.table;
  ASSERT_TRUE(sink.EndDatabase(&error)) << error;
  EXPECT_EQ(Value("SELECT COUNT(*) FROM qm_sink_old.kept"), "2");
  EXPECT_EQ(Value("SELECT SUM(CRC32(CONCAT(id, v))) FROM qm_sink_old.kept"), checksum);
}

// A statement that fails gives the server's text, and the next one runs.
TEST_F(ServerSinkTest, AFailedStatementDoesNotStopTheNext) {
  std::string error;
  ASSERT_TRUE(connection_.Execute("DROP DATABASE IF EXISTS qm_sink_go_on", &error)) << error;
  ServerSink sink(connection_);
  ASSERT_TRUE(sink.BeginDatabase("qm_sink_go_on", &error)) << error;
  struct Case {
    const char* statement;
    const char* error;  // "" when it succeeds
  };
  const Case cases[] = {
      {"CREATE TABLE t (id INT PRIMARY KEY)", ""},
      {"INSERT INTO t VALUES (1)", ""},
      {"INSERT INTO t VALUES (1)", "Duplicate entry '1' for key 'PRIMARY'"},
      {"INSERT INTO missing VALUES (1)", "Table 'qm_sink_go_on.missing' doesn't exist"},
      {"CREATE TABLE t (id INT)", "Table 't' already exists"},
      {"INSERT INTO t VALUES (2)", ""},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_EQ(sink.Execute(c.statement, &error), *c.error == '\0') << c.statement;
    EXPECT_EQ(error, c.error) << c.statement;
  }
  EXPECT_EQ(Value("SELECT GROUP_CONCAT(id ORDER BY id) FROM t"), "1,2");
  EXPECT_TRUE(sink.EndDatabase(&error)) << error;
}

// A trigger's body, semicolons and all, is one statement.
TEST_F(ServerSinkTest, TriggersAreOneStatement) {
  std::string error;
  ASSERT_TRUE(connection_.Execute("DROP DATABASE IF EXISTS qm_sink_trg", &error)) << error;
  ServerSink sink(connection_);
  ASSERT_TRUE(sink.BeginDatabase("qm_sink_trg", &error)) << error;
  ASSERT_TRUE(sink.Execute("CREATE TABLE t (id INT, note VARCHAR(20))", &error)) << error;
  ASSERT_TRUE(sink.Execute("CREATE TABLE audit (n INT)", &error)) << error;
  EXPECT_TRUE(sink.ExecuteTrigger("CREATE TRIGGER t_bi BEFORE INSERT ON t FOR EACH ROW\n"
                                  "BEGIN\n"
                                  "  SET NEW.note = CONCAT('seen;', NEW.id);\n"
                                  "  INSERT INTO audit VALUES (NEW.id);\n"
                                  "END",
                                  &error))
      << error;
  EXPECT_FALSE(sink.ExecuteTrigger("CREATE TRIGGER t_bad BEFORE INSERT ON missing FOR EACH ROW SET @x = 1", &error));
  EXPECT_EQ(error, "Table 'qm_sink_trg.missing' doesn't exist");
  ASSERT_TRUE(sink.Execute("INSERT INTO t (id) VALUES (7)", &error)) << error;
  EXPECT_EQ(Value("SELECT note FROM t"), "seen;7");
  EXPECT_EQ(Value("SELECT n FROM audit"), "7");
  EXPECT_TRUE(sink.EndDatabase(&error)) << error;
}

struct CliRun {
  int status;
  std::string err;
};

// export --server into the private server, the password from the
// environment.
CliRun ExportToServer(const std::string& dataDir) {
  const ServerSettings settings = PrivateServer::Settings();
  setenv("QUARRIMEND_PASSWORD", settings.password.c_str(), 1);
  std::ostringstream out, err;
  int status = RunCli({"export", dataDir, "--server", settings.host, "--port", settings.port, "--user", settings.user},
                      out, err);
  unsetenv("QUARRIMEND_PASSWORD");
  EXPECT_EQ(out.str(), "");
  return {status, err.str()};
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Every table of the fixture, saved into the server, has the checksum the
// original server gave it; a second export finds every table there and
// changes none of them. A table with the temporal columns of MariaDB 5.3
// keeps its values in the current column formats (no statement makes the
// old ones), which changes its checksum: its rows are compared instead.
TEST_F(ServerConnectionTest, TheFixtureSavedIntoTheServerHasTheOriginalChecksums) {
  const char* fixture = std::getenv("QM_SERVER_FIXTURE");
  ASSERT_NE(fixture, nullptr) << "QM_SERVER_FIXTURE is not set (run through ctest)";
  std::ifstream file(std::string(fixture) + "/expected-checksum.tsv");
  struct Expected {
    std::string database, table, checksum;
  };
  std::vector<Expected> expected;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    Expected e;
    ASSERT_TRUE(std::getline(fields, e.database, '\t') && std::getline(fields, e.table, '\t') &&
                std::getline(fields, e.checksum))
        << line;
    expected.push_back(e);
  }
  ASSERT_FALSE(expected.empty());

  auto sorted = [](std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  auto compare = [&]() {
    for (const Expected& e : expected) {
      std::vector<std::string> row;
      std::string error;
      const std::string name = QuoteIdentifier(e.database) + "." + QuoteIdentifier(e.table);
      const std::string stem = std::string(fixture) + "/expected";
      std::ifstream create(stem + "-create/" + e.database + "." + e.table + ".sql");
      const std::string statement((std::istreambuf_iterator<char>(create)), std::istreambuf_iterator<char>());
      if (statement.find("/* mariadb-5.3 */") != std::string::npos) {
        std::ifstream rows(stem + "/" + e.database + "." + e.table + ".tsv");
        std::vector<std::string> lines;
        for (std::string l; std::getline(rows, l);) lines.push_back(l);
        EXPECT_EQ(sorted(PrivateServer::BatchLines("SET time_zone = '+00:00'; SELECT * FROM " + name)),
                  sorted(lines))
            << name;
        continue;
      }
      ASSERT_TRUE(connection_.QueryRow("CHECKSUM TABLE " + name + " EXTENDED", &row, &error)) << error;
      ASSERT_EQ(row.size(), 2u);
      EXPECT_EQ(row[1], e.checksum) << name;
    }
  };

  const std::string data = std::string(fixture) + "/data";
  CliRun first = ExportToServer(data);
  EXPECT_EQ(first.status, kExitOk) << first.err;
  EXPECT_EQ(first.err.find(kPassword), std::string::npos);
  EXPECT_EQ(first.err.find(kUser), std::string::npos);
  compare();

  CliRun second = ExportToServer(data);
  EXPECT_EQ(second.status, kExitDamaged) << second.err;
  EXPECT_EQ(CountOf(second.err, ": exists on the server, skipped\n"), expected.size()) << second.err;
  compare();
}

}  // namespace
}  // namespace qm
