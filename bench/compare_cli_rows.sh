#!/usr/bin/env bash
# Times `rows --all --exact --format tsv` of two builds of quarrimend-cli on
# the same tables, side by side in one run, and checks that both print the
# same bytes. Each table is read ROUNDS times by each build, the two builds
# taking turns; the best time of each is reported.
#
# Usage: compare_cli_rows.sh BEFORE_CLI AFTER_CLI DATADIR DATABASE TABLE [TABLE...]
#   e.g. compare_cli_rows.sh /tmp/old/quarrimend-cli build/cli/quarrimend-cli \
#          build/innodb-bench-data/data bench inno_rows
# ROUNDS (default 3) sets the number of rounds.
set -euo pipefail

[ $# -ge 5 ] || { echo "usage: $(basename "$0") BEFORE_CLI AFTER_CLI DATADIR DATABASE TABLE..." >&2; exit 2; }
before=$1 after=$2 data=$3 db=$4
shift 4
rounds=${ROUNDS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds (with fractions) that one command takes, its output into a file.
time_one() {
  local cli=$1 table=$2 out=$3 start end
  start=$(date +%s.%N)
  "$cli" rows "$data" "$db" "$table" --all --exact --format tsv > "$out"
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }' 
}

best() { sort -g | head -1; }

printf '%-24s %12s %12s %8s  %s\n' table before/s after/s ratio output
for table in "$@"; do
  : > "$work/b.times"
  : > "$work/a.times"
  for ((r = 0; r < rounds; r++)); do
    time_one "$before" "$table" "$work/b.out" >> "$work/b.times"
    time_one "$after" "$table" "$work/a.out" >> "$work/a.times"
  done
  b=$(best < "$work/b.times")
  a=$(best < "$work/a.times")
  same=identical
  cmp -s "$work/b.out" "$work/a.out" || same=DIFFERENT
  printf '%-24s %12.3f %12.3f %8.2f  %s (%s lines)\n' "$table" "$b" "$a" "$(awk -v b="$b" -v a="$a" 'BEGIN { print b / a }')" "$same" \
    "$(wc -l < "$work/a.out")"
done
