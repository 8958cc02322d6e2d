// quarrimend-cli: the command-line front end over the scan and the selection
// driver.
#ifndef QUARRIMEND_CLI_CLI_H_
#define QUARRIMEND_CLI_CLI_H_

#include <ostream>
#include <string>
#include <vector>

namespace qm {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitNotFound = 1;  // a named object does not exist, or the run failed
constexpr int kExitUsage = 2;     // bad arguments
constexpr int kExitDamaged = 3;   // done, but damage was passed over: the output is incomplete

// Runs one command; args excludes the program name.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qm

#endif  // QUARRIMEND_CLI_CLI_H_
