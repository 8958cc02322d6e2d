// Statements run on a live server. Nothing on the server is dropped,
// truncated or overwritten: a database is created only when missing, and a
// table the server already has is left alone (the export skips it).
#ifndef QUARRIMEND_SAVE_SERVER_SINK_H_
#define QUARRIMEND_SAVE_SERVER_SINK_H_

#include <string>

#include "save/server_connection.h"
#include "save/statement_sink.h"

namespace qm {

class ServerSink : public StatementSink {
 public:
  explicit ServerSink(ServerConnection& connection) : connection_(connection) {}

  bool BeginDatabase(const std::string& database, std::string* error) override;
  bool TableExists(const std::string& database, const std::string& table) override;
  bool Execute(const std::string& statement, std::string* error) override;
  bool ExecuteTrigger(const std::string& statement, std::string* error) override;
  void Comment(const std::string&) override {}
  bool EndDatabase(std::string* error) override;

 private:
  ServerConnection& connection_;
};

}  // namespace qm

#endif  // QUARRIMEND_SAVE_SERVER_SINK_H_
