// The export over the bundled sample data folder (samples/data, whose rows
// samples/expected/ records) and small handmade folders, into a sink that
// records what it is handed: which objects a request names, the order of
// the statements, the counts, a stop, failing statements, tables the target
// already has, damaged tables and the order of views that use views.
#include "save/export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/collations.h"
#include "engine/folder.h"
#include "run/catalogue.h"
#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::SourceDir;
using testing_util::TempDir;

// Every call, one line each: "begin db (stored, charset/collation)",
// "exists db.t", "sql <statement>", "trigger <statement>",
// "comment <text>", "end", "abandon".
class RecordingSink : public StatementSink {
 public:
  void SetStoredDatabaseName(const std::string& stored) override { stored_ = stored; }
  void SetDatabaseOptions(const DatabaseOptions& options) override { options_ = options; }
  bool BeginDatabase(const std::string& database, std::string*) override {
    calls.push_back("begin " + database + " (" + stored_ + ", " + options_.charset + "/" + options_.collation + ")");
    return true;
  }
  bool TableExists(const std::string& database, const std::string& table) override {
    return std::find(existing.begin(), existing.end(), database + "." + table) != existing.end();
  }
  bool Execute(const std::string& statement, std::string* error) override {
    calls.push_back("sql " + statement);
    if (onExecute) onExecute(statement);
    if (!failing.empty() && statement.rfind(failing, 0) == 0) {
      *error = "refused";
      return false;
    }
    return true;
  }
  bool ExecuteTrigger(const std::string& statement, std::string* error) override {
    calls.push_back("trigger " + statement);
    if (!failingTrigger.empty() && statement.find(failingTrigger) != std::string::npos) {
      *error = "refused";
      return false;
    }
    return true;
  }
  bool RunsStatements() const override { return server; }
  void Comment(const std::string& text) override { calls.push_back("comment " + text); }
  bool EndDatabase(std::string*) override {
    calls.push_back("end");
    return true;
  }
  void AbandonDatabase() override { calls.push_back("abandon"); }

  // The calls that start with prefix, cut to their first n characters.
  std::vector<std::string> Calls(const std::string& prefix, size_t n = std::string::npos) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(0, n));
    return out;
  }
  size_t Count(const std::string& prefix) const { return Calls(prefix).size(); }

  std::vector<std::string> calls;
  std::vector<std::string> existing;  // "db.table" the target has
  std::string failing;                // statements starting with this fail
  std::string failingTrigger;         // triggers holding this fail
  bool server = false;                // statements run as they come
  std::function<void(const std::string&)> onExecute;

 private:
  std::string stored_;
  DatabaseOptions options_;
};

class Lines : public ExportProgress {
 public:
  void Line(const std::string& text) override { lines.push_back(text); }
  bool Has(const std::string& text) const { return std::find(lines.begin(), lines.end(), text) != lines.end(); }
  std::vector<std::string> lines;
};

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(collations_.LoadFile(SourceDir() + "/engine/collation (2)"));
    UseData(SourceDir() + "/samples/data");
  }
  void UseData(const std::string& data) {
    data_ = data;
    catalogue_ = testing_util::ScanCatalogue(data);
    system_.Close();
    system_.Load(JoinPath(data, "ibdata1"), collations_);
  }
  ExportRequest Named(std::vector<std::string> names) {
    ExportRequest request;
    std::string unknown;
    EXPECT_TRUE(RequestFromNames(catalogue_, names, &request, &unknown)) << unknown;
    return request;
  }
  ExportTotals Run(const ExportRequest& request, const std::atomic<bool>* stop = nullptr) {
    return RunExport(catalogue_, &system_, collations_, request, ExportOptions(), sink_, progress_, stop);
  }
  // "db.name" of the listed objects of a request.
  std::vector<std::string> Objects(const ExportRequest& r) {
    std::vector<std::string> out;
    for (size_t t : r.tables) out.push_back("table " + catalogue_.m_tables[t].name);
    for (size_t v : r.views) out.push_back("view " + std::string(LastComponent(catalogue_.m_viewFiles[v])));
    for (size_t g : r.triggers) out.push_back("trigger " + catalogue_.m_triggers[g].fileName);
    return out;
  }

  CollationTable collations_;
  SystemTablespace system_;
  std::string data_;
  Catalogue catalogue_;
  RecordingSink sink_;
  Lines progress_;
};

