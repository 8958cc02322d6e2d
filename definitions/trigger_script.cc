#include "definitions/trigger_script.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "definitions/definition_text.h"
#include "engine/byte_view.h"
#include "engine/file.h"
#include "engine/text.h"

namespace qm {

namespace {

// A trigger file holds the text of a table's triggers; anything longer than
// this is not one.
constexpr size_t kMaxTriggerFileSize = 64u << 20;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsWordChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '$' || static_cast<unsigned char>(c) >= 0x80;
}
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

size_t SkipSpace(std::string_view s, size_t i) {
  // Moves forward only: bounded by the text's size.
  while (i < s.size() && IsSpace(s[i])) ++i;
  return i;
}

// True when s holds the keyword word (any case) at i as a whole word.
bool KeywordAt(std::string_view s, size_t i, std::string_view word) {
  if (i + word.size() > s.size()) return false;
  for (size_t k = 0; k < word.size(); ++k)
    if (Upper(s[i + k]) != word[k]) return false;
  if (i > 0 && IsWordChar(s[i - 1])) return false;
  return i + word.size() == s.size() || !IsWordChar(s[i + word.size()]);
}

// Skips one part of a user name: a quoted name (` " or ', the quote doubled
// inside) or a bare word. Returns the position after it.
size_t SkipNamePart(std::string_view s, size_t i) {
  if (i < s.size() && (s[i] == '`' || s[i] == '"' || s[i] == '\'')) {
    char quote = s[i++];
    // Each pass consumes at least one character: bounded by the text's size.
    while (i < s.size()) {
      if (s[i] != quote) {
        ++i;
      } else if (i + 1 < s.size() && s[i + 1] == quote) {
        i += 2;
      } else {
        return i + 1;
      }
    }
    return i;
  }
  // Moves forward only: bounded by the text's size.
  while (i < s.size() && !IsSpace(s[i]) && s[i] != '@') ++i;
  return i;
}

// Where the TRIGGER keyword of a stored definition starts: after
// "CREATE DEFINER=user@host" when the text has that shape, else at the first
// TRIGGER keyword in the text. npos when there is none.
size_t FindTriggerKeyword(std::string_view s) {
  size_t i = SkipSpace(s, 0);
  if (KeywordAt(s, i, "CREATE")) {
    i = SkipSpace(s, i + 6);
    if (KeywordAt(s, i, "DEFINER")) {
      i = SkipSpace(s, i + 7);
      if (i < s.size() && s[i] == '=') {
        i = SkipNamePart(s, SkipSpace(s, i + 1));
        if (i < s.size() && s[i] == '@') i = SkipNamePart(s, i + 1);
        i = SkipSpace(s, i);
      }
    }
    if (KeywordAt(s, i, "TRIGGER")) return i;
  }
  // Each pass looks at one position: bounded by the text's size.
  for (size_t k = 0; k < s.size(); ++k)
    if (KeywordAt(s, k, "TRIGGER")) return k;
  return std::string_view::npos;
}


// The numbers of a sql_modes= line, one per trigger, separated by spaces;
// an item that is no number reads as absent. Appended to *modes.
void ReadSqlModes(ByteView value, std::vector<std::pair<bool, uint64_t>>* modes) {
  size_t i = 0;
  // Each pass consumes one item and the spaces after it: bounded by the
  // value's size.
  while (i < value.size()) {
    size_t end = i;
    while (end < value.size() && value.u8(end) != ' ') ++end;
    uint64_t mode = 0;
    bool number = end > i;
    for (size_t k = i; k < end && number; ++k) {
      uint8_t c = value.u8(k);
      // Twenty digits may already overflow: checked before each step.
      if (c < '0' || c > '9' || mode > (UINT64_MAX - (c - '0')) / 10) {
        number = false;
      } else {
        mode = mode * 10 + (c - '0');
      }
    }
    modes->emplace_back(number, number ? mode : 0);
    i = end;
    while (i < value.size() && value.u8(i) == ' ') ++i;
  }
}

// The items of the list value of the first line starting with key.
std::vector<std::string> ListOf(ByteView file, std::string_view key) {
  bool found = false;
  ByteView value = FirstLineValue(file, key, &found);
  std::vector<std::string> items;
  // A damaged list still gives the items read before the damage.
  if (found) ReadQuotedList(value, &items);
  return items;
}

void AppendScriptBlock(const std::string& statement, std::string* script) {
  std::string delimiter = DelimiterFor(statement);
  *script += "DELIMITER " + delimiter + "\n";
  *script += statement + "\n";
  *script += delimiter + "\n";
  *script += "DELIMITER ;\n";
}

void SendToSink(const std::string& statement, TriggerStatementSink* sink) {
  if (sink->Execute(statement)) {
    sink->Report("Trigger Created Successfully.");
  } else {
    sink->Report("Error executing Trigger.");
  }
}

}  // namespace

