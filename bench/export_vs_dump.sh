#!/usr/bin/env bash
# Times `quarrimend-cli export --script` of the 1,000,000-row benchmark tables
# against `mariadb-dump` of the same tables from a MariaDB server running on
# a copy of the same data folder, in one run (hyperfine), and measures the
# peak memory of each (/usr/bin/time -v). The server copy's buffer pool is
# warmed by the first dump; the export reads the files through the page
# cache, warmed by hyperfine's warm-up run.
#
# Usage: export_vs_dump.sh QUARRIMEND-CLI WORKDIR
#   e.g. export_vs_dump.sh build/cli/quarrimend-cli build/export-bench
# WORKDIR receives myisam/ and innodb/ (made by make_myisam_bench_data.sh and
# make_innodb_bench_data.sh when missing) and the scripts and dumps of the
# last run. RUNS (default 5) sets hyperfine's runs per command.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/../tests/server/mariadb-lib.sh"

[ $# -eq 2 ] || { echo "usage: $(basename "$0") QUARRIMEND-CLI WORKDIR" >&2; exit 2; }
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$cli" ] || { echo "$(basename "$0"): $1 is not an executable" >&2; exit 2; }
mkdir -p "$2"
work=$(cd "$2" && pwd)
runs=${RUNS:-5}
for tool in hyperfine mariadb-dump /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$(basename "$0"): $tool is not installed" >&2; exit 1; }
done

[ -d "$work/myisam/data/bench" ] || bash "$here/make_myisam_bench_data.sh" "$work/myisam"
[ -d "$work/innodb/data/bench" ] || bash "$here/make_innodb_bench_data.sh" "$work/innodb"

# The server runs on a copy: a server writes into its data folder.
server_dir=$(qm_make_workdir qmdump)
trap 'qm_server_kill; rm -rf "$server_dir"' EXIT
trap 'exit 1' INT TERM

# Peak resident memory in MB of a command (/usr/bin/time -v).
peak_mb() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }'
}

results="$work/results.md"
: >"$results"
# bench_table KIND TABLE: export and dump of bench.TABLE of WORKDIR/KIND.
bench_table() {
  local kind=$1 table=$2
  local data="$work/$kind/data" out="$work/out-$table" dump="$work/dump-$table.sql"
  # The buffer pool holds the InnoDB table, as a server in use would.
  qm_server_start_on_copy "$data" "$server_dir" --innodb-buffer-pool-size=512M
  local dump_cmd="mariadb-dump --no-defaults --socket=$server_dir/sock -uroot bench $table > $dump"
  local export_cmd="$cli export $data --script $out bench.$table 2>/dev/null"
  echo "== bench.$table ($kind)"
  hyperfine --warmup 1 --runs "$runs" --style basic \
    --prepare "rm -rf $out" \
    --command-name "quarrimend-cli export --script" "$export_cmd" \
    --command-name "mariadb-dump" "$dump_cmd" \
    --export-markdown "$work/hyperfine-$table.md"
  rm -rf "$out"
  local export_mb dump_mb
  export_mb=$(peak_mb "$cli" export "$data" --script "$out" "bench.$table")
  dump_mb=$(peak_mb mariadb-dump --no-defaults --socket="$server_dir/sock" -uroot --result-file="$dump" bench "$table")
  local server_mb
  server_mb=$(awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$QM_SERVER_PID/status")
  {
    echo "### bench.$table ($kind)"
    echo
    cat "$work/hyperfine-$table.md"
    echo
    echo "| peak memory | MB |"
    echo "|---|---:|"
    echo "| quarrimend-cli export --script | $export_mb |"
    echo "| mariadb-dump (client) | $dump_mb |"
    echo "| mariadbd (server, whole run) | $server_mb |"
    echo
    echo "script $(du -h "$out/bench.sql" | cut -f1), dump $(du -h "$dump" | cut -f1)"
    echo
  } >>"$results"
  qm_server_stop
}

bench_table innodb inno_rows
bench_table myisam fixed_rows
bench_table myisam dynamic_rows
echo
cat "$results"
