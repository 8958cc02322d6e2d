#!/usr/bin/env bash
# Times quarrimend-cli against the MariaDB server's own tools on the two
# LINEITEM-shaped tables of make_lineitem_bench_data.sh, in one run:
#   quarrimend-cli export --script      against  mariadb-dump
#   quarrimend-cli rows --all --exact --format tsv
#                                       against  mariadb --batch -e 'SELECT *'
# The server runs on a copy of the same data folder with a buffer pool that
# holds the InnoDB table; hyperfine's warm-up run fills it, and fills the page
# cache that quarrimend-cli reads the files through. Then the peak memory of
# each (/usr/bin/time -v), and a check that `rows` prints the rows the server
# prints.
#
# Usage: speed_vs_server.sh QUARRIMEND-CLI WORKDIR
#   e.g. speed_vs_server.sh build/cli/quarrimend-cli build/speed-bench
# WORKDIR receives lineitem/ (made by make_lineitem_bench_data.sh when
# missing; ROWS sets its size then), the outputs of the last run and
# results.md. RUNS (default 5) sets hyperfine's runs per command.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/../tests/server/mariadb-lib.sh"

me=$(basename "$0")
[ $# -eq 2 ] || { echo "usage: $me QUARRIMEND-CLI WORKDIR" >&2; exit 2; }
cli=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$cli" ] || { echo "$me: $1 is not an executable" >&2; exit 2; }
mkdir -p "$2"
work=$(cd "$2" && pwd)
runs=${RUNS:-5}
case $runs in
  ""|*[!0-9]*|0*) echo "$me: RUNS must be a positive whole number, not '$runs'" >&2; exit 2 ;;
esac
command -v hyperfine >/dev/null ||
  { echo "$me: hyperfine is not installed (the project's setup does not install it; e.g. apt-get install hyperfine)" >&2; exit 1; }
for tool in mariadb mariadb-dump /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$me: $tool is not installed" >&2; exit 1; }
done

data="$work/lineitem/data"
build_note="data folder already there, not rebuilt"
if [ ! -d "$data/perf" ]; then
  build_started=$SECONDS
  bash "$here/make_lineitem_bench_data.sh" "$work/lineitem"
  build_note="data folder built in $(( SECONDS - build_started )) s"
fi

# The server runs on a copy: a server writes into its data folder.
server_dir=$(qm_make_workdir qmspeed)
trap 'qm_server_kill; rm -rf "$server_dir"' EXIT
trap 'exit 1' INT TERM

# A buffer pool a quarter larger than the InnoDB table, in steps of 128 MB.
ibd_mb=$(( $(stat -c %s "$data/perf/lineitem_inno.ibd") / 1048576 ))
pool_mb=$(( (ibd_mb * 5 / 4 / 128 + 1) * 128 ))
[ "$pool_mb" -ge 256 ] || pool_mb=256
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
qm_server_start_on_copy "$data" "$server_dir" --innodb-buffer-pool-size="${pool_mb}M"

client=(--no-defaults "--socket=$server_dir/sock" -uroot --default-character-set=utf8mb4)
server_version=$(mariadb "${client[@]}" --batch --skip-column-names -e 'SELECT VERSION()')

# Peak resident memory in MB of a command (/usr/bin/time -v), its output thrown away.
peak_mb() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }'
}

