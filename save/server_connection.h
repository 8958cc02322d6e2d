// A connection to a MariaDB or MySQL server through MariaDB Connector/C.
#ifndef QUARRIMEND_SAVE_SERVER_CONNECTION_H_
#define QUARRIMEND_SAVE_SERVER_CONNECTION_H_

#include <memory>
#include <string>
#include <vector>

namespace qm {

struct ServerSettings {
  std::string host;
  std::string port;  // as typed; "3306" by default
  std::string user;
  std::string password;
};

// How long a connection waits, in seconds: for the connection and the
// server's greeting, and for each answer to a statement (a big insert or a
// busy server may take a while; a server that stopped answering must not
// hold the export for ever).
struct ServerTimeouts {
  unsigned connectSeconds = 5;
  unsigned statementSeconds = 600;
};

// A port typed as text: digits only, 1 to 65535.
bool ParsePort(const std::string& text, unsigned* port);

// A server's or the client library's error text with the user name taken
// out, so that the text can be shown and logged: every account the text
// names, 'name'@'host', becomes '<user>'@'host', and 'user' quoted on its
// own becomes '<user>'. Neither the server nor the library ever repeats the
// password.
std::string HideUserName(const std::string& text, const std::string& user);

class ServerConnection {
 public:
  ServerConnection();
  ~ServerConnection();
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  // Connects over TCP (utf8mb4, one statement per call, the timeouts of
  // ServerTimeouts). False with the server's or the library's error text in
  // *error (user name hidden), or an empty *error when the library gave none.
  bool Connect(const ServerSettings& settings, std::string* error);
  bool Connect(const ServerSettings& settings, const ServerTimeouts& timeouts, std::string* error);
  bool IsConnected() const;
  // Runs one statement (a terminating semicolon is dropped) and reads every
  // result it gives. False with the server's error text in *error.
  bool Execute(const std::string& statement, std::string* error);
  // Runs a query and gives the first column of its first row; false when
  // it failed, gave no row or gave NULL.
  bool QueryValue(const std::string& query, std::string* value, std::string* error);
  // Runs a query and gives its first row (a NULL as the empty text); false
  // when it failed or gave no row.
  bool QueryRow(const std::string& query, std::vector<std::string>* row, std::string* error);
  void Close();

 private:
  // QueryValue and QueryRow: the first row, and which of its values are NULL.
  bool Query(const std::string& query, std::vector<std::string>* row, std::vector<bool>* nulls,
             std::string* error);

  struct Handle;
  std::unique_ptr<Handle> handle_;
};

// The connection test of the "Save Database" dialog: "Connection is
// successful", or the error text followed by a line break, or "Connection is
// Failed" when the client library failed without a text.
std::string TestConnection(const ServerSettings& settings, bool* succeeded);

}  // namespace qm

#endif  // QUARRIMEND_SAVE_SERVER_CONNECTION_H_
