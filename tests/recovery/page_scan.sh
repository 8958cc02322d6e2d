#!/usr/bin/env bash
# The page scan against a real server. A private MariaDB writes a
# 30,000-row InnoDB table; copies of its .ibd are then damaged by hand:
#   links    the next-page links of three leaf pages cut
#   levels   the same, and a page of the level above the leaves zeroed
#   leaf     the same as levels, and one leaf page zeroed as well
#   root     (on a fresh copy) the clustered index root zeroed
# For each copy,
#   quarrimend-cli rows DATA d big --scan --all --exact --format tsv
# must give every row of every leaf page left whole, each once, equal to the
# server's SELECT (compared sorted: the scan reads in page order). Without
# --scan the damaged levels make the tool scan by itself. Rows deleted on a
# server that does not purge (every 50th, none on the leaf zeroed last) come
# back with --deleted from every leaf page, those the tree no longer reaches
# included, each once.
#
# Usage: page_scan.sh QUARRIMEND-CLI
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/../server/mariadb-lib.sh"

[ $# -eq 1 ] || { echo "usage: $(basename "$0") QUARRIMEND-CLI" >&2; exit 2; }
cli=$1
[ -x "$cli" ] || { echo "$(basename "$0"): $cli is not an executable" >&2; exit 2; }

work=$(qm_make_workdir qmscan)
trap 'qm_server_kill; [ -n "${QM_KEEP:-}" ] || rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

qm_server_start "$work"
qm_sql <<'SQL' || qm_fail "cannot make the table"
CREATE DATABASE d;
USE d;
-- A long key: node pointers take a lot of room, so the tree has levels
-- above the leaves besides the root.
CREATE TABLE d.big (k VARCHAR(160) NOT NULL PRIMARY KEY, id INT NOT NULL, amount DECIMAL(12,2) NULL,
  made DATETIME NOT NULL, note VARCHAR(100) NULL) ENGINE=InnoDB;
INSERT INTO d.big SELECT CONCAT(LPAD(seq, 8, '0'), REPEAT('k', 140)), seq, IF(seq % 9 = 0, NULL, seq * 3.5),
  '2010-01-01' + INTERVAL seq MINUTE, IF(seq % 4 = 0, NULL, REPEAT(CHAR(65 + seq % 26), seq % 60))
  FROM seq_1_to_30000;
SQL
qm_server_stop
data=$QM_SERVER_DIR/data
ibd=$data/d/big.ibd

page_size=16384
pages=$(($(stat -c %s "$ibd") / page_size))
# Big-endian unsigned integer of LEN bytes at byte OFF of FILE.
read_be() { od -An -tu1 -j "$2" -N "$3" "$1" | awk '{ for (i = 1; i <= NF; i++) v = v * 256 + $i } END { print v + 0 }'; }
# Writes the big-endian VALUE as LEN bytes at byte OFF of FILE.
write_be() {
  local file=$1 off=$2 len=$3 value=$4 bytes="" i
  for ((i = len - 1; i >= 0; i--)); do bytes+=$(printf '\\x%02x' $(((value >> (8 * i)) & 255))); done
  printf "$bytes" | dd of="$file" bs=1 seek="$off" conv=notrunc status=none
}
zero_page() { dd if=/dev/zero of="$1" bs="$page_size" seek="$2" count=1 conv=notrunc status=none; }

# The index pages of the clustered index (the root's index id) by level.
root_id=$(read_be "$ibd" $((3 * page_size + 66)) 8)
leaves=() uppers=()
for ((p = 3; p < pages; p++)); do
  [ "$(read_be "$ibd" $((p * page_size + 24)) 2)" -eq 17855 ] || continue
  [ "$(read_be "$ibd" $((p * page_size + 66)) 8)" = "$root_id" ] || continue
  if [ "$(read_be "$ibd" $((p * page_size + 64)) 2)" -eq 0 ]; then leaves+=("$p"); else uppers+=("$p"); fi
done
echo "page_scan: ${#leaves[@]} leaf pages, ${#uppers[@]} pages above them"
[ "${#leaves[@]}" -ge 20 ] && [ "${#uppers[@]}" -ge 2 ] || qm_fail "the table is too small to damage"

# Damage, one level of it per copy, each on top of the one before.
cut_links() { for p in "${leaves[3]}" "${leaves[10]}" "${leaves[17]}"; do write_be "$ibd" $((p * page_size + 12)) 4 4294967295; done; }
# A page above the leaves other than the root.
upper=${uppers[0]}
[ "$upper" -ne 3 ] || upper=${uppers[1]}
victim=${leaves[6]}
victim_rows=$(read_be "$ibd" $((victim * page_size + 54)) 2)

# The id of the first row of a leaf page: its key starts with the id's 8
# digits, and the infimum (at 99) links to it.
first_id() {
  local base=$(($1 * page_size)) rel
  rel=$(read_be "$ibd" $((base + 97)) 2)
  dd if="$ibd" bs=1 skip=$((base + (99 + rel) % 65536)) count=8 status=none | tr -dc 0-9 | sed 's/^0*//'
}
# The victim's rows: from its first id up to the first id of the leaf after
# it in key order (its next-page link).
victim_first=$(first_id "$victim")
after_victim=99999999
next=$(read_be "$ibd" $((victim * page_size + 12)) 4)
[ "$next" -eq 4294967295 ] || after_victim=$(first_id "$next")
[ -n "$victim_first" ] && [ -n "$after_victim" ] || qm_fail "cannot read the keys of the leaf pages"
# Deleted by a server that does not purge: the records stay, delete-marked.
doomed="id % 50 = 7 AND id NOT BETWEEN $victim_first AND $after_victim"
qm_server_start_on_copy "$data" "$work/nopurge" --innodb-force-recovery=2
qm_query_to_file "$work/deleted.tsv" "SELECT * FROM d.big WHERE $doomed ORDER BY k"
qm_sql -e "DELETE FROM d.big WHERE $doomed" || qm_fail "cannot delete without purge"
qm_query_to_file "$work/expected.tsv" "SELECT * FROM d.big ORDER BY k"
qm_server_stop
data=$work/nopurge/data
ibd=$data/d/big.ibd
cp "$ibd" "$work/big.ibd.orig"
echo "page_scan: $(($(wc -l <"$work/deleted.tsv") - 1)) rows deleted"

check() {
  local name=$1 lost=$2 opts=$3 out="$work/$1${3// /}.tsv" status=0
  "$cli" rows "$data" d big $opts --all --exact --format tsv >"$out" 2>"$work/err" || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    fail "$name $opts: exit $status: $(cat "$work/err")"
    return
  fi
  local want=$(($(wc -l <"$work/expected.tsv") - 1 - lost))
  local got=$(($(wc -l <"$out") - 1))
  local dupes unknown
  dupes=$(tail -n +2 "$out" | sort | uniq -d | wc -l)
  # Every row listed is one of the server's.
  unknown=$(comm -23 <(tail -n +2 "$out" | sort) <(tail -n +2 "$work/expected.tsv" | sort) | wc -l)
  echo "page_scan: $name $opts: $got rows of $want, $dupes repeated, $unknown not the server's; $(cat "$work/err")"
  [ "$got" -eq "$want" ] && [ "$dupes" -eq 0 ] && [ "$unknown" -eq 0 ] || fail "$name $opts"
}

# The deleted rows: exactly those of deleted.tsv, each once (their last
# column, unknown_columns, is empty: nothing of them was written over).
check_deleted() {
  local name=$1 opts=$2 out="$work/$1-deleted${2// /}.tsv" status=0
  "$cli" rows "$data" d big --deleted $opts --all --exact --format tsv >"$out" 2>"$work/err" || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    fail "$name --deleted $opts: exit $status: $(cat "$work/err")"
    return
  fi
  if cmp -s <(tail -n +2 "$out" | sed 's/\t$//' | sort) <(tail -n +2 "$work/deleted.tsv" | sort); then
    echo "page_scan: $name --deleted $opts: the $(($(wc -l <"$out") - 1)) deleted rows"
  else
    fail "$name --deleted $opts: $(($(wc -l <"$out") - 1)) rows, not the deleted ones"
  fi
}

cut_links
check links 0 --scan
check links 0 ""
check_deleted links ""
zero_page "$ibd" "$upper"
check levels 0 --scan
check levels 0 ""
check_deleted levels --scan
check_deleted levels ""
zero_page "$ibd" "$victim"
check leaf "$victim_rows" --scan
check_deleted leaf --scan
# A copy whose clustered index root alone is zeroed: every row, by the
# page scan the tool takes on by itself.
cp "$work/big.ibd.orig" "$ibd"
zero_page "$ibd" 3
check root 0 ""

if [ "$failures" -ne 0 ]; then
  echo "page_scan: $failures failures" >&2
  exit 1
fi
echo "page_scan: passed"
