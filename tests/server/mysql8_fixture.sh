#!/usr/bin/env bash
# Builds the server's answers for the MySQL 8 sample tablespaces: runs the
# SQL that made them (SAMPLES/sql/*.sql) on a private MariaDB, as MySQL 8
# ran it, and leaves what make_fixture.sh leaves in OUTDIR (the expected
# rows of database `test`, the samples' database).
#
# Usage: mysql8_fixture.sh OUTDIR SAMPLES
#
# What MySQL 8 did differently is written into the statements: a table
# whose SQL names no character set is utf8mb4 (MySQL 8's default), every
# table is ROW_FORMAT=DYNAMIC, and utf8 means utf8mb3 (as in MariaDB).
# Pasted client transcripts ("mysql> select ..." and the tables after it)
# are not SQL and are dropped, and so is a second, empty version of a table
# after the line "-- below is test data for mysql8.0".
# When SAMPLES does not exist, OUTDIR is left empty (the tests skip).
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $(basename "$0") OUTDIR SAMPLES" >&2; exit 2; }
outdir=$1
samples=$2
here=$(cd "$(dirname "$0")" && pwd)

case $outdir in
  ""|/) echo "$(basename "$0"): refusing OUTDIR '$outdir'" >&2; exit 1 ;;
esac
if [ ! -d "$samples/sql" ]; then
  rm -rf "$outdir"
  mkdir -p "$outdir"
  echo "$(basename "$0"): no samples at $samples; nothing built"
  exit 0
fi

sqldir=$(mktemp -d "${TMPDIR:-/tmp}/qmm8.XXXXXX")
trap 'rm -rf "$sqldir"' EXIT
files=()
for f in "$samples"/sql/*.sql; do
  out="$sqldir/$(basename "$f")"
  {
    echo "CREATE DATABASE IF NOT EXISTS test; USE test;"
    sed -e '/^-- below is test data for mysql8.0/,$d' -e '/^mysql> /,$d' "$f" |
      sed -E -e '/^\)? *ENGINE=InnoDB/{/CHARSET/!s/ENGINE=InnoDB/ENGINE=InnoDB DEFAULT CHARSET=utf8mb4/}' \
             -e '/^\)? *ENGINE=InnoDB/s/;[[:space:]]*$/ ROW_FORMAT=DYNAMIC;/'
  } >"$out"
  files+=("$out")
done
bash "$here/make_fixture.sh" "$outdir" "${files[@]}"