TEST_F(ExportTest, RequestsByName) {
  const std::vector<std::string> school = {"table courses", "table enrolments", "table notices",
                                           "table rooms",   "table students",   "view course_sizes.frm"};
  const std::vector<std::string> shop = {"table customers",   "table order@002dlines", "table order_audit",
                                         "table orders",      "table products",        "view customer_totals.frm",
                                         "trigger orders.TRG"};
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> objects;
  } cases[] = {
      {{"shop"}, shop},
      {{"school"}, school},
      {{"shop.orders"}, {"table orders", "trigger orders.TRG"}},
      {{"shop.order-lines"}, {"table order@002dlines"}},
      {{"shop.order@002dlines"}, {"table order@002dlines"}},
      {{"shop.customer_totals"}, {"view customer_totals.frm"}},
      {{"school.rooms", "school.rooms", "shop.products"}, {"table rooms", "table products"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Objects(Named(c.names)), c.objects) << testing::PrintToString(c.names);

  // Everything: both databases, tables first in the request's lists.
  ExportRequest all = Named({});
  EXPECT_EQ(all.tables.size(), 10u);
  EXPECT_EQ(all.views.size(), 2u);
  EXPECT_EQ(all.triggers.size(), 1u);

  for (const char* name : {"nothing", "shop.nothing", "shop.", ".orders", "shop.orders.x", "school.orders"}) {
    ExportRequest request;
    std::string unknown;
    EXPECT_FALSE(RequestFromNames(catalogue_, {"shop", name}, &request, &unknown)) << name;
    EXPECT_EQ(unknown, name);
  }
}

TEST_F(ExportTest, RequestsByNode) {
  auto node = [&](const std::vector<std::string>& path) {
    NodeId id = catalogue_.FindChild(kNoNode, "MYSQL database");
    id = catalogue_.Node(id)->children.front();
    for (const std::string& label : path) id = catalogue_.FindChild(id, label);
    return id;
  };
  EXPECT_EQ(Objects(RequestFromNodes(catalogue_, {node({"shop"})})), Objects(Named({"shop"})));
  EXPECT_EQ(Objects(RequestFromNodes(catalogue_, {node({"shop", "Tables", "orders"}), node({"shop", "Trigger"})})),
            (std::vector<std::string>{"table orders", "trigger orders.TRG"}));
  // The structure alone is nothing to save; a node checked twice counts once.
  EXPECT_TRUE(RequestFromNodes(catalogue_, {node({"shop", "Tables", "orders", "Keys"})}).empty());
  EXPECT_EQ(Objects(RequestFromNodes(catalogue_, {node({"school", "Views"}), node({"school", "Views"}), 0, 99999})),
            (std::vector<std::string>{"view course_sizes.frm"}));
}

// The rows of a table go into statements of at most the size limit (a
// longer row alone in its own), split between rows: the same rows in the
// same order as in statements that hold every row of a table.
TEST_F(ExportTest, InsertsSplitBetweenRows) {
  // The tuples of each table's INSERT statements, joined.
  auto tuples = [](const RecordingSink& sink, size_t limit, size_t* statements) {
    std::map<std::string, std::string> out;
    *statements = 0;
    for (const std::string& call : sink.Calls("sql INSERT INTO ")) {
      const std::string statement = call.substr(4);
      const size_t values = statement.find(") VALUES (");
      EXPECT_NE(values, std::string::npos);
      if (values == std::string::npos) continue;
      EXPECT_TRUE(statement.size() <= limit || statement.find("),(") == std::string::npos)
          << statement.size() << " bytes: " << statement.substr(0, 80);
      std::string& joined = out[statement.substr(0, values)];
      if (!joined.empty()) joined += ',';
      joined += statement.substr(values + 9);
      ++*statements;
    }
    return out;
  };
  ExportTotals whole = Run(Named({}));
  size_t wholeStatements = 0;
  const auto expected = tuples(sink_, SIZE_MAX, &wholeStatements);

  RecordingSink small;
  ExportOptions options;
  options.insertLimit = 300;
  ExportTotals split = RunExport(catalogue_, &system_, collations_, Named({}), options, small, progress_, nullptr);
  size_t splitStatements = 0;
  EXPECT_EQ(tuples(small, options.insertLimit, &splitStatements), expected);
  EXPECT_EQ(split.rows, whole.rows);
  EXPECT_GT(splitStatements, 2 * wholeStatements);
}

// Per database: CREATE TABLE, then its rows, for every table; then the
// views; the triggers last; every row of samples/expected/ once.
TEST_F(ExportTest, SamplesInOrder) {
  ExportTotals totals = Run(Named({}));
  EXPECT_EQ(totals.tables, 10u);
  EXPECT_EQ(totals.rows, 3119u);  // the rows of samples/expected/*.tsv
  EXPECT_EQ(totals.views, 2u);
  EXPECT_EQ(totals.triggers, 2u);
  EXPECT_EQ(totals.errors, 0u);
  EXPECT_EQ(totals.damagedTables, 0u);
  EXPECT_FALSE(totals.stopped);

  std::vector<std::string> shape;
  for (const std::string& c : sink_.calls) {
    std::string s = c.substr(0, c.find(" (", c.find(' ') + 1));
    if (c.rfind("sql CREATE TABLE", 0) == 0) s = "create " + c.substr(c.find('`'), c.find('`', c.find('`') + 1) - c.find('`') + 1);
    if (c.rfind("sql INSERT", 0) == 0) s = "insert " + c.substr(c.find('`'), c.find('`', c.find('`') + 1) - c.find('`') + 1);
    if (c.rfind("sql CREATE ALGORITHM", 0) == 0) s = "view";
    if (c.rfind("sql SET ", 0) == 0) s = "context";
    if (c.rfind("trigger ", 0) == 0) s = "trigger";
    if (shape.empty() || shape.back() != s) shape.push_back(s);
  }
  EXPECT_EQ(shape, (std::vector<std::string>{
                       "begin school", "create `courses`", "insert `courses`", "create `enrolments`",
                       "insert `enrolments`", "create `notices`", "insert `notices`", "create `rooms`",
                       "insert `rooms`", "create `students`", "insert `students`", "view", "end", "begin shop",
                       "create `customers`", "insert `customers`", "create `order-lines`", "insert `order-lines`",
                       "create `order_audit`", "insert `order_audit`", "create `orders`", "insert `orders`",
                       "create `products`", "insert `products`", "view", "context", "trigger", "context",
                       "trigger", "context", "end"}));
  EXPECT_EQ(sink_.Calls("begin"),
            (std::vector<std::string>{"begin school (school, utf8mb4/utf8mb4_unicode_ci)",
                                      "begin shop (shop, utf8mb4/utf8mb4_general_ci)"}));
  // Each trigger in the SQL mode it was created in (MariaDB's default), its
  // character set the export's own; the views too.
  EXPECT_EQ(sink_.Calls("sql SET"),
            (std::vector<std::string>{
                "sql SET @QM_CONTEXT_SQL_MODE=@@SQL_MODE",
                "sql SET SQL_MODE=CONCAT('STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION' "
                "/*M!, ',NO_AUTO_CREATE_USER'*/)",
                "sql SET SQL_MODE=@QM_CONTEXT_SQL_MODE", "sql SET @QM_CONTEXT_SQL_MODE=@@SQL_MODE",
                "sql SET SQL_MODE=CONCAT('STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION' "
                "/*M!, ',NO_AUTO_CREATE_USER'*/)",
                "sql SET SQL_MODE=@QM_CONTEXT_SQL_MODE"}));
  // The views and triggers name no definer.
  for (const std::string& c : sink_.calls) EXPECT_EQ(c.find("DEFINER="), std::string::npos) << c;
  EXPECT_TRUE(progress_.Has("shop.orders: 3002 rows")) << testing::PrintToString(progress_.lines);
  EXPECT_TRUE(progress_.Has("shop.order-lines: 80 rows"));
  EXPECT_EQ(progress_.lines.back().rfind("Done: 10 tables, 3119 rows, 2 views, 2 triggers in ", 0), 0u)
      << progress_.lines.back();
}

// Tables are read on workers ahead of the one being written: whatever
// their number, the sink gets the same statements in the same order and
// the output pane the same lines.
TEST_F(ExportTest, SameStatementsWithAnyNumberOfTableWorkers) {
  auto lines = [](std::vector<std::string> l) {
    if (!l.empty()) l.back() = l.back().substr(0, l.back().find(" in "));  // the summary's time varies
    return l;
  };
  RecordingSink one;
  Lines oneLines;
  ExportOptions options;
  options.tableWorkers = 1;
  options.insertLimit = 4096;
  RunExport(catalogue_, &system_, collations_, Named({}), options, one, oneLines, nullptr);
  ASSERT_GT(one.Count("sql INSERT"), 10u);
  for (size_t workers : {2, 3, 8}) {
    SCOPED_TRACE(workers);
    RecordingSink sink;
    Lines progress;
    options.tableWorkers = workers;
    RunExport(catalogue_, &system_, collations_, Named({}), options, sink, progress, nullptr);
    EXPECT_EQ(sink.calls, one.calls);
    EXPECT_EQ(lines(progress.lines), lines(oneLines.lines));
  }
}

// A stop while a table is read (here: right after its CREATE TABLE, before
// its first batch): the database is abandoned, nothing after it runs.
TEST_F(ExportTest, StopBetweenBatches) {
  std::atomic<bool> stop{false};
  sink_.onExecute = [&](const std::string& statement) {
    if (statement.rfind("CREATE TABLE IF NOT EXISTS `orders`", 0) == 0) stop = true;
  };
  ExportTotals totals = Run(Named({"shop", "school"}), &stop);
  EXPECT_TRUE(totals.stopped);
  EXPECT_EQ(sink_.Count("end"), 1u);  // school, before shop
  EXPECT_EQ(sink_.calls.back(), "abandon");
  EXPECT_EQ(sink_.Count("trigger"), 0u);
  // The stop is seen before the first batch of orders is read.
  EXPECT_EQ(sink_.Count("sql INSERT INTO `orders`"), 0u);
  EXPECT_EQ(sink_.Count("sql INSERT INTO `order_audit`"), 1u);
  EXPECT_EQ(sink_.Count("sql INSERT INTO `products`"), 0u);
  EXPECT_EQ(progress_.lines.back().rfind("Stopped: ", 0), 0u) << progress_.lines.back();

  // Stopped before it starts: no database is begun.
  RecordingSink other;
  std::atomic<bool> stopped{true};
  ExportTotals none = RunExport(catalogue_, &system_, collations_, Named({}), ExportOptions(), other, progress_, &stopped);
  EXPECT_TRUE(none.stopped);
  EXPECT_TRUE(other.calls.empty());
}

// Failing statements are counted and the export goes on; tables the target
// has are left alone.
TEST_F(ExportTest, FailuresAndExistingTables) {
  sink_.failing = "INSERT INTO `order-lines`";
  sink_.existing = {"shop.products", "shop.customers", "shop.customer_totals"};
  ExportTotals totals = Run(Named({"shop"}));
  EXPECT_EQ(totals.errors, 1u);
  EXPECT_EQ(totals.tablesSkipped, 3u);
  EXPECT_EQ(totals.views, 0u);
  EXPECT_EQ(sink_.Count("sql CREATE ALGORITHM"), 0u);
  EXPECT_TRUE(progress_.Has("shop.customer_totals: view exists on the server, skipped"));
  EXPECT_EQ(totals.tables, 3u);
  EXPECT_EQ(totals.rows, 3002u + 5u);  // the rows of the failed INSERT are not counted
  EXPECT_TRUE(progress_.Has("shop.order-lines: 0 rows"));
  EXPECT_EQ(sink_.Count("sql CREATE TABLE IF NOT EXISTS `products`"), 0u);
  EXPECT_EQ(sink_.Count("sql INSERT INTO `customers`"), 0u);
  EXPECT_TRUE(progress_.Has("shop.products: exists on the server, skipped"));
  EXPECT_TRUE(progress_.Has("shop.order-lines: statement failed: refused"));
  EXPECT_EQ(sink_.Count("trigger"), 2u);

  // A CREATE TABLE that fails: no rows are sent after it.
  RecordingSink refusing;
  refusing.failing = "CREATE TABLE";
  Lines lines;
  ExportTotals t = RunExport(catalogue_, &system_, collations_, Named({"school.rooms"}), ExportOptions(), refusing,
                             lines, nullptr);
  EXPECT_EQ(t.errors, 1u);
  EXPECT_EQ(refusing.Count("sql INSERT"), 0u);
}

// On a server each trigger gets its line of success or failure; a script
// gets none.
TEST_F(ExportTest, TriggerLinesOnAServer) {
  struct Case {
    bool server;
    const char* failing;
    std::vector<std::string> lines;
  } cases[] = {
      {false, "", {}},
      {true, "", {"Trigger Created Successfully.", "Trigger Created Successfully."}},
      {true, "orders_before_update", {"Trigger Created Successfully.", "Error executing Trigger."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    RecordingSink sink;
    sink.server = c.server;
    sink.failingTrigger = c.failing;
    Lines lines;
    RunExport(catalogue_, &system_, collations_, Named({"shop.orders"}), ExportOptions(), sink, lines, nullptr);
    std::vector<std::string> triggerLines;
    for (const std::string& l : lines.lines)
      if (l.find("Trigger") != std::string::npos && l.find("shop.") != 0) triggerLines.push_back(l);
    EXPECT_EQ(triggerLines, c.lines);
  }
}

// A trigger whose session cannot be set up is not created (the server
// would read its body otherwise); the export's session is set back all the
// same.
TEST_F(ExportTest, ATriggerWhoseSessionFailsIsNotCreated) {
  sink_.server = true;
  sink_.failing = "SET SQL_MODE=CONCAT(";
  ExportTotals totals = Run(Named({"shop.orders"}));
  EXPECT_EQ(totals.triggers, 0u);
  EXPECT_EQ(totals.errors, 2u);
  EXPECT_EQ(sink_.Count("trigger"), 0u);
  EXPECT_EQ(sink_.Count("sql SET SQL_MODE=@QM_CONTEXT_SQL_MODE"), 2u);
  EXPECT_TRUE(progress_.Has("shop.orders: a trigger failed: refused"));
}

// A table without its data file and one without a readable definition:
// each is counted, and the script says what was skipped.
TEST_F(ExportTest, DamagedTables) {
  TempDir dir;
  dir.MakeFolder("data");
  std::filesystem::copy(SourceDir() + "/samples/data/school", dir.Path("data/school"),
                        std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir.Path("data/school/rooms.MYD"));
  dir.WriteFile("data/school/broken.frm", std::string("\xFE\x01\x0A\x09", 4));
  UseData(dir.Path("data"));
  ExportTotals totals = Run(Named({"school"}));
  EXPECT_EQ(totals.damagedTables, 2u);
  EXPECT_EQ(totals.tables, 4u);
  std::vector<std::string> comments = sink_.Calls("comment");
  ASSERT_EQ(comments.size(), 2u);
  EXPECT_EQ(comments[0].rfind("comment broken: skipped: its definition (.frm) cannot be read", 0), 0u) << comments[0];
  EXPECT_EQ(comments[1].rfind("comment rooms: damaged parts skipped: not read: ", 0), 0u) << comments[1];
  // The table without rows still gets its CREATE TABLE.
  EXPECT_EQ(sink_.Count("sql CREATE TABLE IF NOT EXISTS `rooms`"), 1u);
}

// Views that use views come after them, whatever the order of their files;
// views that name each other keep the order of the catalogue.
TEST_F(ExportTest, ViewsAfterTheViewsTheyUse) {
  TempDir dir;
  auto view = [&](const std::string& name, const std::string& query) {
    dir.WriteFile("data/db/" + name + ".frm", "TYPE=VIEW\nquery=" + query + "\nalgorithm=0\nsuid=2\n");
  };
  view("a_top", "select `db`.`m_middle`.`x` AS `x` from `db`.`m_middle`");
  view("m_middle", "select `db`.`z_base`.`x` AS `x` from `db`.`z_base`");
  view("z_base", "select 1 AS `x`");
  view("c1", "select * from `db`.`c2`");
  view("c2", "select * from `db`.`c1`");
  view("b_alone", "select 2 AS `a_topx`");
  UseData(dir.Path("data"));
  ExportTotals totals = Run(Named({"db"}));
  EXPECT_EQ(totals.views, 6u);
  std::vector<std::string> order;
  for (const std::string& c : sink_.Calls("sql CREATE")) {
    size_t at = c.find("VIEW `") + 6;
    order.push_back(c.substr(at, c.find('`', at) - at));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"b_alone", "z_base", "m_middle", "a_top", "c1", "c2"}));
}

}  // namespace
}  // namespace qm
