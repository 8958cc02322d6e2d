#!/usr/bin/env bash
# Makes a data folder of many tables for the scan-to-tree measurement: one
# database folder "many" holding COUNT copies (hard links) of a table's files
# from the bundled samples (school.students: .frm, .MYD, .MYI), named
# t000001 ..., and the samples' ibdata1, so the scan asks no question.
# Usage: bench/make_many_tables.sh OUTDIR COUNT [DATABASES]
#   DATABASES (default 1) spreads the tables over that many database folders
#   (many, many2, ...).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 2 ] || { echo "usage: $(basename "$0") OUTDIR COUNT [DATABASES]" >&2; exit 2; }
out=$1
count=$2
databases=${3:-1}
case $out in ""|/) echo "refusing OUTDIR '$out'" >&2; exit 1 ;; esac
src=$here/samples/data/school/students
rm -rf "$out"
mkdir -p "$out"
cp "$here/samples/data/ibdata1" "$out/ibdata1"
for ((d = 1; d <= databases; d++)); do
  db=many; [ "$d" -gt 1 ] && db=many$d
  mkdir -p "$out/$db"
  # A copy in each folder; the tables are hard links to it (same file system).
  for ext in frm MYD MYI; do cp "$src.$ext" "$out/$db/.source.$ext"; done
done
# Tables go round the databases, hard links made by one python3 process
# (a process per link would take minutes for 100,000 tables).
python3 - "$out" "$count" "$databases" <<'PY'
import os, shutil, sys
out, count, databases = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
# A file takes at most about 65,000 links on some file systems: a fresh
# copy of the source every 50,000 tables.
PER_COPY = 50000
for d in range(1, databases + 1):
    folder = os.path.join(out, "many" if d == 1 else "many%d" % d)
    source = {ext: os.path.join(folder, ".source." + ext) for ext in ("frm", "MYD", "MYI")}
    for n, i in enumerate(range(d, count + 1, databases)):
        copy = n // PER_COPY
        for ext in source:
            path = source[ext] + (".%d" % copy if copy else "")
            if copy and n % PER_COPY == 0:
                shutil.copyfile(source[ext], path)
            os.link(path, os.path.join(folder, "t%06d.%s" % (i, ext)))
    for name in os.listdir(folder):
        if name.startswith(".source."):
            os.remove(os.path.join(folder, name))
PY
echo "$out: $count tables in $databases database folder(s)"
