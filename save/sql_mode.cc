#include "save/sql_mode.h"

#include <iterator>

namespace qm {

namespace {

enum class Written : uint8_t {
  kEveryServer,  // both servers know the name and mean the same
  kMariaDbOnly,  // in the MariaDB-only comment
  kRequired,     // MariaDB's own, and the body's meaning depends on it
  kOracle,       // kRequired with SIMULTANEOUS_ASSIGNMENT, else left out
};

struct SqlModeBit {
  const char* name;
  Written written;
};

// Bit k of a stored mode is kSqlModeBits[k]: MariaDB sql/sql_class.h
// MODE_REAL_AS_FLOAT (1ULL << 0) ... MODE_TIME_ROUND_FRACTIONAL (1ULL << 34).
constexpr SqlModeBit kSqlModeBits[] = {
    {"REAL_AS_FLOAT", Written::kEveryServer},
    {"PIPES_AS_CONCAT", Written::kEveryServer},
    {"ANSI_QUOTES", Written::kEveryServer},
    {"IGNORE_SPACE", Written::kEveryServer},
    {"IGNORE_BAD_TABLE_OPTIONS", Written::kMariaDbOnly},  // MySQL: NOT_USED
    {"ONLY_FULL_GROUP_BY", Written::kEveryServer},
    {"NO_UNSIGNED_SUBTRACTION", Written::kEveryServer},
    {"NO_DIR_IN_CREATE", Written::kEveryServer},
    {"POSTGRESQL", Written::kMariaDbOnly},  // bits 8 to 17: gone from MySQL 8
    {"ORACLE", Written::kOracle},
    {"MSSQL", Written::kMariaDbOnly},
    {"DB2", Written::kMariaDbOnly},
    {"MAXDB", Written::kMariaDbOnly},
    {"NO_KEY_OPTIONS", Written::kMariaDbOnly},
    {"NO_TABLE_OPTIONS", Written::kMariaDbOnly},
    {"NO_FIELD_OPTIONS", Written::kMariaDbOnly},
    {"MYSQL323", Written::kMariaDbOnly},
    {"MYSQL40", Written::kMariaDbOnly},
    {"ANSI", Written::kMariaDbOnly},  // MySQL 8 adds ONLY_FULL_GROUP_BY to it
    {"NO_AUTO_VALUE_ON_ZERO", Written::kEveryServer},
    {"NO_BACKSLASH_ESCAPES", Written::kEveryServer},
    {"STRICT_TRANS_TABLES", Written::kEveryServer},
    {"STRICT_ALL_TABLES", Written::kEveryServer},
    {"NO_ZERO_IN_DATE", Written::kEveryServer},
    {"NO_ZERO_DATE", Written::kEveryServer},
    {"ALLOW_INVALID_DATES", Written::kEveryServer},
    {"ERROR_FOR_DIVISION_BY_ZERO", Written::kEveryServer},
    {"TRADITIONAL", Written::kMariaDbOnly},
    {"NO_AUTO_CREATE_USER", Written::kMariaDbOnly},  // MySQL 8: NOT_USED_29
    {"HIGH_NOT_PRECEDENCE", Written::kEveryServer},
    {"NO_ENGINE_SUBSTITUTION", Written::kEveryServer},
    {"PAD_CHAR_TO_FULL_LENGTH", Written::kEveryServer},
    {"EMPTY_STRING_IS_NULL", Written::kRequired},  // bits 32 to 34: MariaDB 10.3 on
    {"SIMULTANEOUS_ASSIGNMENT", Written::kRequired},
    {"TIME_ROUND_FRACTIONAL", Written::kMariaDbOnly},
};
constexpr size_t kKnownBits = std::size(kSqlModeBits);
static_assert(kKnownBits == 35, "MariaDB names 35 sql_mode bits");

constexpr uint64_t kSimultaneousAssignment = uint64_t{1} << 33;

void Append(std::string* list, const char* name) {
  if (!list->empty()) *list += ',';
  *list += name;
}

}  // namespace

SqlModeNames NamesOfSqlMode(uint64_t mode) {
  SqlModeNames names;
  names.unknownBits = mode & ~((uint64_t{1} << kKnownBits) - 1);
  for (size_t bit = 0; bit < kKnownBits; ++bit) {
    if (!(mode & (uint64_t{1} << bit))) continue;
    const SqlModeBit& b = kSqlModeBits[bit];
    switch (b.written) {
      case Written::kEveryServer:
      case Written::kRequired:
        Append(&names.everyServer, b.name);
        break;
      case Written::kMariaDbOnly:
        Append(&names.mariaDbOnly, b.name);
        break;
      case Written::kOracle:
        // MariaDB 10.3 and later set SIMULTANEOUS_ASSIGNMENT with ORACLE
        // (sql/sys_vars.cc expand_sql_mode); without it the bit is the old
        // combination mode.
        if (mode & kSimultaneousAssignment) {
          Append(&names.everyServer, b.name);
        } else {
          names.oldOracleLeftOut = true;
        }
        break;
    }
  }
  return names;
}

std::string MariaDbSqlModeText(uint64_t mode) {
  std::string text;
  for (size_t bit = 0; bit < kKnownBits; ++bit)
    if (mode & (uint64_t{1} << bit)) Append(&text, kSqlModeBits[bit].name);
  return text;
}

std::string SetSqlModeStatement(const SqlModeNames& names) {
  // The names are the table's own: nothing in them needs escaping.
  if (names.mariaDbOnly.empty()) return "SET SQL_MODE='" + names.everyServer + "'";
  const std::string comma = names.everyServer.empty() ? "" : ",";
  return "SET SQL_MODE=CONCAT('" + names.everyServer + "' /*M!, '" + comma + names.mariaDbOnly + "'*/)";
}

}  // namespace qm