# A column of the command named NAME in a hyperfine CSV export (seconds):
# 2 mean, 5 user, 6 system, 7 min.
csv_s() {
  awk -F, -v name="$2" -v col="$3" 'NR > 1 && $1 == name { printf "%.3f", $col }' "$1"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Compares the rows' TSV with the server's batch output; prints one verdict.
compare_rows() {
  local ours=$1 server=$2
  if cmp -s "$ours" "$server"; then echo "identical bytes"; return; fi
  LC_ALL=C sort "$ours" >"$ours.sorted"
  LC_ALL=C sort "$server" >"$server.sorted"
  if cmp -s "$ours.sorted" "$server.sorted"; then
    echo "the same lines in another order"
  else
    local only_ours only_server
    only_ours=$(LC_ALL=C comm -23 "$ours.sorted" "$server.sorted" | wc -l)
    only_server=$(LC_ALL=C comm -13 "$ours.sorted" "$server.sorted" | wc -l)
    echo "DIFFERENT: $only_ours lines only in ours, $only_server only in the server's" \
      "(first: ours '$(LC_ALL=C comm -23 "$ours.sorted" "$server.sorted" | head -1)'," \
      "server '$(LC_ALL=C comm -13 "$ours.sorted" "$server.sorted" | head -1)')"
  fi
  rm -f "$ours.sorted" "$server.sorted"
}

names=("quarrimend-cli export --script" "mariadb-dump"
       "quarrimend-cli rows --format tsv" "mariadb --batch")
tables=(lineitem_inno lineitem_myisam)
summary="$work/summary.md"
details="$work/details.md"
: >"$summary"
: >"$details"
q() { printf '%q ' "$@"; }
for table in "${tables[@]}"; do
  out="$work/export-$table" dump="$work/dump-$table.sql"
  tsv="$work/rows-$table.tsv" batch="$work/batch-$table.tsv"
  echo "== perf.$table"
  hyperfine --shell=bash --warmup 1 --runs "$runs" --style basic \
    --prepare "rm -rf $(q "$out")" \
    --command-name "${names[0]}" "$(q "$cli" export "$data" --script "$out" "perf.$table") 2>/dev/null" \
    --command-name "${names[1]}" "$(q mariadb-dump "${client[@]}" perf "$table") > $(q "$dump")" \
    --command-name "${names[2]}" "$(q "$cli" rows "$data" perf "$table" --all --exact --format tsv) > $(q "$tsv")" \
    --command-name "${names[3]}" "$(q mariadb "${client[@]}" --batch -e "SELECT * FROM perf.$table") > $(q "$batch")" \
    --export-markdown "$work/hyperfine-$table.md" --export-csv "$work/hyperfine-$table.csv"

  rm -rf "$out"
  export_mb=$(peak_mb "$cli" export "$data" --script "$out" "perf.$table")
  rows_mb=$(peak_mb "$cli" rows "$data" perf "$table" --all --exact --format tsv)
  dump_mb=$(peak_mb mariadb-dump "${client[@]}" perf "$table")
  batch_mb=$(peak_mb mariadb "${client[@]}" --batch -e "SELECT * FROM perf.$table")

  server_rows=$(mariadb "${client[@]}" --batch --skip-column-names -e "SELECT COUNT(*) FROM perf.$table")
  # Both outputs start with a line of column names.
  our_rows=$(( $(wc -l <"$tsv") - 1 ))
  count_note="rows: ours $our_rows, server $server_rows"
  [ "$our_rows" = "$server_rows" ] || count_note="$count_note, DIFFERENT"
  rows_vs_batch=$(compare_rows "$tsv" "$batch")

  csv="$work/hyperfine-$table.csv"
  mean=() fastest=()
  for i in 0 1 2 3; do
    mean[i]=$(csv_s "$csv" "${names[i]}" 2)
    fastest[i]=$(csv_s "$csv" "${names[i]}" 7)
  done
  echo "| perf.$table | ${mean[0]} | ${mean[1]} | $(ratio "${mean[1]}" "${mean[0]}") ($(ratio "${fastest[1]}" "${fastest[0]}"))" \
    "| ${mean[2]} | ${mean[3]} | $(ratio "${mean[3]}" "${mean[2]}") ($(ratio "${fastest[3]}" "${fastest[2]}")) |" >>"$summary"
  {
    echo "### perf.$table"
    echo
    cat "$work/hyperfine-$table.md"
    echo
    echo "| CPU time of the command's own processes (mean) | user s | system s |"
    echo "|---|---:|---:|"
    for name in "${names[@]}"; do
      echo "| $name | $(csv_s "$csv" "$name" 5) | $(csv_s "$csv" "$name" 6) |"
    done
    echo
    echo "| peak memory | MB |"
    echo "|---|---:|"
    echo "| quarrimend-cli export --script | $export_mb |"
    echo "| quarrimend-cli rows --format tsv | $rows_mb |"
    echo "| mariadb-dump (client) | $dump_mb |"
    echo "| mariadb --batch (client) | $batch_mb |"
    echo
    echo "- $count_note"
    echo "- rows TSV against mariadb --batch: $rows_vs_batch"
    echo "- script $(du -h "$out/perf.sql" | cut -f1), dump $(du -h "$dump" | cut -f1)," \
      "TSV $(du -h "$tsv" | cut -f1)"
    echo
  } >>"$details"
done

server_mb=$(awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$QM_SERVER_PID/status")
qm_server_stop
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

results="$work/results.md"
{
  echo "## quarrimend-cli against the server's tools, perf.lineitem_* ($(date -u '+%Y-%m-%d %H:%M UTC'))"
  echo
  echo "- rows per table: $server_rows; $build_note"
  echo "- quarrimend-cli: $cli (source $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown))"
  echo "- server: MariaDB $server_version, buffer pool ${pool_mb} MB (InnoDB table ${ibd_mb} MB), peak memory ${server_mb} MB"
  echo "- machine: $(nproc) cores ($(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo))," \
    "load average before $load_before, after $load_after"
  echo "- hyperfine: $runs runs after 1 warm-up run; times are means in seconds, ratios of"
  echo "  the means (in brackets: of the fastest runs); a ratio above 1 means quarrimend-cli is faster"
  echo "- the server's tools' CPU times below leave out the work of mariadbd itself"
  echo
  echo "| table | export --script | mariadb-dump | dump / export | rows --format tsv | mariadb --batch | batch / rows |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
  cat "$summary"
  echo
  cat "$details"
} >"$results"
rm -f "$summary" "$details"
echo
cat "$results"
