#!/usr/bin/env bash
# A table dropped from ibdata1, against a real server. A private MariaDB
# keeps every InnoDB table inside ibdata1 (no file per table); it fills
# d.gone and d.other, shuts down (so the pages are in ibdata1), starts
# again, drops d.gone and shuts down. Then
#   quarrimend-cli rows DATA d gone --ddl gone.sql --all --exact --format tsv
# (gone.sql: the server's SHOW CREATE TABLE from before the drop) must give
# every row d.gone had: the dictionary no longer lists it, so its leaf
# pages are found by their records, which must fit its columns (d.other's
# must not be taken for them). A table with no pages left says so.
#
# Usage: dropped_table.sh QUARRIMEND-CLI
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/../server/mariadb-lib.sh"

[ $# -eq 1 ] || { echo "usage: $(basename "$0") QUARRIMEND-CLI" >&2; exit 2; }
cli=$1
[ -x "$cli" ] || { echo "$(basename "$0"): $cli is not an executable" >&2; exit 2; }

work=$(qm_make_workdir qmdrop)
trap 'qm_server_kill; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

qm_server_start "$work" --innodb-file-per-table=0
qm_sql <<'SQL' || qm_fail "cannot make the tables"
CREATE DATABASE d;
USE d;
CREATE TABLE gone (id INT NOT NULL PRIMARY KEY, name VARCHAR(40) NOT NULL, made DATE NOT NULL,
  amount DECIMAL(10,2) NULL) ENGINE=InnoDB;
INSERT INTO gone SELECT seq, CONCAT('name ', seq), '2000-01-01' + INTERVAL seq DAY, IF(seq % 5 = 0, NULL, seq / 4)
  FROM seq_1_to_3000;
CREATE TABLE other (a INT NOT NULL PRIMARY KEY, b VARCHAR(20) NOT NULL) ENGINE=InnoDB;
INSERT INTO other SELECT seq, CONCAT('b', seq) FROM seq_1_to_500;
SQL
qm_query_to_file "$work/expected.tsv" "SELECT * FROM d.gone ORDER BY id"
qm_sql --batch --raw --skip-column-names -e "SHOW CREATE TABLE d.gone" | cut -f2 >"$work/gone.sql"
echo ";" >>"$work/gone.sql"
# A table that never had rows, for the case of nothing to find.
printf 'CREATE TABLE `never` (`x` DATETIME NOT NULL, `y` CHAR(3) NOT NULL) ENGINE=InnoDB;\n' >"$work/never.sql"
qm_server_stop
qm_server_start_on_copy "$QM_SERVER_DIR/data" "$work/second" --innodb-file-per-table=0
qm_sql -e "DROP TABLE d.gone; SET GLOBAL innodb_max_purge_lag_wait = 0" || qm_fail "cannot drop"
qm_server_stop
data=$work/second/data

failures=0
status=0
"$cli" rows "$data" d gone --ddl "$work/gone.sql" --all --exact --format tsv >"$work/got.tsv" 2>"$work/err" ||
  status=$?
echo "dropped_table: exit $status: $(cat "$work/err")"
if [ "$status" -ne 3 ] || ! grep -q "does not list the table" "$work/err"; then
  echo "FAIL: the rows of the dropped table are not said to come from pages found by their records" >&2
  failures=$((failures + 1))
fi
if ! diff <(sort "$work/expected.tsv") <(sort "$work/got.tsv") >/dev/null; then
  echo "FAIL: the rows differ from the server's: $(($(wc -l <"$work/got.tsv") - 1)) rows" >&2
  failures=$((failures + 1))
fi
status=0
"$cli" rows "$data" d never --ddl "$work/never.sql" >"$work/never.tsv" 2>"$work/err" || status=$?
if [ "$status" -ne 3 ] || ! grep -q "no leaf pages of ibdata1 hold records that fit" "$work/err"; then
  echo "FAIL: a table with no pages is not reported (exit $status: $(cat "$work/err"))" >&2
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "dropped_table: passed"
