#!/usr/bin/env bash
# Deleted rows against a real server. A private MariaDB fills tables of
# mixed column types with 1000 rows each and deletes 300 of them (a key
# range and scattered ids); then
#   quarrimend-cli rows DATA d TABLE --deleted --all --exact --format tsv
# must give back the deleted rows: every row it lists is one of them, and
# every value it does not flag as unknown equals the server's SELECT from
# before the DELETE. At least 95 % of the deleted rows must come back. No
# live row and no row that never existed may be listed.
#   MyISAM, fixed-length and variable-length records: deleted on a normal
#     server. A deleted variable-length record keeps no flag bytes, NULL
#     flags or first fields, and its surviving bytes often read more than
#     one way: the readings whose values look like the live rows' decide,
#     columns they disagree on are unknown, and a record they agree on no
#     column of is reported (exit status 3), never guessed. In a table of
#     longer rows (dyntext), some split over several blocks by updates,
#     only the block that holds a record's end can be read; the blocks
#     before it are reported.
#   InnoDB before purge: deleted on a server started with
#     innodb_force_recovery=2, which does not purge.
#   InnoDB after purge: deleted on a normal server that is then made to
#     purge; the purged records are gone, and nothing may be invented.
#   InnoDB, records past the heap top: a one-page table whose rows are all
#     deleted, its page then emptied as servers that do not clear the page
#     leave it (empty_page.py: MariaDB clears it): every row must come back
#     from the bytes past the heap top, exactly.
# Then
#   quarrimend-cli export DATA --script FOLDER --deleted d
# must save each table's deleted rows into a table of their own: the script,
# loaded into a fresh server, gives TABLE_deleted (no keys, every column
# nullable) holding exactly the rows rows --deleted listed, the unknown
# values NULL; the live tables are as the server had them; a table with no
# deleted rows read gets no TABLE_deleted.
# Prints the share found per table.
#
# Usage: deleted_rows.sh QUARRIMEND-CLI
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/../server/mariadb-lib.sh"

[ $# -eq 1 ] || { echo "usage: $(basename "$0") QUARRIMEND-CLI" >&2; exit 2; }
cli=$1
[ -x "$cli" ] || { echo "$(basename "$0"): $cli is not an executable" >&2; exit 2; }

work=$(qm_make_workdir qmdel)
trap 'qm_server_kill; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Every table has the same columns; tag, last, is unique and never lies in
# the bytes a deletion writes over.
columns="id INT NOT NULL PRIMARY KEY, code CHAR(8) NOT NULL, qty SMALLINT NULL,
  price DECIMAL(10,2) NOT NULL, made DATETIME NOT NULL, ratio DOUBLE NULL, day DATE NULL"
fill="SELECT seq, CONCAT('c', seq), IF(seq % 7 = 0, NULL, seq % 1000), seq * 1.25,
  '2020-01-01' + INTERVAL seq MINUTE, IF(seq % 11 = 0, NULL, seq / 8), '2001-02-03' + INTERVAL seq DAY"
doomed="id BETWEEN 200 AND 399 OR id % 10 = 3"
tables="fixed dynamic dyntext inn inn_purged"

qm_server_start "$work"
qm_sql <<SQL || qm_fail "cannot make the tables"
CREATE DATABASE d;
USE d;
CREATE TABLE fixed ($columns, note CHAR(20) NULL, tag CHAR(12) NOT NULL) ENGINE=MyISAM;
CREATE TABLE dynamic ($columns, note VARCHAR(60) NULL, tag VARCHAR(12) NOT NULL) ENGINE=MyISAM;
CREATE TABLE inn ($columns, note VARCHAR(200) NULL, tag VARCHAR(12) NOT NULL) ENGINE=InnoDB;
CREATE TABLE inn_purged ($columns, note VARCHAR(200) NULL, tag VARCHAR(12) NOT NULL) ENGINE=InnoDB;
INSERT INTO fixed $fill, IF(seq % 5 = 0, NULL, CONCAT('note ', seq)), CONCAT('row-', seq) FROM seq_1_to_1000;
INSERT INTO dynamic SELECT * FROM fixed;
INSERT INTO inn SELECT id, code, qty, price, made, ratio, day, IF(note IS NULL, NULL, REPEAT(note, 5)), tag FROM fixed;
INSERT INTO inn_purged SELECT * FROM inn;
CREATE TABLE inn_emptied ($columns, note VARCHAR(200) NULL, tag VARCHAR(12) NOT NULL) ENGINE=InnoDB;
INSERT INTO inn_emptied SELECT * FROM fixed WHERE id <= 70;
-- Longer rows, some split over several blocks by the updates that lengthen
-- them; some shortened in place.
CREATE TABLE dyntext (id INT NOT NULL PRIMARY KEY, title VARCHAR(100) NOT NULL, body TEXT NULL,
  data BLOB NULL, tag VARCHAR(12) NOT NULL) ENGINE=MyISAM;
INSERT INTO dyntext SELECT seq, CONCAT('title ', seq, REPEAT('x', seq % 37)),
  IF(seq % 6 = 0, NULL, REPEAT(CONCAT('body ', seq, ' '), 1 + seq % 9)),
  IF(seq % 4 = 0, NULL, UNHEX(REPEAT(LPAD(HEX(seq), 4, '0'), 1 + seq % 5))), CONCAT('row-', seq)
  FROM seq_1_to_1000;
UPDATE dyntext SET body = REPEAT(CONCAT('longer body ', id, ' '), 20) WHERE id % 9 = 4;
UPDATE dyntext SET title = 'short' WHERE id % 13 = 5;
SQL
# The columns as rows --exact prints them: BLOBs in hexadecimal.
columns_of() {
  case $1 in
    dyntext) echo "id, title, body, IF(data IS NULL, NULL, CONCAT('0x', HEX(data))) AS data, tag" ;;
    *) echo "*" ;;
  esac
}
for t in $tables; do
  qm_query_to_file "$work/$t.deleted.tsv" "SELECT $(columns_of "$t") FROM d.$t WHERE $doomed ORDER BY id"
  qm_query_to_file "$work/$t.live.tsv" "SELECT $(columns_of "$t") FROM d.$t WHERE NOT ($doomed) ORDER BY id"
