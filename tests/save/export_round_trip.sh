#!/usr/bin/env bash
# The export's proof against a real server: the data folders of the server
# fixtures (file per table; every InnoDB table inside ibdata1; a copy of the
# first without ibdata1; a copy of the first with every MyISAM table packed
# by the server's compression tool) are exported with
#   quarrimend-cli export DATA --script FOLDER
# each set of scripts is loaded into a fresh MariaDB server with the mariadb
# client, and CHECKSUM TABLE ... EXTENDED of every MyISAM and InnoDB table
# must equal what the fixture's own server said (expected-checksum.tsv).
# The first fixture is also saved into a fresh server with
#   quarrimend-cli export DATA --server 127.0.0.1 --port N --user U
# and checked the same way.
# Views and triggers must exist and work afterwards, the triggers must not
# have fired on the restored rows, and the export must leave every file of
# the data folder byte-identical. Every trigger and view must show the
# session it was created in again (SQL mode, client character set,
# connection collation: expected/triggers.tsv, views.tsv), every view its
# rows (expected-views/), every database its defaults (schemata.tsv), and the
# triggers of tests/save/context_cases.tsv must set what they set in the
# original.
#
# Usage: export_round_trip.sh QUARRIMEND-CLI
# Environment: QM_SERVER_FIXTURE, QM_SERVER_FIXTURE_SHARED, QM_PACKED_FIXTURE
# (set by ctest).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/../server/mariadb-lib.sh"

