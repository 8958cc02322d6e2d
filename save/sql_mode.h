// A stored SQL mode (the number a trigger file's sql_modes= line holds: the
// server's sql_mode bits) as the SET statement that gives a session that
// mode again.
//
// Bit k is the k-th name of MariaDB's list (sql/sql_class.h MODE_*,
// sql/sys_vars.cc sql_mode_names); MySQL 5.x numbers bits 0 to 31 the same
// way (its bit 4 is unused), so one list reads the files of both. Each name
// is written in one of three ways:
//   - for every server: MariaDB and MySQL 8 both know it and mean the same;
//   - inside a MariaDB-only comment (/*M! ... */), which MariaDB runs and
//     MySQL skips: names whose effect a trigger body does not depend on,
//     most of which MySQL 8 no longer knows. These are the combination
//     modes (ANSI, TRADITIONAL, POSTGRESQL ...), whose parts the stored
//     mode holds too (a server sets them together; MySQL 8's ANSI would add
//     ONLY_FULL_GROUP_BY besides), the modes of other statements
//     (NO_AUTO_CREATE_USER: GRANT; IGNORE_BAD_TABLE_OPTIONS and the
//     NO_*_OPTIONS: CREATE and SHOW CREATE TABLE), and TIME_ROUND_FRACTIONAL,
//     which is what MySQL does anyway. A MariaDB server gets the mode exactly,
//     a MySQL server every part it can use;
//   - for every server although only MariaDB knows them: modes that change
//     what a body means (EMPTY_STRING_IS_NULL, SIMULTANEOUS_ASSIGNMENT, and
//     ORACLE from MariaDB 10.3 on, which parses PL/SQL): a server without
//     them refuses the statement instead of running the body otherwise.
// ORACLE as MySQL 5 and MariaDB before 10.3 stored it (a combination mode,
// told apart by SIMULTANEOUS_ASSIGNMENT, which 10.3 sets with it) is left
// out: its parts are in the stored mode, and a newer MariaDB would read the
// body as PL/SQL.
#ifndef QUARRIMEND_SAVE_SQL_MODE_H_
#define QUARRIMEND_SAVE_SQL_MODE_H_

#include <cstdint>
#include <string>

namespace qm {

// The names of a stored mode, comma-separated, in bit order.
struct SqlModeNames {
  std::string everyServer;  // written for every server
  std::string mariaDbOnly;  // written for MariaDB only
  // Bits that no server names (left out), and ORACLE as the combination
  // mode of MySQL 5.x and MariaDB before 10.3 (left out: its parts are in
  // the mask, and a newer MariaDB would parse the body as PL/SQL).
  uint64_t unknownBits = 0;
  bool oldOracleLeftOut = false;
};

SqlModeNames NamesOfSqlMode(uint64_t mode);

// Every name of the bits set, in bit order, as MariaDB's SELECT @@sql_mode
// shows a mode: "" for 0; unknown bits are left out.
std::string MariaDbSqlModeText(uint64_t mode);

// "SET SQL_MODE='...'", or with MariaDB-only names
// "SET SQL_MODE=CONCAT('...' /*M!, ',...'*/)".
std::string SetSqlModeStatement(const SqlModeNames& names);

}  // namespace qm

#endif  // QUARRIMEND_SAVE_SQL_MODE_H_
