#!/usr/bin/env bash
# Packs every MyISAM table of a server fixture with the server's compression
# tool, for the tests that read compressed tables against the rows of the
# tables they were packed from.
#
# Usage: make_packed_fixture.sh FIXTURE OUTDIR
#
# FIXTURE is a folder made by make_fixture.sh (its server has stopped).
# OUTDIR is replaced. It receives:
#   data/        a copy of FIXTURE/data in which every MyISAM table of every
#                database but the system ones is packed (myisampack) and its
#                keys rebuilt (myisamchk -rq); other tables stay as they are
#   expected*    links to FIXTURE's answers of the server: the rows of the
#                tables before they were packed
#   packed.tsv   "db<TAB>table file name" of every table packed
set -euo pipefail

usage() {
  echo "usage: $(basename "$0") FIXTURE OUTDIR" >&2
  exit 2
}
fail() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

[ $# -eq 2 ] || usage
fixture=$(cd "$1" && pwd)
outdir=$2
case $outdir in
  ""|/) fail "refusing OUTDIR '$outdir'" ;;
esac
[ -d "$fixture/data" ] || fail "no data folder in $fixture"

find_tool() {
  local name
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then command -v "$name"; return 0; fi
    if [ -x "/usr/sbin/$name" ]; then echo "/usr/sbin/$name"; return 0; fi
  done
  return 1
}
pack=$(find_tool myisampack mariadb-myisampack) || fail "myisampack not found"
check=$(find_tool myisamchk mariadb-myisamchk) || fail "myisamchk not found"

rm -rf "$outdir"
mkdir -p "$outdir/tmp"
# A real copy: the tools rewrite the files in place.
cp -a "$fixture/data" "$outdir/data"
for answer in "$fixture"/expected*; do
  ln -s "$answer" "$outdir/$(basename "$answer")"
done

: >"$outdir/packed.tsv"
for folder in "$outdir"/data/*/; do
  db=$(basename "$folder")
  case $db in mysql|performance_schema|sys) continue ;; esac
  for index in "$folder"*.MYI; do
    [ -e "$index" ] || continue
    # --force: the tool refuses tables of fewer than two rows or 1 KiB
    # without it. Its output names the table; it is kept only on failure.
    if ! log=$("$pack" --force --silent --tmpdir="$outdir/tmp" "$index" 2>&1); then
      fail "packing $index failed: $log"
    fi
    if ! log=$("$check" --recover --quick --silent --tmpdir="$outdir/tmp" "$index" 2>&1); then
      fail "rebuilding the keys of $index failed: $log"
    fi
    table=$(basename "$index" .MYI)
    printf '%s\t%s\n' "$db" "$table" >>"$outdir/packed.tsv"
  done
done
rm -rf "$outdir/tmp"
[ -s "$outdir/packed.tsv" ] || fail "no MyISAM table found in $fixture/data"
