#include "save/context_statements.h"

#include <cstdio>
#include <utility>

#include "engine/text.h"
#include "values/character.h"
#include "save/sql_mode.h"
#include "save/sql_text.h"

namespace qm {

namespace {

// The session variables an object's statements change, and the user
// variables that keep the export's values meanwhile.
struct ContextVariable {
  const char* variable;
  const char* keep;
};
constexpr ContextVariable kClient = {"CHARACTER_SET_CLIENT", "@QM_CONTEXT_CHARACTER_SET_CLIENT"};
constexpr ContextVariable kConnection = {"COLLATION_CONNECTION", "@QM_CONTEXT_COLLATION_CONNECTION"};
constexpr ContextVariable kSqlMode = {"SQL_MODE", "@QM_CONTEXT_SQL_MODE"};

// Character sets whose bytes for a name are its UTF-8 bytes.
bool TakesUtf8(std::string_view charset) {
  return charset == "utf8" || charset == "utf8mb3" || charset == "utf8mb4" || charset == "binary";
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

size_t BackQuotes(std::string_view text) {
  size_t n = 0;
  for (char c : text) n += c == '`';
  return n;
}

// name (UTF-8) in the bytes of charset; false when it cannot be written so.
bool NameInCharset(const std::string& name, std::string_view charset, std::string* out) {
  if (IsAscii(name) || TakesUtf8(charset)) {
    *out = name;
    return true;
  }
  const char* encoding = IconvCharsetName(std::string(charset));
  // A back quote byte that is part of a two-byte character (Shift-JIS,
  // Big5, GBK) would be doubled as the name is quoted: no such name.
  return encoding && Utf8ToEncoding(name, encoding, out) && BackQuotes(*out) == BackQuotes(name);
}

// "SET A=x, B=y" of the pairs; empty for none.
std::string SetStatement(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string statement;
  for (const auto& p : pairs) statement += (statement.empty() ? "SET " : ", ") + p.first + "=" + p.second;
  return statement;
}

// The statements around create for the character set and collation given
// (empty or the export's own: no change) and, when mode is given, the SQL
// mode. With another client character set, out->charset names it, and the
// connection's collation is kept and set back whether it changes or not: a
// script's client switches the character set with SET NAMES, which sets
// the collation too.
void AddContext(const std::string& client, const std::string& connection, const SqlModeNames* mode,
                ObjectStatements* out) {
  std::vector<ContextVariable> changed;
  std::vector<std::pair<std::string, std::string>> names;
  const bool otherClient = !client.empty() && client != kExportCharset;
  const bool otherConnection = !connection.empty() && connection != kExportCollation;
  if (otherClient) {
    changed.push_back(kClient);
    names.emplace_back(kClient.variable, client);
    out->charset = client;
  }
  if (otherClient || otherConnection) changed.push_back(kConnection);
  if (otherConnection) names.emplace_back(kConnection.variable, connection);
  // The SQL mode is set after the character set and back before it.
  if (mode) changed.insert(changed.begin(), kSqlMode);
  std::vector<std::pair<std::string, std::string>> keep, restore;
  for (const ContextVariable& v : changed) {
    keep.emplace_back(v.keep, std::string("@@") + v.variable);
    restore.emplace_back(v.variable, v.keep);
  }
  out->keep = SetStatement(keep);
  if (!names.empty()) out->set.push_back(SetStatement(names));
  if (mode) out->set.push_back(SetSqlModeStatement(*mode));
  out->restore = SetStatement(restore);
}

std::string Hex(uint64_t value) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(value));
  return buf;
}

}  // namespace

ObjectStatements StatementsOfTrigger(const StoredTrigger& trigger) {
  ObjectStatements out;
  const CreationContext& context = trigger.context;
  // Without its client's character set the statement is read as the
  // export's session reads text: UTF-8.
  out.create = context.clientCharset.empty() ? Utf8OrCp1252(trigger.statement) : trigger.statement;
  SqlModeNames mode;
  if (context.hasSqlMode) {
    mode = NamesOfSqlMode(context.sqlMode);
    if (mode.unknownBits)
      out.note = "The SQL mode of the next trigger has bits no server names (" + Hex(mode.unknownBits) +
                 "); they are left out.";
    if (mode.oldOracleLeftOut)
      out.note += std::string(out.note.empty() ? "" : " ") +
                  "The next trigger's SQL mode has ORACLE as MySQL 5 and MariaDB before 10.3 set it, a "
                  "combination of the modes given; the name is left out (a newer server would read the "
                  "body as PL/SQL).";
  }
  AddContext(context.clientCharset, context.connectionCollation, context.hasSqlMode ? &mode : nullptr, &out);
  return out;
}

ObjectStatements StatementsOfView(const StoredView& view) {
  ObjectStatements out;
  const CreationContext& context = view.context;
  std::string name;
  if (context.clientCharset.empty()) {
    out.create = CreateViewStatement(view, view.name, Utf8OrCp1252(view.query));
    AddContext("", context.connectionCollation, nullptr, &out);
  } else if (NameInCharset(view.name, context.clientCharset, &name)) {
    out.create = CreateViewStatement(view, name, view.query);
    AddContext(context.clientCharset, context.connectionCollation, nullptr, &out);
  } else {
    const std::string& query = view.queryUtf8.empty() ? Utf8OrCp1252(view.query) : view.queryUtf8;
    out.create = CreateViewStatement(view, view.name, query);
    out.note = "The next view's name cannot be written in its client's character set " + context.clientCharset +
               ": it is created from its UTF-8 text.";
    AddContext("", context.connectionCollation, nullptr, &out);
  }
  return out;
}

std::string CreateDatabaseStatement(std::string_view database, const DatabaseOptions& options) {
  std::string statement = "CREATE DATABASE IF NOT EXISTS " + QuoteIdentifier(database);
  const std::string& charset = options.charset;
  const std::string& collation = options.collation;
  const bool agree = !charset.empty() && collation.size() > charset.size() && collation.compare(0, charset.size(), charset) == 0 &&
                     collation[charset.size()] == '_';
  // Names read from the file are checked (IsCharsetName): nothing to quote.
  if (!charset.empty() && (collation.empty() || agree)) statement += " CHARACTER SET " + charset;
  if (!collation.empty()) statement += " COLLATE " + collation;
  return statement;
}

}  // namespace qm
