#include "save/server_connection.h"

#include <mysql.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace qm {

namespace {

// Results one statement may give; a server ends the sequence long before.
constexpr size_t kMostResults = 100000;

std::string TrimmedStatement(const std::string& statement) {
  size_t end = statement.size();
  while (end > 0 && (statement[end - 1] == ';' || statement[end - 1] == ' ' || statement[end - 1] == '\t' ||
                     statement[end - 1] == '\r' || statement[end - 1] == '\n'))
    --end;
  return statement.substr(0, end);
}

}  // namespace

bool ParsePort(const std::string& text, unsigned* port) {
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value < 1 || value > 65535) return false;
  *port = value;
  return true;
}

std::string HideUserName(const std::string& text, const std::string& user) {
  static const std::string kHidden = "<user>";
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  // Every account the server names, 'name'@'host': the quoted name before
  // the '@' goes, whether it is the full user name, a prefix the message
  // cut short, or a name holding quotes of its own.
  static const std::string kAt = "'@'";
  for (size_t at = text.find(kAt); at != std::string::npos; at = text.find(kAt, at + kAt.size())) {
    if (at < copied) continue;
    size_t start = std::string::npos;
    for (size_t k = std::min(user.size(), at); k > 0; --k) {
      if (at >= k + 1 && text.compare(at - k, k, user, 0, k) == 0 && text[at - k - 1] == '\'') {
        start = at - k;
        break;
      }
    }
    if (start == std::string::npos) {
      size_t quote = text.rfind('\'', at == 0 ? 0 : at - 1);
      if (quote == std::string::npos || quote >= at || quote + 1 < copied) continue;
      start = quote + 1;
    }
    if (start < copied) continue;
    out.append(text, copied, start - copied);
    out += kHidden;
    copied = at;
  }
  out.append(text, copied, std::string::npos);
  // The name quoted on its own ("User 'name' has exceeded ...").
  if (!user.empty()) {
    const std::string quoted = "'" + user + "'";
    const std::string hidden = "'" + kHidden + "'";
    for (size_t p = out.find(quoted); p != std::string::npos; p = out.find(quoted, p + hidden.size()))
      out.replace(p, quoted.size(), hidden);
  }
  return out;
}

struct ServerConnection::Handle {
  MYSQL* mysql = nullptr;
  bool connected = false;
  std::string user;  // hidden in every error text

  std::string Error() const {
    const char* text = mysql ? mysql_error(mysql) : nullptr;
    if (!text || !*text) return "the server gave no error text";
    return HideUserName(text, user);
  }
};

ServerConnection::ServerConnection() : handle_(std::make_unique<Handle>()) {}

ServerConnection::~ServerConnection() { Close(); }

bool ServerConnection::Connect(const ServerSettings& settings, std::string* error) {
  return Connect(settings, ServerTimeouts(), error);
}

bool ServerConnection::Connect(const ServerSettings& settings, const ServerTimeouts& timeouts, std::string* error) {
  Close();
  unsigned port = 0;
  if (!ParsePort(settings.port, &port)) {
    *error = "The port \"" + settings.port + "\" is not a number from 1 to 65535.";
    return false;
  }
  // mysql_init sets the library up on first use; two threads must not do
  // that at the same time.
  static std::once_flag libraryReady;
  std::call_once(libraryReady, [] { mysql_library_init(0, nullptr, nullptr); });
  handle_->user = settings.user;
  handle_->mysql = mysql_init(nullptr);
  if (!handle_->mysql) {
    error->clear();
    return false;
  }
  MYSQL* m = handle_->mysql;
  unsigned connectSeconds = timeouts.connectSeconds;
  unsigned statementSeconds = timeouts.statementSeconds;
  // Always TCP to the host and port given: "localhost" would otherwise mean
  // the local socket file and the port would be ignored.
  unsigned protocol = MYSQL_PROTOCOL_TCP;
  my_bool noReconnect = 0;
  unsigned noLocalFiles = 0;
  mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
  // Bounds the connection and the wait for the server's greeting.
  mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &connectSeconds);
  // Bounds each wait for a statement's answer.
  mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &statementSeconds);
  mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &statementSeconds);
  mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // The server's max_allowed_packet is the only limit on a statement's size.
  unsigned long largestPacket = 1UL << 30;
  mysql_options(m, MYSQL_OPT_MAX_ALLOWED_PACKET, &largestPacket);
  // A lost connection stays lost: a silent reconnection would run the next
  // statements without the session settings and the current database.
  mysql_options(m, MYSQL_OPT_RECONNECT, &noReconnect);
  // The server cannot ask for local files.
  mysql_options(m, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
  // No CLIENT_MULTI_STATEMENTS: the server runs one statement per call.
  if (!mysql_real_connect(m, settings.host.c_str(), settings.user.c_str(), settings.password.c_str(), nullptr,
                          port, nullptr, 0)) {
    const char* text = mysql_error(m);
    if (text && *text)
      *error = HideUserName(text, settings.user);
    else
      error->clear();
    Close();
    return false;
  }
  handle_->connected = true;
  return true;
}

