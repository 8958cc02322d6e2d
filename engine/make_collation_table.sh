#!/usr/bin/env bash
# Writes the collation table "collation (2)" beside this script from what a
# MariaDB server reports about its collations.
#
# Usage: engine/make_collation_table.sh [OUTFILE]
#
# One record per collation number, sorted by number; every integer is a u32,
# little-endian: number, minimum bytes per character, maximum bytes per
# character, name length, name, character set name length, character set name.
#
# The numbers and names come from information_schema.COLLATION_CHARACTER_SET_
# APPLICABILITY, which lists every collation with a number, including the
# UCA 14.0.0 collations a table may be created with (numbers from 2048 up)
# that information_schema.COLLATIONS shows without a number. The maximum bytes
# per character is CHARACTER_SETS.MAXLEN; the minimum is 2 for ucs2, utf16 and
# utf16le, 4 for utf32 and 1 for every other character set.
set -euo pipefail
# Name lengths are counted in bytes.
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/../tests/server/mariadb-lib.sh"

outfile=${1:-"$here/collation (2)"}

workdir=$(qm_make_workdir qmcol)
trap 'qm_server_kill; rm -rf "$workdir"' EXIT
trap 'exit 1' INT TERM

qm_server_start "$workdir"
rows=$(qm_sql --batch --raw --skip-column-names -e "
  SELECT a.ID, a.FULL_COLLATION_NAME, a.CHARACTER_SET_NAME, s.MAXLEN
  FROM information_schema.COLLATION_CHARACTER_SET_APPLICABILITY a
  JOIN information_schema.CHARACTER_SETS s USING (CHARACTER_SET_NAME)
  WHERE a.ID IS NOT NULL
  ORDER BY a.ID") || qm_fail "cannot read the collations"
qm_server_stop

u32le() {
  local v=$1
  printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $(((v >> 8) & 255)))"
  printf "\\x$(printf %02x $(((v >> 16) & 255)))\\x$(printf %02x $(((v >> 24) & 255)))"
}

tmp_out="$workdir/collation.bin"
: >"$tmp_out"
previous=-1
count=0
while IFS=$'\t' read -r id name charset maxlen; do
  [ -n "$id" ] || continue
  [ "$id" -gt "$previous" ] || qm_fail "collation number $id listed twice"
  previous=$id
  case $charset in
    ucs2|utf16|utf16le) minlen=2 ;;
    utf32) minlen=4 ;;
    *) minlen=1 ;;
  esac
  {
    u32le "$id"; u32le "$minlen"; u32le "$maxlen"
    u32le "${#name}"; printf '%s' "$name"
    u32le "${#charset}"; printf '%s' "$charset"
  } >>"$tmp_out"
  count=$((count + 1))
done <<<"$rows"
[ "$count" -gt 0 ] || qm_fail "the server listed no collations"

mv "$tmp_out" "$outfile"
echo "$outfile: $count collations"
