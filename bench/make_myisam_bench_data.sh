#!/usr/bin/env bash
# Builds the data folder the MyISAM benchmark reads: two tables of 1,000,000
# rows written by a private MariaDB, one with fixed-length records and one
# with variable-length records (VARCHAR and TEXT).
#
# Usage: make_myisam_bench_data.sh OUTDIR   (e.g. build/bench-data)
# OUTDIR/data/bench/{fixed_rows,dynamic_rows}.{frm,MYI,MYD} are left behind.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/../tests/server/mariadb-lib.sh"

[ $# -eq 1 ] || { echo "usage: $(basename "$0") OUTDIR" >&2; exit 2; }
outdir=$1
case $outdir in
  ""|/) echo "$(basename "$0"): refusing OUTDIR '$outdir'" >&2; exit 1 ;;
esac

workdir=$(qm_make_workdir qmbench)
trap 'qm_server_kill; rm -rf "$workdir"' EXIT
trap 'exit 1' INT TERM

qm_server_start "$workdir"
qm_sql <<'SQL' || qm_fail "building the tables failed"
CREATE DATABASE bench CHARACTER SET utf8mb4;
USE bench;
CREATE TABLE fixed_rows (
  id INT NOT NULL, label CHAR(20) CHARACTER SET latin1 NOT NULL, amount DECIMAL(10,2) NULL,
  created DATETIME NULL, flag TINYINT NOT NULL
) ENGINE=MyISAM;
INSERT INTO fixed_rows
  SELECT seq, CONCAT('label ', seq), seq / 100, '2024-01-01 00:00:00' + INTERVAL seq SECOND, seq % 100
  FROM seq_1_to_1000000;
CREATE TABLE dynamic_rows (
  id INT NOT NULL, name VARCHAR(40) NOT NULL, note TEXT NULL, amount DOUBLE NULL
) ENGINE=MyISAM;
INSERT INTO dynamic_rows
  SELECT seq, CONCAT('name ', seq), IF(seq % 3 = 0, NULL, REPEAT('n', seq % 50)), seq / 7
  FROM seq_1_to_1000000;
SQL
qm_server_stop
qm_clean_data_folder "$workdir/data"
rm -rf "$outdir"
mkdir -p "$outdir"
mv "$workdir/data" "$outdir/data"
