#!/usr/bin/env bash
# Reading never writes: every read path of the command-line tool and of the
# desktop program runs over a server-made data folder under strace, and
#   - no file under the folder is opened for writing, created, truncated,
#     renamed, removed or has its mode, owner or times changed;
#   - every file's content (SHA-256), size and modification time are the same
#     afterwards.
# The read paths: the catalogue; every table's structure, every page in
# order (--all), a single page, the exact values, deleted rows and the page
# scan; every view and trigger; the export as scripts (with deleted rows) and
# into a server; the desktop program's Open, table choice, paging and
# deleted rows.
#
# Usage: files_unchanged.sh QUARRIMEND-CLI QUARRIMEND|- DATADIR...
# The desktop program is "-" in a build without Qt.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/../server/mariadb-lib.sh"

[ $# -ge 3 ] || { echo "usage: $(basename "$0") QUARRIMEND-CLI QUARRIMEND|- DATADIR..." >&2; exit 2; }
cli=$1
program=$2
[ "$program" != - ] || program=
shift 2
command -v strace > /dev/null || { echo "strace is missing (scripts/setup.sh installs it)" >&2; exit 1; }
# LeakSanitizer cannot work in a traced process (it stops the process's
# threads with ptrace itself): in a sanitizer build, leaks are left to the
# other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work=$(qm_make_workdir qmro)
trap 'qm_server_kill; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Content, size and modification time (to the nanosecond) of every file.
snapshot() {
  (cd "$data" && find . -type f -print0 | sort -z |
     xargs -0 stat --format '%n %s %.9Y' &&
   find . -type f -print0 | sort -z | xargs -0 sha256sum)
}

# Runs a command under strace, every process it starts included, recording
# each system call that names a file; a status other than 0 (read) or 3
# (read, with damage reported) is a failure of its own.
traced=0
run() {
  local what=$1
  shift
  traced=$((traced + 1))
  local status=0
  strace -f -qq -y -e trace=%file,ftruncate -o "$work/traces/$traced.trace" "$@" \
    > "$work/out/$traced.out" 2> "$work/out/$traced.err" || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    fail "$what ended with status $status: $(head -c 300 "$work/out/$traced.err")"
  fi
}

qm_server_start "$work"
password=files-unchanged
qm_create_account quarrimend "$password"
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"

for folder in "$@"; do
  data=$(cd "$folder" && pwd)
  rm -rf "$work/traces" "$work/out" "$work/scripts"
  mkdir -p "$work/traces" "$work/out"
  snapshot > "$work/before"

  run "catalogue" "$cli" catalogue "$data"
  catalogue=$work/out/$traced.out

  # The catalogue's nodes: a database at indent 4, its Tables/Views/Trigger
  # groups at 6, their members at 8.
  awk '
    /^    [^ ]/    { db = substr($0, 5); next }
    /^      [^ ]/  { group = substr($0, 7); next }
    /^        [^ ]/ { name = substr($0, 9); sub(/ \(no \.frm\)$/, "", name);
                      print group "\t" db "\t" name }
  ' "$catalogue" > "$work/nodes"
  [ -s "$work/nodes" ] || fail "$data: the catalogue lists nothing"

  tables=0
  while IFS=$'\t' read -r group db name; do
    case $group in
      Tables)
        tables=$((tables + 1))
        run "keys $db.$name" "$cli" keys "$data" "$db" "$name"
        run "rows $db.$name" "$cli" rows "$data" "$db" "$name" --all --exact --format tsv
        # A second page only where there is one (a page holds 1000 rows).
        if [ "$(wc -l < "$work/out/$traced.out")" -gt 1001 ]; then
          run "rows --page 2 $db.$name" "$cli" rows "$data" "$db" "$name" --page 2
        fi
        run "rows --deleted $db.$name" "$cli" rows "$data" "$db" "$name" --deleted --all
        ;;
      Views) run "view $db.$name" "$cli" view "$data" "$db" "$name" ;;
      Trigger) run "trigger $db.$name" "$cli" trigger "$data" "$db" "$name" ;;
    esac
  done < "$work/nodes"

  # The page scan reads every page of a tablespace.
  run "rows --scan innodb_rows.rows_2500" "$cli" rows "$data" innodb_rows rows_2500 --scan --all

  run "export --script" "$cli" export "$data" --script "$work/scripts" --deleted
  # A table the server already has is skipped: the second folder's export
  # still reads every table.
  QUARRIMEND_PASSWORD=$password run "export --server" "$cli" export "$data" \
    --server 127.0.0.1 --port "$QM_SERVER_PORT" --user quarrimend

  if [ -n "$program" ]; then
    for table in innodb_rows/rows_2500 myisam_rows/rows_2500_dynamic aria_rows/rows_2500_page \
                 deleted_rows/shelf; do
      XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen \
        run "the desktop program on $table" "$program" --open "$data" --select "$table" \
          --next --previous --save-page "$work/page.tsv" --deleted --next --live --quit
    done
  fi

  # Every call that could change a file, when it names one under the folder.
  # strace -y prints the path behind a descriptor, so calls relative to an
  # open directory are caught too.
  grep -h -F -- "$data/" "$work"/traces/*.trace |
    grep -E '(^|[^a-z_])(open|openat|openat2|creat)\(.*(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC)|(^|[^a-z_])(truncate|ftruncate|rename|renameat|renameat2|unlink|unlinkat|rmdir|mkdir|mkdirat|link|linkat|symlink|symlinkat|chmod|fchmodat|chown|fchownat|lchown|utime|utimes|utimensat|futimesat|mknod|mknodat|setxattr|lsetxattr|removexattr|lremovexattr)\(' \
    > "$work/writes" || true
  if [ -s "$work/writes" ]; then
    fail "$data: calls that change files under the data folder:"
    head -20 "$work/writes" >&2
  fi

  # The trace must have seen the folder being read at all.
  opened=$(grep -h -F -- "$data/" "$work"/traces/*.trace | grep -c -E 'open(at)?\(' || true)
  [ "$opened" -gt 0 ] || fail "$data: strace saw no file of the folder being opened"

  snapshot > "$work/after"
  if ! cmp -s "$work/before" "$work/after"; then
    fail "$data: files changed:"
    diff "$work/before" "$work/after" | head -20 >&2
  fi
  echo "$data: $tables tables; $opened opens of its files, none for writing; every file unchanged"
done
qm_server_stop

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "ok: $traced commands traced, no data file changed"
