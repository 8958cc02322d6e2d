#!/usr/bin/env bash
# The desktop program's automation options drive a whole session: Opens of
# the same folder twice give the same saved page as one Open, and a saved
# page holds what `quarrimend-cli rows` prints for that page (InnoDB and
# MyISAM tables; a page reached with --next, and back with --previous; a
# page of deleted rows after --deleted, live rows again after --live).
# Usage: automation_test.sh QUARRIMEND QUARRIMEND_CLI SAMPLES_DATA [FIXTURE_DATA]
set -euo pipefail
program=$1
cli=$2
samples=$3
fixture=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
failed=0

# Runs the program with the given options; its output goes to a log.
run() {
  if ! "$program" "$@" > "$work/program.log" 2>&1; then
    echo "FAIL: quarrimend $* ended with an error:"; cat "$work/program.log"; failed=1
  fi
}
# same FILE_A FILE_B WHAT
same() {
  if cmp -s "$1" "$2"; then
    echo "ok: $3"
  else
    echo "FAIL: $3"; diff "$1" "$2" | head -20; failed=1
  fi
}

for table in school/students school/courses shop/orders shop/products; do
  db=${table%/*}
  name=${table#*/}
  run --open "$samples" --select "$table" --save-page "$work/one.tsv" --quit
  run --open "$samples" --open "$samples" --select "$table" --save-page "$work/two.tsv" --quit
  "$cli" rows "$samples" "$db" "$name" > "$work/cli.tsv"
  same "$work/one.tsv" "$work/two.tsv" "$table: two Opens save the page one Open saves"
  same "$work/cli.tsv" "$work/one.tsv" "$table: the saved page is what quarrimend-cli rows prints"
done

if [ -n "$fixture" ]; then
  # 2,500 rows: three pages.
  run --open "$fixture" --select innodb_rows/rows_2500 --next --save-page "$work/page2.tsv" \
      --next --previous --previous --save-page "$work/page1.tsv" --quit
  "$cli" rows --page 2 "$fixture" innodb_rows rows_2500 > "$work/cli2.tsv"
  "$cli" rows "$fixture" innodb_rows rows_2500 > "$work/cli1.tsv"
  same "$work/cli2.tsv" "$work/page2.tsv" "rows_2500: --next saves page 2"
  same "$work/cli1.tsv" "$work/page1.tsv" "rows_2500: --previous goes back to page 1"
  # Deleted rows: --deleted shows them, page 2 as rows --deleted prints it
  # (with its unknown_columns), and --live the live rows again.
  run --open "$fixture" --select deleted_rows/shelf --deleted --next --save-page "$work/deleted2.tsv" \
      --live --save-page "$work/live.tsv" --quit
  "$cli" rows --page 2 --deleted "$fixture" deleted_rows shelf > "$work/cli-deleted2.tsv"
  "$cli" rows "$fixture" deleted_rows shelf > "$work/cli-live.tsv"
  same "$work/cli-deleted2.tsv" "$work/deleted2.tsv" "shelf: --deleted --next saves page 2 of the deleted rows"
  same "$work/cli-live.tsv" "$work/live.tsv" "shelf: --live shows the live rows again"
  # Another folder between two Opens of the samples changes nothing.
  run --open "$samples" --select shop/orders --save-page "$work/one.tsv" \
      --open "$fixture" --select innodb_rows/rows_2500 --open "$samples" --select shop/orders \
      --save-page "$work/again.tsv" --quit
  same "$work/one.tsv" "$work/again.tsv" "shop/orders: the same after another folder's Open"
fi

# The filter and the value viewer: a cell that exists opens, one that does
# not ends with status 1.
run --open "$samples" --select shop/products --filter mug --view-value 4/description --quit
for cell in 6/description 1/nothing description; do
  if "$program" --open "$samples" --select shop/products --view-value "$cell" --quit > /dev/null 2>&1; then
    echo "FAIL: --view-value $cell was taken"; failed=1
  fi
done

# Bad options end with status 2 and the usage.
if "$program" --frobnicate > /dev/null 2>&1; then echo "FAIL: an unknown option was taken"; failed=1; fi
if "$program" --open > /dev/null 2>&1; then echo "FAIL: --open without a folder was taken"; failed=1; fi
# A table that does not exist ends with status 1.
if "$program" --open "$samples" --select school/nothing --quit > /dev/null 2>&1; then
  echo "FAIL: --select of a missing table succeeded"; failed=1
fi
exit $failed
