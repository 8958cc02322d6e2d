// A connection to a MariaDB or MySQL server through MariaDB Connector/C.
#ifndef QUARRIMEND_SAVE_SERVER_CONNECTION_H_
#define QUARRIMEND_SAVE_SERVER_CONNECTION_H_

#include <memory>
#include <string>

namespace qm {

struct ServerSettings {
  std::string host;
  std::string port;  // as typed; "3306" by default
  std::string user;
  std::string password;
};

class ServerConnection {
 public:
  ServerConnection();
  ~ServerConnection();
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  // Connects (utf8mb4, a connect timeout of a few seconds). False with the
  // server's or the library's error text in *error.
  bool Connect(const ServerSettings& settings, std::string* error);
  bool IsConnected() const;
  // Runs one statement and reads every result it gives. False with the
  // server's error text in *error.
  bool Execute(const std::string& statement, std::string* error);
  // Runs a query and gives the first column of its first row; false when
  // it failed or gave no row.
  bool QueryValue(const std::string& query, std::string* value, std::string* error);
  void Close();

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

// The connection test of the "Save Database" dialog: "Connection is
// successful", or the error text followed by a line break.
std::string TestConnection(const ServerSettings& settings, bool* succeeded);

}  // namespace qm

#endif  // QUARRIMEND_SAVE_SERVER_CONNECTION_H_