bool ServerConnection::IsConnected() const { return handle_->connected; }

bool ServerConnection::Execute(const std::string& statement, std::string* error) {
  if (!handle_->connected) {
    *error = "not connected to a server";
    return false;
  }
  MYSQL* m = handle_->mysql;
  const std::string text = TrimmedStatement(statement);
  if (mysql_real_query(m, text.data(), text.size()) != 0) {
    *error = handle_->Error();
    return false;
  }
  // Every result is read, rows included, so that the next statement finds
  // the connection ready.
  for (size_t n = 0; n < kMostResults; ++n) {
    if (MYSQL_RES* result = mysql_use_result(m)) {
      while (mysql_fetch_row(result)) {
      }
      mysql_free_result(result);
    }
    if (mysql_errno(m) != 0) {
      *error = handle_->Error();
      return false;
    }
    int next = mysql_next_result(m);
    if (next < 0) return true;
    if (next > 0) {
      *error = handle_->Error();
      return false;
    }
  }
  *error = "the statement gave too many results";
  return false;
}

bool ServerConnection::QueryValue(const std::string& query, std::string* value, std::string* error) {
  std::vector<std::string> row;
  std::vector<bool> nulls;
  if (!Query(query, &row, &nulls, error)) return false;
  if (row.empty()) {
    *error = "the query gave no column";
    return false;
  }
  if (nulls[0]) {
    *error = "the query gave NULL";
    return false;
  }
  *value = std::move(row[0]);
  return true;
}

bool ServerConnection::QueryRow(const std::string& query, std::vector<std::string>* row, std::string* error) {
  std::vector<bool> nulls;
  return Query(query, row, &nulls, error);
}

bool ServerConnection::Query(const std::string& query, std::vector<std::string>* row, std::vector<bool>* nulls,
                             std::string* error) {
  row->clear();
  nulls->clear();
  if (!handle_->connected) {
    *error = "not connected to a server";
    return false;
  }
  MYSQL* m = handle_->mysql;
  const std::string text = TrimmedStatement(query);
  if (mysql_real_query(m, text.data(), text.size()) != 0) {
    *error = handle_->Error();
    return false;
  }
  bool found = false;
  if (MYSQL_RES* result = mysql_store_result(m)) {
    MYSQL_ROW values = mysql_fetch_row(result);
    unsigned long* lengths = values ? mysql_fetch_lengths(result) : nullptr;
    if (values && lengths) {
      found = true;
      for (unsigned c = 0; c < mysql_num_fields(result); ++c) {
        nulls->push_back(values[c] == nullptr);
        row->push_back(values[c] ? std::string(values[c], lengths[c]) : std::string());
      }
    }
    mysql_free_result(result);
  }
  if (mysql_errno(m) != 0) {
    *error = handle_->Error();
    return false;
  }
  // Further results of the same call are read and dropped.
  for (size_t n = 0; n < kMostResults && mysql_more_results(m); ++n) {
    if (mysql_next_result(m) > 0) {
      *error = handle_->Error();
      return false;
    }
    if (MYSQL_RES* result = mysql_use_result(m)) {
      while (mysql_fetch_row(result)) {
      }
      mysql_free_result(result);
    }
  }
  if (!found) {
    *error = "the query gave no row";
    return false;
  }
  return true;
}

void ServerConnection::Close() {
  if (handle_->mysql) mysql_close(handle_->mysql);
  handle_->mysql = nullptr;
  handle_->connected = false;
}

std::string TestConnection(const ServerSettings& settings, bool* succeeded) {
  *succeeded = false;
  ServerConnection connection;
  std::string error;
  if (connection.Connect(settings, &error)) {
    connection.Close();
    *succeeded = true;
    return "Connection is successful";
  }
  if (error.empty()) return "Connection is Failed";
  return error + "\n";
}

}  // namespace qm
