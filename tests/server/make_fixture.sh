#!/usr/bin/env bash
# Builds a MariaDB data folder from SQL files, together with what the server
# itself says about it, for the tests that read data folders from their files.
#
# Usage: make_fixture.sh [--mariadbd-option OPT]... OUTDIR SQLFILE...
#
# OUTDIR is replaced. It receives:
#   data/                      the data folder, after a clean shutdown (no pid
#                              file, no socket)
#   expected/<db>.<table>.tsv  SELECT * of every base table of every non-system
#                              database, in the client's batch format (header
#                              line first; ordered by the primary key if any)
#   expected-exact/<db>.<table>.tsv
#                              the same rows with binary strings, BLOBs and
#                              spatial values as 0x + upper-case hex ("0x" for
#                              an empty value) and BIT(m) as 0x + its
#                              (m + 7) / 8 bytes in hex: the command-line
#                              tool's rows --exact forms
#   expected-create/<db>.<table>.sql
#                              SHOW CREATE TABLE of each of those tables (the
#                              statement alone; TIMESTAMP defaults in UTC)
#   expected/columns.tsv, statistics.tsv, tables.tsv, collations.tsv
#                              rows of information_schema, ordered
#   expected-checksum.tsv      CHECKSUM TABLE ... EXTENDED of each of those
#                              tables: database, table, checksum (tab-separated,
#                              no header line)
#   expected/triggers.tsv, views.tsv, schemata.tsv
#                              every trigger and view with the session it was
#                              created in (SQL mode, client character set,
#                              connection collation), every database with its
#                              defaults: what a restored copy must show again
#   expected-views/<db>.<view>.tsv
#                              SELECT * of every view (rows in the server's
#                              order; compare them sorted)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/mariadb-lib.sh"

usage() {
  echo "usage: $(basename "$0") [--mariadbd-option OPT]... OUTDIR SQLFILE..." >&2
  exit 2
}

server_options=()
while [ $# -gt 0 ]; do
  case $1 in
    --mariadbd-option) [ $# -ge 2 ] || usage; server_options+=("$2"); shift 2 ;;
    --mariadbd-option=*) server_options+=("${1#*=}"); shift ;;
    --help|-h) usage ;;
    --) shift; break ;;
    -*) echo "$(basename "$0"): unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] || usage
outdir=$1
shift
sql_files=("$@")
for f in "${sql_files[@]}"; do
  [ -r "$f" ] || { echo "$(basename "$0"): cannot read SQL file $f" >&2; exit 1; }
done
case $outdir in
  ""|/) echo "$(basename "$0"): refusing OUTDIR '$outdir'" >&2; exit 1 ;;
esac

workdir=$(qm_make_workdir qmfx)
trap 'qm_server_kill; rm -rf "$workdir"' EXIT
trap 'exit 1' INT TERM

qm_server_start "$workdir" "${server_options[@]}"

for f in "${sql_files[@]}"; do
  qm_sql --comments <"$f" || qm_fail "SQL file failed: $f"
done

system_schemas="'mysql','information_schema','performance_schema','sys'"
expected="$workdir/expected"
exact="$workdir/expected-exact"
mkdir -p "$expected" "$exact"
creates="$workdir/expected-create"
mkdir -p "$creates"
# Types whose values the exact forms write in hexadecimal.
hex_types="'binary','varbinary','tinyblob','blob','mediumblob','longblob',
  'geometry','point','linestring','polygon','multipoint','multilinestring',
  'multipolygon','geometrycollection'"

