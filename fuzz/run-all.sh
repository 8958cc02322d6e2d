#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (cmake -DQUARRIMEND_LIBFUZZER=ON,
# see fuzz/README.md) for a given time each, a few at a time, and prints per
# target the seconds run, the executions, the final coverage (cov: edges,
# ft: features) and the findings.
#
# Usage: fuzz/run-all.sh [-s SECONDS] [-j JOBS] [-o OUTDIR] BUILD_DIR [TARGET...]
#   -s  seconds per target (default 60)
#   -j  targets run at once (default 2)
#   -o  where the runs go (default BUILD_DIR/fuzz-runs/<date-time>)
#   TARGET  names such as frm_fuzz (default: every *_fuzz of BUILD_DIR/fuzz)
#
# Each target works on its own copy of its seeds (OUTDIR/<target>/corpus; the
# committed fuzz/seeds/ is never written) and leaves its log and its
# findings (crash-*, leak-*, timeout-*, oom-*, slow-unit-*) in
# OUTDIR/<target>/. A finding ends that target's run. Builds nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

seconds=60 jobs=2 out=""
while getopts "s:j:o:h" opt; do
  case $opt in
    s) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    o) out=$OPTARG ;;
    *) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-s SECONDS] [-j JOBS] [-o OUTDIR] BUILD_DIR [TARGET...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
out=${out:-$build/fuzz-runs/$(date -u +%Y%m%d-%H%M%S)}
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in "$build"/fuzz/*_fuzz; do [ -x "$f" ] && targets+=("$(basename "$f")"); done
fi
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz (configure with -DQUARRIMEND_LIBFUZZER=ON)" >&2; exit 2; }

# Inputs the targets take whole: tablespace images of many 16 KiB pages.
max_len() {
  case $1 in
    innodb_rows_fuzz) echo 400000 ;;
    innodb_page_fuzz) echo 262144 ;;
    innodb_dictionary_fuzz) echo 262144 ;;
    innodb_sdi_fuzz) echo 131072 ;;
    compressed_page_fuzz) echo 131072 ;;
    aria_fuzz) echo 65536 ;;
    myd_deleted_fuzz | myd_fuzz) echo 65536 ;;
    collation_file_fuzz) echo 70000 ;;
    *) echo 16384 ;;
  esac
}

run_one() {
  local target=$1 dir=$out/$1
  mkdir -p "$dir/corpus"
  if [ -d "$here/seeds/$target" ]; then cp -R "$here/seeds/$target/." "$dir/corpus/"; fi
  local start=$SECONDS
  (cd "$dir" &&
     UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=abort_on_error=0 \
     "$build/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
       -max_len="$(max_len "$target")" -print_final_stats=1 -artifact_prefix="$dir/" \
       "$dir/corpus" >"$dir/log" 2>&1) || true
  echo $((SECONDS - start)) >"$dir/seconds"
}

echo "fuzzing ${#targets[@]} target(s), ${seconds}s each, $jobs at a time, into $out"
for target in "${targets[@]}"; do
  [ -x "$build/fuzz/$target" ] || { echo "no such target: $build/fuzz/$target" >&2; exit 2; }
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$target" &
done
wait

printf '%-24s %8s %12s %7s %8s  %s\n' target seconds execs cov ft findings
total=0
for target in "${targets[@]}"; do
  dir=$out/$target
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$dir/log" | tail -1 || true)
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
  findings=$(cd "$dir" && ls -1 crash-* leak-* timeout-* oom-* slow-unit-* 2>/dev/null | tr '\n' ' ' || true)
  [ -n "$findings" ] && total=$((total + 1))
  printf '%-24s %8s %12s %7s %8s  %s\n' "$target" "$(cat "$dir/seconds")" "${execs:-?}" "${cov:-?}" "${ft:-?}" \
    "${findings:-none}"
done
echo "logs and findings: $out/<target>/"
[ "$total" -eq 0 ]
