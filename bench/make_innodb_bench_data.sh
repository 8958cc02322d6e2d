#!/usr/bin/env bash
# Builds the data folder the InnoDB benchmark reads: a table of 1,000,000 rows
# in its own tablespace (innodb_file_per_table, the server's default) written
# by a private MariaDB. Every 1000th row holds a 20,000-byte TEXT value, kept
# on BLOB pages.
#
# Usage: make_innodb_bench_data.sh OUTDIR   (e.g. build/innodb-bench-data)
# OUTDIR/data/ibdata1 and OUTDIR/data/bench/inno_rows.{frm,ibd} are left behind.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/../tests/server/mariadb-lib.sh"

[ $# -eq 1 ] || { echo "usage: $(basename "$0") OUTDIR" >&2; exit 2; }
outdir=$1
case $outdir in
  ""|/) echo "$(basename "$0"): refusing OUTDIR '$outdir'" >&2; exit 1 ;;
esac

workdir=$(qm_make_workdir qmibench)
trap 'qm_server_kill; rm -rf "$workdir"' EXIT
trap 'exit 1' INT TERM

qm_server_start "$workdir" --innodb-file-per-table=1
qm_sql <<'SQL' || qm_fail "building the table failed"
CREATE DATABASE bench CHARACTER SET utf8mb4;
USE bench;
CREATE TABLE inno_rows (
  id INT NOT NULL PRIMARY KEY, label VARCHAR(40) NOT NULL, amount DECIMAL(10,2) NULL,
  created DATETIME NULL, flag TINYINT NOT NULL, note TEXT NULL
) ENGINE=InnoDB ROW_FORMAT=DYNAMIC;
INSERT INTO inno_rows
  SELECT seq, CONCAT('label ', seq), seq / 100, '2024-01-01 00:00:00' + INTERVAL seq SECOND, seq % 100,
         IF(seq % 1000 = 0, REPEAT('x', 20000), IF(seq % 3 = 0, NULL, REPEAT('n', seq % 50)))
  FROM seq_1_to_1000000;
SQL
qm_server_stop
qm_clean_data_folder "$workdir/data"
rm -rf "$outdir"
mkdir -p "$outdir"
mv "$workdir/data" "$outdir/data"