# Every base table, one "db<TAB>table" line each.
tables=$(qm_sql --batch --raw --skip-column-names -e "
  SELECT TABLE_SCHEMA, TABLE_NAME FROM information_schema.TABLES
  WHERE TABLE_TYPE = 'BASE TABLE' AND TABLE_SCHEMA NOT IN ($system_schemas)
  ORDER BY TABLE_SCHEMA, TABLE_NAME") || qm_fail "cannot list the tables"

quote_name() { printf '`%s`' "${1//\`/\`\`}"; }
quote_text() { local s=${1//\\/\\\\}; printf "'%s'" "${s//\'/\'\'}"; }

while IFS=$'\t' read -r db table; do
  [ -n "$db" ] || continue
  order=$(qm_sql --batch --raw --skip-column-names -e "
    SELECT GROUP_CONCAT(CONCAT('\`', REPLACE(COLUMN_NAME, '\`', '\`\`'), '\`')
                        ORDER BY SEQ_IN_INDEX SEPARATOR ', ')
    FROM information_schema.STATISTICS
    WHERE TABLE_SCHEMA = $(quote_text "$db") AND TABLE_NAME = $(quote_text "$table")
      AND INDEX_NAME = 'PRIMARY'") || qm_fail "cannot read the key of $db.$table"
  query="SELECT * FROM $(quote_name "$db").$(quote_name "$table")"
  if [ -n "$order" ] && [ "$order" != NULL ]; then query+=" ORDER BY $order"; fi
  # TIMESTAMP values are written in UTC, as the readers decode them.
  qm_query_to_file "$expected/$db.$table.tsv" "SET time_zone = '+00:00'; $query"

  # The select list of the exact forms, one expression per column, named as
  # the column.
  columns=$(qm_sql --batch --raw --skip-column-names -e "
    SET SESSION group_concat_max_len = 1048576;
    SELECT GROUP_CONCAT(CONCAT(
      CASE
        WHEN DATA_TYPE IN ($hex_types)
          THEN CONCAT('CONCAT(''0x'', HEX(', q, '))')
        WHEN DATA_TYPE = 'bit'
          THEN CONCAT('CONCAT(''0x'', LPAD(HEX(', q, '), ',
                      2 * CEIL(NUMERIC_PRECISION / 8), ', ''0''))')
        ELSE q
      END, ' AS ', q) ORDER BY ORDINAL_POSITION SEPARATOR ', ')
    FROM (SELECT CONCAT('\`', REPLACE(COLUMN_NAME, '\`', '\`\`'), '\`') AS q,
                 DATA_TYPE, NUMERIC_PRECISION, ORDINAL_POSITION
          FROM information_schema.COLUMNS
          WHERE TABLE_SCHEMA = $(quote_text "$db")
            AND TABLE_NAME = $(quote_text "$table")) c") ||
    qm_fail "cannot read the columns of $db.$table"
  query="SELECT $columns FROM $(quote_name "$db").$(quote_name "$table")"
  if [ -n "$order" ] && [ "$order" != NULL ]; then query+=" ORDER BY $order"; fi
  qm_query_to_file "$exact/$db.$table.tsv" "SET time_zone = '+00:00'; $query"

  # The client writes the table's name, a tab, then the statement.
  create=$(qm_sql --batch --raw --skip-column-names -e "SET time_zone = '+00:00';
    SHOW CREATE TABLE $(quote_name "$db").$(quote_name "$table")") ||
    qm_fail "cannot show the statement of $db.$table"
  printf '%s\n' "${create#*$'\t'}" >"$creates/$db.$table.sql"
done <<<"$tables"

# The checksum of every table's rows, to compare a restored copy with.
checksums="$workdir/expected-checksum.tsv"
: >"$checksums"
while IFS=$'\t' read -r db table; do
  [ -n "$db" ] || continue
  sum=$(qm_sql --batch --raw --skip-column-names -e "
    CHECKSUM TABLE $(quote_name "$db").$(quote_name "$table") EXTENDED") ||
    qm_fail "cannot checksum $db.$table"
  printf '%s\t%s\t%s\n' "$db" "$table" "${sum##*$'\t'}" >>"$checksums"
done <<<"$tables"

qm_query_to_file "$expected/columns.tsv" "
  SELECT TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION, COLUMN_NAME, COLUMN_TYPE,
         DATA_TYPE, IS_NULLABLE, COLUMN_KEY, CHARACTER_MAXIMUM_LENGTH,
         CHARACTER_OCTET_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE,
         DATETIME_PRECISION, CHARACTER_SET_NAME, COLLATION_NAME, EXTRA,
         IS_GENERATED
  FROM information_schema.COLUMNS
  WHERE TABLE_SCHEMA NOT IN ($system_schemas)
  ORDER BY TABLE_SCHEMA, TABLE_NAME, ORDINAL_POSITION"
qm_query_to_file "$expected/statistics.tsv" "
  SELECT TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, NON_UNIQUE, SEQ_IN_INDEX,
         COLUMN_NAME, NULLABLE
  FROM information_schema.STATISTICS
  WHERE TABLE_SCHEMA NOT IN ($system_schemas)
  ORDER BY TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"
qm_query_to_file "$expected/tables.tsv" "
  SELECT TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE, ENGINE, ROW_FORMAT, TABLE_COLLATION
  FROM information_schema.TABLES
  WHERE TABLE_SCHEMA NOT IN ($system_schemas)
  ORDER BY TABLE_SCHEMA, TABLE_NAME"
# The session of each trigger and view, and each database's defaults.
qm_query_to_file "$expected/triggers.tsv" "
  SELECT TRIGGER_SCHEMA, EVENT_OBJECT_TABLE, ACTION_ORDER, TRIGGER_NAME,
         ACTION_TIMING, EVENT_MANIPULATION, SQL_MODE, CHARACTER_SET_CLIENT,
         COLLATION_CONNECTION, DATABASE_COLLATION, ACTION_STATEMENT
  FROM information_schema.TRIGGERS
  WHERE TRIGGER_SCHEMA NOT IN ($system_schemas)
  ORDER BY TRIGGER_SCHEMA, EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER"
qm_query_to_file "$expected/views.tsv" "
  SELECT TABLE_SCHEMA, TABLE_NAME, CHECK_OPTION, IS_UPDATABLE, SECURITY_TYPE,
         CHARACTER_SET_CLIENT, COLLATION_CONNECTION, ALGORITHM, VIEW_DEFINITION
  FROM information_schema.VIEWS
  WHERE TABLE_SCHEMA NOT IN ($system_schemas)
  ORDER BY TABLE_SCHEMA, TABLE_NAME"
qm_query_to_file "$expected/schemata.tsv" "
  SELECT SCHEMA_NAME, DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME
  FROM information_schema.SCHEMATA
  WHERE SCHEMA_NAME NOT IN ($system_schemas)
  ORDER BY SCHEMA_NAME"
views="$workdir/expected-views"
mkdir -p "$views"
view_list=$(qm_sql --batch --raw --skip-column-names -e "
  SELECT TABLE_SCHEMA, TABLE_NAME FROM information_schema.VIEWS
  WHERE TABLE_SCHEMA NOT IN ($system_schemas) ORDER BY TABLE_SCHEMA, TABLE_NAME") ||
  qm_fail "cannot list the views"
while IFS=$'\t' read -r db view; do
  [ -n "$db" ] || continue
  qm_query_to_file "$views/$db.$view.tsv" "SELECT * FROM $(quote_name "$db").$(quote_name "$view")"
done <<<"$view_list"

qm_query_to_file "$expected/collations.tsv" "
  SELECT c.ID, c.COLLATION_NAME, c.CHARACTER_SET_NAME, s.MAXLEN
  FROM information_schema.COLLATIONS c
  JOIN information_schema.CHARACTER_SETS s USING (CHARACTER_SET_NAME)
  ORDER BY c.ID"

qm_server_stop
qm_clean_data_folder "$workdir/data"

rm -rf "$outdir"
mkdir -p "$outdir"
mv "$workdir/data" "$outdir/data"
mv "$expected" "$outdir/expected"
mv "$exact" "$outdir/expected-exact"
mv "$checksums" "$outdir/expected-checksum.tsv"
mv "$creates" "$outdir/expected-create"
mv "$views" "$outdir/expected-views"
