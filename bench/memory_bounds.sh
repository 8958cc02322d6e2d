#!/usr/bin/env bash
# Peak memory (maximum resident set size, /usr/bin/time) of the commands whose
# memory must stay bounded by a batch, not grow with the table:
#   quarrimend-cli rows --all --exact --format tsv, rows --all --deleted,
#   rows --all --scan and export --script, on the LINEITEM-shaped tables of
#   make_lineitem_bench_data.sh (lineitem_inno and lineitem_myisam), for
#   each data folder given (e.g. one of 1,000,000 rows and one of 10,000,000);
#   quarrimend-cli catalogue of a folder of COUNT tables (default 10,000, made
#   by make_many_tables.sh).
# Prints a Markdown table; the outputs go to /dev/null (the export's scripts
# to a temporary folder that is removed).
#
# Usage: memory_bounds.sh QUARRIMEND-CLI WORKDIR LINEITEM-DATADIR...
#   e.g. memory_bounds.sh build/cli/quarrimend-cli /tmp/mem \
#          /work/lineitem-1m/data /work/lineitem-10m/data
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
me=$(basename "$0")
[ $# -ge 3 ] || { echo "usage: $me QUARRIMEND-CLI WORKDIR LINEITEM-DATADIR..." >&2; exit 2; }
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$cli" ] || { echo "$me: $1 is not an executable" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "$me: /usr/bin/time is not installed (apt-get install time)" >&2; exit 1; }
mkdir -p "$2"
work=$(cd "$2" && pwd)
shift 2
count=${COUNT:-10000}

# peak WHAT COMMAND...: one table row; exit status 0 and 3 (damage reported)
# count as runs, anything else is shown.
peak() {
  local what=$1
  shift
  local status=0
  /usr/bin/time -f '%M %e' -o "$work/time.txt" "$@" > /dev/null 2> "$work/stderr.txt" || status=$?
  read -r kb seconds < <(tail -1 "$work/time.txt")
  local note=""
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then note=" (exit status $status)"; fi
  printf '| %s | %s MB | %s s |%s\n' "$what" "$(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }')" \
    "$seconds" "$note"
}

echo "| command | peak memory | time |"
echo "|---|---|---|"
for data in "$@"; do
  for table in lineitem_inno lineitem_myisam; do
    label="$table ($(basename "$(dirname "$data")"))"
    peak "rows --all --exact, $label" "$cli" rows "$data" perf "$table" --all --exact --format tsv
    peak "rows --all --deleted, $label" "$cli" rows "$data" perf "$table" --all --deleted
    if [ "$table" = lineitem_inno ]; then
      peak "rows --all --scan, $label" "$cli" rows "$data" perf "$table" --all --scan --format tsv
    fi
    rm -rf "$work/scripts"
    peak "export --script, $label" "$cli" export "$data" --script "$work/scripts" "perf.$table"
    rm -rf "$work/scripts"
  done
done

bash "$here/make_many_tables.sh" "$work/many" "$count" > /dev/null
peak "catalogue of $count tables" "$cli" catalogue "$work/many"
rm -rf "$work/many"