done
# MyISAM, and InnoDB with purge: deleted on this server; the purge is
# waited for.
qm_sql -e "DELETE FROM d.fixed WHERE $doomed; DELETE FROM d.dynamic WHERE $doomed; DELETE FROM d.dyntext WHERE $doomed;
  DELETE FROM d.inn_purged WHERE $doomed; SET GLOBAL innodb_max_purge_lag_wait = 0" ||
  qm_fail "cannot delete"
qm_server_stop
# InnoDB before purge: a server that does not purge deletes the rows.
qm_server_start_on_copy "$QM_SERVER_DIR/data" "$work/nopurge" --innodb-force-recovery=2
qm_query_to_file "$work/inn_emptied.deleted.tsv" "SELECT * FROM d.inn_emptied ORDER BY id"
qm_sql -e "DELETE FROM d.inn WHERE $doomed; DELETE FROM d.inn_emptied" || qm_fail "cannot delete without purge"
qm_server_stop
data="$work/nopurge/data"

# Without the last column (unknown_columns), sorted; the mariadb client's
# batch form writes NULL as rows --exact --format tsv does.
without_last() { awk -F '\t' -v OFS='\t' '{ NF--; print }' "$1" | LC_ALL=C sort; }
# The one-page table: its root (page 3) emptied; the rows come back from
# past the heap top, each exactly (no column unknown), none twice.
python3 "$here/empty_page.py" "$data/d/inn_emptied.ibd" 3 || qm_fail "cannot empty the page"
status=0
"$cli" rows "$data" d inn_emptied --deleted --all --exact --format tsv >"$work/inn_emptied.found.tsv" \
  2>"$work/inn_emptied.err" || status=$?
if [ "$status" -ne 0 ]; then
  fail "inn_emptied: rows --deleted failed: $(cat "$work/inn_emptied.err")"
elif ! diff <(LC_ALL=C sort "$work/inn_emptied.deleted.tsv") \
          <(without_last "$work/inn_emptied.found.tsv") \
          >"$work/inn_emptied.diff"; then
  fail "inn_emptied: the rows past the heap top differ: $(head -c 1000 "$work/inn_emptied.diff")"
else
  echo "inn_emptied: $(($(wc -l <"$work/inn_emptied.found.tsv") - 1)) rows found past the heap top"
fi
[ "$("$cli" rows "$data" d inn_emptied --all --format tsv | wc -l)" -eq 1 ] ||
  fail "inn_emptied: the emptied page still lists rows"