[ $# -eq 1 ] || { echo "usage: $(basename "$0") QUARRIMEND-CLI" >&2; exit 2; }
cli=$1
[ -x "$cli" ] || { echo "$(basename "$0"): $cli is not an executable" >&2; exit 2; }
: "${QM_SERVER_FIXTURE:?run through ctest}"
: "${QM_SERVER_FIXTURE_SHARED:?run through ctest}"
: "${QM_PACKED_FIXTURE:?run through ctest}"

work=$(qm_make_workdir qmexp)
trap 'qm_server_kill; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The name, size and SHA-256 of every file under a folder, sorted.
fingerprint() {
  (cd "$1" && find . -type f -printf '%p\t%s\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}

quote_name() { printf '`%s`' "${1//\`/\`\`}"; }
quote_text() { local s=${1//\\/\\\\}; printf "'%s'" "${s//\'/\'\'}"; }

# Tables of the TIME, DATETIME and TIMESTAMP formats of servers before 5.6:
# a server creates new tables in the current formats only, so their bytes
# (and checksums) differ; their values are compared with the original
# server's SELECT instead.
old_formats=" myisam_rows.old_temporals innodb_types.old_temporals_dyn "
old_formats+=" innodb_types.old_temporals_cmp innodb_types.old_temporals_red "
old_formats+=" myisam_rows.old_hires_temporals innodb_types.old_hires_temporals_dyn "
old_formats+=" innodb_types.old_hires_temporals_cmp innodb_types.old_hires_temporals_red "

# The engine of each base table of a fixture: "db<TAB>table<TAB>engine".
engines() {
  awk -F'\t' 'NR > 1 && $3 == "BASE TABLE" { print $1 "\t" $2 "\t" $4 }' "$1/expected/tables.tsv"
}

# The rows of a query in the client's batch format, sorted.
sorted_rows() { qm_sql --batch -e "$1" 2>&1 | LC_ALL=C sort; }

# The sessions of the triggers and views, the databases' defaults, the rows
# of the views and the work of the triggers in context_cases.tsv: the
# restored server against what FIXTURE's own server said. MODE script: the
# command-line client that loaded the scripts took the comments out of the
# trigger bodies it sent (it keeps them only when started with --comments),
# so the bodies themselves (the last column of triggers.tsv) are compared in
# the server mode alone.
compare_contexts() {
  local name=$1 fixture=$2 mode=$3 schemas="'mysql','information_schema','performance_schema','sys'"
  local file query got expected
  for file in triggers views schemata; do
    case $file in
      triggers) query="SELECT TRIGGER_SCHEMA, EVENT_OBJECT_TABLE, ACTION_ORDER, TRIGGER_NAME,
          ACTION_TIMING, EVENT_MANIPULATION, SQL_MODE, CHARACTER_SET_CLIENT,
          COLLATION_CONNECTION, DATABASE_COLLATION, ACTION_STATEMENT
        FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA NOT IN ($schemas)
        ORDER BY TRIGGER_SCHEMA, EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER" ;;
      views) query="SELECT TABLE_SCHEMA, TABLE_NAME, CHECK_OPTION, IS_UPDATABLE, SECURITY_TYPE,
          CHARACTER_SET_CLIENT, COLLATION_CONNECTION, ALGORITHM, VIEW_DEFINITION
        FROM information_schema.VIEWS WHERE TABLE_SCHEMA NOT IN ($schemas)
        ORDER BY TABLE_SCHEMA, TABLE_NAME" ;;
      schemata) query="SELECT SCHEMA_NAME, DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME
        FROM information_schema.SCHEMATA WHERE SCHEMA_NAME NOT IN ($schemas) ORDER BY SCHEMA_NAME" ;;
    esac
    got=$(qm_sql --batch -e "$query" 2>&1) || true
    expected=$(cat "$fixture/expected/$file.tsv")
    if [ "$file" = triggers ] && [ "$mode" = script ]; then
      got=$(printf '%s\n' "$got" | cut -f 1-10)
      expected=$(printf '%s\n' "$expected" | cut -f 1-10)
    fi
    if [ "$got" != "$expected" ]; then
      diff <(printf '%s\n' "$got") <(printf '%s\n' "$expected") >&2 || true
      fail "$name: information_schema's $file differ from the original's (< restored, > original)"
    fi
  done

  local view views=0
  for view in "$fixture"/expected-views/*.tsv; do
    local db table
    IFS=$'\t' read -r db table < <(awk -F'\t' -v f="$(basename "$view" .tsv)" \
      'NR > 1 && $3 == "VIEW" && $1 "." $2 == f { print $1 "\t" $2 }' "$fixture/expected/tables.tsv")
    [ -n "$db" ] || { fail "$name: $(basename "$view") names no view of the fixture"; continue; }
    got=$(sorted_rows "SELECT * FROM $(quote_name "$db").$(quote_name "$table")")
    [ "$got" = "$(LC_ALL=C sort "$view")" ] || fail "$name: view $db.$table gives other rows: $got"
    views=$((views + 1))
  done
  [ "$views" -ge 5 ] || fail "$name: only $views views compared by their rows"

  # Each table once: a row with id 2 fires its triggers.
  local label table column cases=0
  declare -A inserted=()
  while IFS=$'\t' read -r label table column; do
    case $label in ''|'#'*) continue ;; esac
    local db=${table%%.*} t=${table#*.}
    local target="$(quote_name "$db").$(quote_name "$t")"
    if [ -z "${inserted[$table]:-}" ]; then
      qm_sql -e "INSERT INTO $target (id) VALUES (2)" >"$work/insert.err" 2>&1 ||
        fail "$name: $table: the row with id 2 was refused: $(cat "$work/insert.err")"
      inserted[$table]=1
    fi
    got=$(qm_sql --batch --skip-column-names -e \
      "SELECT $(quote_name "$column") FROM $target WHERE id IN (1, 2) ORDER BY id" 2>&1) || true
    local first=${got%%$'\n'*} second=${got#*$'\n'}
    if [ "$got" = "$first" ] || [ "$first" != "$second" ]; then
      fail "$name: $label: the original's trigger set '$first', the restored one '$second'"
    fi
    cases=$((cases + 1))
  done <"$here/context_cases.tsv"
  [ "$cases" -ge 6 ] || fail "$name: only $cases trigger cases"
  echo "$name: sessions of triggers and views, $views views' rows and $cases trigger cases compared"
}

# round_trip NAME FIXTURE DATA [server]: exports DATA as scripts and loads
# them into a fresh server (or saves DATA into a fresh server directly),
# then compares the tables with FIXTURE's checksums.
round_trip() {
  local name=$1 fixture=$2 data=$3 mode=${4:-script}
  local scripts="$work/$name-scripts" err="$work/$name-export.err" status=0
  echo "== $name: export of $data ($mode)"

  local before after
  before=$(fingerprint "$data")
  if [ "$mode" = server ]; then
    qm_server_start "$work/$name-server"
    qm_create_account qm_saver "$password"
    QUARRIMEND_PASSWORD=$password "$cli" export "$data" --server 127.0.0.1 --port "$QM_SERVER_PORT" \
      --user qm_saver 2>"$err" </dev/null || status=$?
  else
    "$cli" export "$data" --script "$scripts" 2>"$err" || status=$?
  fi
  after=$(fingerprint "$data")
  [ "$before" = "$after" ] || fail "$name: the export changed the data folder"
  # 3: tables of engines that are not read (MEMORY ...) are reported.
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    cat "$err" >&2
    fail "$name: export ended with status $status"
    return
  fi
  tail -n 1 "$err"
  if grep -q "statement failed\|failed:" "$err"; then
    grep "statement failed\|failed:" "$err" >&2
    fail "$name: statements failed"
  fi

  if [ "$mode" = script ]; then
    # Complete scripts only: no part files, each ends as a complete one does.
    if compgen -G "$scripts/.*.part" >/dev/null; then fail "$name: a part file was left"; fi
    local script
    for script in "$scripts"/*.sql; do
      [ "$(tail -n 1 "$script")" = "-- End of the script." ] || fail "$name: $script is not complete"
    done

    # A fresh server, every script loaded with the command-line client.
    qm_server_start "$work/$name-server"
    for script in "$scripts"/*.sql; do
      if ! qm_sql <"$script" >"$work/$name-load.out" 2>&1; then
        cat "$work/$name-load.out" >&2
        fail "$name: loading $(basename "$script") failed"
      fi
    done
  fi

  # Every MyISAM, InnoDB and Aria table: the checksum of its rows.
  local db table engine sum expected compared=0
  while IFS=$'\t' read -r db table engine; do
    case $engine in MyISAM|InnoDB|Aria) ;; *) continue ;; esac
    expected=$(awk -F'\t' -v d="$db" -v t="$table" '$1 == d && $2 == t { print $3 }' \
      "$fixture/expected-checksum.tsv")
    sum=$(qm_sql --batch --raw --skip-column-names -e \
      "CHECKSUM TABLE $(quote_name "$db").$(quote_name "$table") EXTENDED" 2>&1) || true
    sum=${sum##*$'\t'}
    if [[ $old_formats == *" $db.$table "* ]]; then
      local rows
      rows=$(qm_sql --batch -e "SET time_zone = '+00:00';
        SELECT * FROM $(quote_name "$db").$(quote_name "$table")" 2>&1 | LC_ALL=C sort) || true
      [ "$rows" = "$(LC_ALL=C sort "$fixture/expected/$db.$table.tsv")" ] ||
        fail "$name: $db.$table: the rows differ from the original's"
    elif [ -z "$expected" ]; then
      fail "$name: no recorded checksum for $db.$table"
    elif [ "$sum" != "$expected" ]; then
      fail "$name: $db.$table: checksum $sum, the original's $expected"
    fi
    compared=$((compared + 1))
  done < <(engines "$fixture")
  echo "$name: $compared tables compared"
  [ "$compared" -ge 40 ] || fail "$name: only $compared tables compared"

  # Every view of the fixture exists again and answers.
  local views=0
  while IFS=$'\t' read -r db table; do
    if ! qm_sql -e "SELECT * FROM $(quote_name "$db").$(quote_name "$table")" >/dev/null 2>"$work/view.err"; then
      cat "$work/view.err" >&2
      fail "$name: view $db.$table does not work"
    fi
    views=$((views + 1))
  done < <(awk -F'\t' 'NR > 1 && $3 == "VIEW" { print $1 "\t" $2 }' "$fixture/expected/tables.tsv")
  [ "$views" -ge 2 ] || fail "$name: only $views views"

  # Before the hostile tables below get rows of their own.
  compare_contexts "$name" "$fixture" "$mode"

  # The views and triggers of the hostile names, at work.
  local odd
  odd=$(quote_name "odd\`db' x")
  local got
  got=$(qm_sql --batch --raw --skip-column-names -e "
    SELECT CONCAT(n, ' ', top) FROM $odd.\`a view; of a view\`;
    SELECT GROUP_CONCAT(TRIGGER_NAME ORDER BY TRIGGER_NAME SEPARATOR '|') FROM information_schema.TRIGGERS
      WHERE TRIGGER_SCHEMA = $(quote_text "odd\`db' x");
    SELECT GROUP_CONCAT(DEFINER SEPARATOR '|') FROM information_schema.VIEWS
      WHERE TABLE_SCHEMA = $(quote_text "odd\`db' x");
    INSERT INTO $odd.\`my\`\`isam; table\` (\`k ey\`, \`note\`) VALUES (100, 'new');
    INSERT INTO $odd.\`t\`\`a'b c\` (\`id\`) VALUES (100);
    SELECT \`note\` FROM $odd.\`my\`\`isam; table\` WHERE \`k ey\` = 100;
    SELECT \`INSERT\` FROM $odd.\`t\`\`a'b c\` WHERE \`id\` = 100;
    SELECT \`id\` FROM $odd.\`t\`\`a'b c\` WHERE \`id\` = 0;" 2>&1) || true
  local want
  # No DEFINER is saved: the views belong to whoever loaded or saved them.
  local definer=root@localhost
  [ "$mode" = script ] || definer=qm_saver@127.0.0.1
  want=$(printf '%s\n' "7 7" "trg 2|trg\`1 'x'" "$definer|$definer" "[trg \$\$] new" "[trg] " "0")
  if [ "$got" != "$want" ]; then
    printf 'got:\n%s\nwanted:\n%s\n' "$got" "$want" >&2
    fail "$name: the hostile views and triggers do not work as created"
  fi

  qm_server_stop
}

# The password of the account the server mode saves with (a test password).
password="Qm-round'trip"

round_trip file-per-table "$QM_SERVER_FIXTURE" "$QM_SERVER_FIXTURE/data"
round_trip file-per-table-server "$QM_SERVER_FIXTURE" "$QM_SERVER_FIXTURE/data" server
# Values kept on BLOB pages were also copied out, one numbered file each.
blobs=$(find "$work/file-per-table-scripts/blobdata" -type f 2>/dev/null | wc -l)
[ "$blobs" -gt 0 ] || fail "file-per-table: no value was copied to blobdata/"

round_trip shared-ibdata1 "$QM_SERVER_FIXTURE_SHARED" "$QM_SERVER_FIXTURE_SHARED/data"

# The file-per-table folder without ibdata1: the .frm files describe the
# InnoDB tables alone.
mkdir -p "$work/no-ibdata1"
cp -a "$QM_SERVER_FIXTURE/data" "$work/no-ibdata1/data"
rm -f "$work/no-ibdata1/data/ibdata1"
round_trip no-ibdata1 "$QM_SERVER_FIXTURE" "$work/no-ibdata1/data"

# Packed MyISAM tables: the rows of the tables they were packed from.
round_trip packed-myisam "$QM_SERVER_FIXTURE" "$QM_PACKED_FIXTURE/data"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "all round trips equal"
