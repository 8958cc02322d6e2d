#!/usr/bin/env bash
# Recreates every table of server fixtures from the CREATE TABLE statements
# rebuilt from their .frm files (create_table_dump), on a server running on a
# copy of the fixture's data folder, each in a twin database (<db>_rebuilt):
#   - SHOW CREATE TABLE of the recreated table must be what the fixture
#     recorded for the original (expected-create/, see
#     tests/server/make_fixture.sh);
#   - the original's rows, copied in with INSERT ... SELECT (generated columns
#     left to the server), must give the same CHECKSUM TABLE ... EXTENDED.
#
# Usage: create_table_roundtrip.sh DUMP-PROGRAM FIXTURE-DIR...
#
# The statements carry the next AUTO_INCREMENT value as the export reads it
# from the table's storage. Left out of the comparison:
#   AUTO_INCREMENT=n       of the tables whose engine is not read (Aria,
#                          MEMORY ...): no storage to read it from, and the
#                          .frm does not keep it
#   /* mariadb-5.3 */      temporal columns of the old format are recreated in
#                          the current one (so their checksums are not
#                          compared either)
# Prints each difference and a count; fails when any table differs or any
# statement fails.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/../server/mariadb-lib.sh"

[ $# -ge 2 ] || { echo "usage: $(basename "$0") DUMP-PROGRAM FIXTURE-DIR..." >&2; exit 2; }
dump=$1
shift

workdir=$(qm_make_workdir qmddl)
trap 'qm_server_kill; rm -rf "$workdir"' EXIT
trap 'exit 1' INT TERM

quote_name() { printf '`%s`' "${1//\`/\`\`}"; }
quote_text() { local s=${1//\\/\\\\}; printf "'%s'" "${s//\'/\'\'}"; }
# normalize ROWS: the statement on standard input without what is left out.
normalize() {
  if [ "$1" = none ]; then
    sed -E 's/ AUTO_INCREMENT=[0-9]+//; s| /\* mariadb-5\.3 \*/||g'
  else
    sed -E 's| /\* mariadb-5\.3 \*/||g'
  fi
}
# The session every statement runs in: TIMESTAMP defaults are in UTC; the
# fixtures hold values (zero dates) that strict modes refuse, and
# AUTO_INCREMENT columns holding 0.
session="SET time_zone = '+00:00', sql_mode = 'NO_AUTO_VALUE_ON_ZERO',
  explicit_defaults_for_timestamp = 1;"

total=0 same=0 failed=0 checksums=0 counters=0
for i in $(seq 1 $#); do
  fixture=${!i}
  statements="$workdir/statements-$i"
  mkdir -p "$statements"
  "$dump" "$fixture/data" "$statements" || qm_fail "$dump could not read every table of $fixture"
  qm_server_start_on_copy "$fixture/data" "$workdir/server-$i"

  declare -A made=()  # twin databases made so far
  # One line per table; a fixture has a few hundred at most.
  while IFS=$'\t' read -r db table rows; do
    [ -n "$db" ] || continue
    total=$((total + 1))
    twin="${db}_rebuilt"
    if [ -z "${made[$twin]:-}" ]; then
      qm_sql -e "CREATE DATABASE $(quote_name "$twin")" || qm_fail "cannot make $twin"
      made[$twin]=1
    fi
    if ! { echo "$session"; cat "$statements/$db.$table.sql"; } |
         qm_sql --database="$twin" >"$workdir/out" 2>&1; then
      echo "---- $db.$table: the statement failed:"
      cat "$workdir/out" "$statements/$db.$table.sql"
      failed=$((failed + 1))
      continue
    fi
    actual=$(qm_sql --batch --raw --skip-column-names -e "$session
      SHOW CREATE TABLE $(quote_name "$twin").$(quote_name "$table")") ||
      qm_fail "cannot show the recreated $db.$table"
    printf '%s\n' "${actual#*$'\t'}" | normalize "$rows" >"$workdir/actual"
    normalize "$rows" <"$fixture/expected-create/$db.$table.sql" >"$workdir/expected"
    if ! cmp -s "$workdir/expected" "$workdir/actual"; then
      echo "---- $db.$table differs (- the original, + recreated):"
      diff -u "$workdir/expected" "$workdir/actual" | tail -n +3 || true
      echo "statement:"
      cat "$statements/$db.$table.sql"
      failed=$((failed + 1))
      continue
    fi
    if [ "$rows" = read ] && grep -q ' AUTO_INCREMENT=[0-9]' "$workdir/expected"; then
      counters=$((counters + 1))
    fi
    # Old-format temporal columns are stored differently once recreated.
    if grep -q '/\* mariadb-5\.3 \*/' "$fixture/expected-create/$db.$table.sql"; then
      same=$((same + 1))
      continue
    fi

    columns=$(qm_sql --batch --raw --skip-column-names -e "
      SET SESSION group_concat_max_len = 1048576;
      SELECT GROUP_CONCAT(CONCAT('\`', REPLACE(COLUMN_NAME, '\`', '\`\`'), '\`')
                          ORDER BY ORDINAL_POSITION SEPARATOR ', ')
      FROM information_schema.COLUMNS
      WHERE TABLE_SCHEMA = $(quote_text "$db") AND TABLE_NAME = $(quote_text "$table")
        AND IS_GENERATED = 'NEVER'") || qm_fail "cannot list the columns of $db.$table"
    original="$(quote_name "$db").$(quote_name "$table")"
    rebuilt="$(quote_name "$twin").$(quote_name "$table")"
    if ! sums=$(qm_sql --batch --raw --skip-column-names -e "$session
         INSERT INTO $rebuilt ($columns) SELECT $columns FROM $original;
         CHECKSUM TABLE $original EXTENDED; CHECKSUM TABLE $rebuilt EXTENDED;" 2>&1); then
      echo "---- $db.$table: the rows could not be copied: $sums"
      failed=$((failed + 1))
      continue
    fi
    first=$(sed -n 1p <<<"$sums" | cut -f2)
    second=$(sed -n 2p <<<"$sums" | cut -f2)
    if [ "$first" != "$second" ]; then
      echo "---- $db.$table: CHECKSUM TABLE $first of the original, $second recreated"
      failed=$((failed + 1))
      continue
    fi
    checksums=$((checksums + 1))
    same=$((same + 1))
  done <"$statements/tables.tsv"
  unset made
  qm_server_stop
done

echo "$same of $total tables recreated with the same definition" \
     "($counters of them with their AUTO_INCREMENT= value);" \
     "$checksums of them compared with their rows by CHECKSUM TABLE"
# The fixtures' tables with a counter (tests/server/sql/auto_increment.sql
# alone has a dozen) must be among them.
[ "$total" -gt 0 ] && [ "$failed" -eq 0 ] && [ "$counters" -ge 12 ]
