// The command-line tool on the bundled sample data folder: what the tree and
// the SQL pane show.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "tests/test_util.h"

namespace qm {
namespace {

using testing_util::ReadWholeFile;
using testing_util::SourceDir;

std::string Golden(const std::string& name) { return ReadWholeFile(SourceDir() + "/tests/cli/golden/" + name); }

TEST(SampleCli, PrintsWhatTheTreeAndTheSqlPaneShow) {
  testing_util::TempDir logs;
  std::string data = SourceDir() + "/samples/data";
  std::string catalogue = Golden("samples-catalogue.txt");
  // The golden catalogue has the placeholder "DATADIR/" (8 characters, hence the 8) where the tool
  // prints the real data folder. Replacing it with data + "/" lets the output be compared byte for
  // byte.
  catalogue.replace(catalogue.find("DATADIR/"), 8, data + "/");
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"catalogue", data}, catalogue},
      {{"view", data, "shop", "customer_totals"}, Golden("samples-view-customer_totals.sql")},
      {{"view", data, "school", "course_sizes"}, Golden("samples-view-course_sizes.sql")},
      {{"trigger", data, "shop", "orders"}, Golden("samples-trigger-orders.sql")},
  };
  for (const Case& c : cases) {
    // The trace names the command and its last argument, e.g. "view customer_totals", so a failure
    // shows which case it was.
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    std::vector<std::string> args = c.args;
    // --log-dir goes before the command's own arguments and points every run at the temporary logs
    // folder.
    args.insert(args.begin(), {"--log-dir", logs.path()});
    std::ostringstream out, err;
    // Standard error is printed only when the exit status is not kExitOk. The whole standard
    // output must then equal the golden text exactly.
    EXPECT_EQ(RunCli(args, out, err), kExitOk) << err.str();
    EXPECT_EQ(out.str(), c.expected);
  }
}

}  // namespace
}  // namespace qm