for t in $tables; do
  found="$work/$t.found.tsv"
  status=0
  "$cli" rows "$data" d "$t" --deleted --all --exact --format tsv >"$found" 2>"$work/$t.err" || status=$?
  [ -s "$work/$t.err" ] && echo "$t: $(cat "$work/$t.err")"
  # A deleted record of variable length whose bytes read more than one way
  # is reported, not listed (exit status 3).
  if [ "$status" -ne 0 ] && ! { [ "${t#dyn}" != "$t" ] && [ "$status" -eq 3 ] &&
       grep -Eq "damaged records? skipped" "$work/$t.err"; }; then
    fail "$t: rows --deleted failed: $(cat "$work/$t.err")"
    continue
  fi
  # Matches each listed row to a deleted row by its tag; counts the rows
  # found and reports listed rows that were not deleted and values that
  # differ from the deleted row's (the columns named unknown aside).
  result=$(awk -F '\t' -v table="$t" '
    function problem(text) { if (bad++ < 10) print table ": " text > "/dev/stderr" }
    FILENAME == ARGV[1] { if (FNR > 1) { deleted[$NF] = $0; total++ }; next }
    FILENAME == ARGV[2] { if (FNR > 1) live[$NF] = 1; next }
    FNR == 1 { for (c = 1; c <= NF; c++) header[c] = $c; next }
    {
      tag = $(NF - 1)
      if (tag in live) { problem("a live row listed as deleted: " tag); next }
      if (!(tag in deleted)) { problem("a row that was never deleted: " $0); next }
      if (tag in seen) { problem("listed twice: " tag); next }
      seen[tag] = 1
      split(deleted[tag], want, "\t")
      delete unknown
      n = split($NF, names, ",")
      for (i = 1; i <= n; i++) unknown[names[i]] = 1
      for (c = 1; c < NF - 1; c++) {
        if (header[c] in unknown) { lost++; continue }
        if ($c != want[c]) problem(tag ": column " header[c] " is " $c ", was " want[c])
      }
      found++
    }
    END { printf "%d %d %d %d\n", found + 0, total + 0, bad + 0, lost + 0 }
  ' "$work/$t.deleted.tsv" "$work/$t.live.tsv" "$found")
  read -r got total bad lost <<<"$result"
  echo "$t: $got of $total deleted rows found ($lost values flagged unknown), $bad wrong"
  [ "$bad" -eq 0 ] || fail "$t: $bad wrong rows or values"
  case $t in
    inn_purged) least=0 ;;  # the purge leaves what it leaves; nothing may be invented
    *) least=95 ;;
  esac
  [ $((got * 100)) -ge $((total * least)) ] || fail "$t: only $got of $total deleted rows found"
  # The live rows are as they were.
  "$cli" rows "$data" d "$t" --all --exact --format tsv >"$work/$t.rows.tsv" ||
    fail "$t: its live rows cannot be read"
  diff -q <(sort "$work/$t.live.tsv") <(sort "$work/$t.rows.tsv") >/dev/null ||
    fail "$t: the live rows differ from the server's"
done

# Export with --deleted, the script loaded into a fresh server.
scripts="$work/scripts"
status=0
"$cli" export "$data" --script "$scripts" --deleted d 2>"$work/export.err" || status=$?
# Status 3 only for the variable-length tables' deleted records that were
# reported.
[ "$status" -eq 0 ] || { [ "$status" -eq 3 ] &&
  ! grep -v "^Done:" "$work/export.err" | grep "skipped" |
    grep -qv "^d\.dyn[a-z]*, deleted rows: [0-9]* rows into dyn[a-z]*_deleted; damaged parts skipped"; } ||
  fail "export --deleted: status $status, $(cat "$work/export.err")"
for t in fixed dynamic dyntext; do
  grep -q "d.$t, deleted rows: [0-9]* rows into ${t}_deleted" "$work/export.err" ||
    fail "export --deleted: no line for $t's deleted rows: $(cat "$work/export.err")"
done
qm_server_start "$work/load"
qm_sql <"$scripts/d.sql" >"$work/load.out" 2>&1 || fail "loading the script failed: $(head -c 2000 "$work/load.out")"
for t in $tables; do
  qm_query_to_file "$work/$t.loaded.tsv" "SELECT $(columns_of "$t") FROM d.$t"
  diff -q <(LC_ALL=C sort "$work/$t.live.tsv") <(LC_ALL=C sort "$work/$t.loaded.tsv") >/dev/null ||
    fail "$t: the exported live rows differ from the server's"
  listed=$(($(wc -l <"$work/$t.found.tsv") - 1))
  exists=$(qm_sql --batch --skip-column-names -e "SELECT COUNT(*) FROM information_schema.tables
    WHERE table_schema = 'd' AND table_name = '${t}_deleted'")
  if [ "$listed" -le 0 ]; then
    [ "$exists" -eq 0 ] || fail "$t: ${t}_deleted made for a table without deleted rows"
    echo "$t: no deleted rows, no ${t}_deleted"
    continue
  fi
  [ "$exists" -eq 1 ] || { fail "$t: ${t}_deleted is missing"; continue; }
  qm_query_to_file "$work/$t.deleted-loaded.tsv" "SELECT $(columns_of "$t") FROM d.${t}_deleted"
  if ! diff <(without_last "$work/$t.found.tsv") <(LC_ALL=C sort "$work/$t.deleted-loaded.tsv") \
       >"$work/$t.deleted.diff"; then
    fail "$t: ${t}_deleted differs from the deleted rows listed: $(head -c 1000 "$work/$t.deleted.diff")"
  fi
  # Nothing may turn a deleted row away: no key, every column nullable,
  # no AUTO_INCREMENT.
  strict=$(qm_sql --batch --skip-column-names -e "
    SELECT (SELECT COUNT(*) FROM information_schema.statistics
             WHERE table_schema = 'd' AND table_name = '${t}_deleted') +
           (SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = 'd'
             AND table_name = '${t}_deleted' AND (is_nullable = 'NO' OR extra LIKE '%auto_increment%'))")
  [ "$strict" -eq 0 ] || fail "$t: ${t}_deleted has keys, NOT NULL or AUTO_INCREMENT columns"
  echo "$t: ${t}_deleted loaded with $listed deleted rows"
done
qm_server_stop

if [ "$failures" -ne 0 ]; then
  echo "deleted_rows: $failures failures" >&2
  exit 1
fi
echo "deleted_rows: passed"