std::string DelimiterFor(const std::string& statement) {
  size_t longest = 0, run = 0;
  for (char c : statement) {
    run = c == '$' ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  return std::string(longest < 2 ? 2 : longest + 1, '$');
}

std::string TriggerStatementWithoutDefiner(std::string_view stored) {
  size_t start = FindTriggerKeyword(stored);
  if (start == std::string_view::npos) return std::string();
  size_t end = stored.size();
  // Moves back only, never past start.
  while (end > start && IsSpace(stored[end - 1])) --end;
  std::string statement = "CREATE ";
  statement += stored.substr(start, end - start);
  return statement;
}

std::string BuildTriggerScriptFromText(std::string_view bytes, TriggerStatementSink* sink) {
  ByteView file(bytes);
  bool found = false;
  ByteView list = FirstLineValue(file, "triggers=", &found);
  if (!found || list.empty()) return std::string();
  std::vector<std::string> definitions;
  // A damaged list still gives the definitions read before the damage.
  ReadQuotedList(list, &definitions);
  std::string script;
  for (const std::string& definition : definitions) {
    std::string statement = TriggerStatementWithoutDefiner(Utf8OrCp1252(definition));
    if (statement.empty()) continue;
    if (sink) {
      SendToSink(statement, sink);
    } else {
      AppendScriptBlock(statement, &script);
    }
  }
  return script;
}

std::vector<std::string> TriggerStatementsFromText(std::string_view bytes) {
  ByteView file(bytes);
  bool found = false;
  ByteView list = FirstLineValue(file, "triggers=", &found);
  std::vector<std::string> statements;
  if (!found || list.empty()) return statements;
  std::vector<std::string> definitions;
  // A damaged list still gives the definitions read before the damage.
  ReadQuotedList(list, &definitions);
  for (const std::string& definition : definitions) {
    std::string statement = TriggerStatementWithoutDefiner(Utf8OrCp1252(definition));
    if (!statement.empty()) statements.push_back(std::move(statement));
  }
  return statements;
}

std::vector<StoredTrigger> StoredTriggersFromText(std::string_view bytes) {
  ByteView file(bytes);
  std::vector<StoredTrigger> triggers;
  const std::vector<std::string> definitions = ListOf(file, "triggers=");
  if (definitions.empty()) return triggers;
  bool found = false;
  std::vector<std::pair<bool, uint64_t>> modes;
  ByteView modeLine = FirstLineValue(file, "sql_modes=", &found);
  if (found) ReadSqlModes(modeLine, &modes);
  const std::vector<std::string> clients = ListOf(file, "client_cs_names=");
  const std::vector<std::string> connections = ListOf(file, "connection_cl_names=");
  const std::vector<std::string> databases = ListOf(file, "db_cl_names=");
  // The lists are parallel: item k of each belongs to trigger k, also when
  // trigger k itself is left out below.
  for (size_t k = 0; k < definitions.size(); ++k) {
    StoredTrigger trigger;
    trigger.statement = TriggerStatementWithoutDefiner(definitions[k]);
    if (trigger.statement.empty()) continue;
    CreationContext& context = trigger.context;
    if (k < modes.size()) {
      context.hasSqlMode = modes[k].first;
      context.sqlMode = modes[k].second;
    }
    if (k < clients.size()) context.clientCharset = CharsetNameOrEmpty(clients[k]);
    if (k < connections.size()) context.connectionCollation = CharsetNameOrEmpty(connections[k]);
    if (k < databases.size()) context.databaseCollation = CharsetNameOrEmpty(databases[k]);
    triggers.push_back(std::move(trigger));
  }
  return triggers;
}

std::vector<StoredTrigger> StoredTriggers(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFilePrefix(path, kMaxTriggerFileSize, &bytes)) return {};
  return StoredTriggersFromText(ByteView(bytes).chars());
}

std::vector<std::string> TriggerStatements(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadFilePrefix(path, kMaxTriggerFileSize, &bytes)) return {};
  return TriggerStatementsFromText(ByteView(bytes).chars());
}

std::string BuildTriggerScript(const std::string& path, TriggerStatementSink* sink) {
  std::vector<uint8_t> bytes;
  if (!ReadFilePrefix(path, kMaxTriggerFileSize, &bytes)) return std::string();
  return BuildTriggerScriptFromText(ByteView(bytes).chars(), sink);
}

}  // namespace qm
