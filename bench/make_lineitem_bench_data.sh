#!/usr/bin/env bash
# Builds the data folder the speed comparison with the server reads: database
# perf with two tables shaped like the LINEITEM table of the TPC-H benchmark,
# the same rows in both, written by a private MariaDB:
#   lineitem_inno    InnoDB, in its own tablespace
#   lineitem_myisam  MyISAM
# The values are computed from the row number alone, so every build holds the
# same rows: orders of 1 to 7 lines with sparse order keys, dates over
# 1992-1998, the usual ship instructions and modes, comments of up to 43
# characters.
#
# Usage: make_lineitem_bench_data.sh OUTDIR   (e.g. build/lineitem-bench-data)
# ROWS (default 1000000) sets the number of rows of each table.
# OUTDIR/data/perf/lineitem_{inno,myisam}.* and the server's own files are
# left behind; the server is shut down cleanly first.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/../tests/server/mariadb-lib.sh"

[ $# -eq 1 ] || { echo "usage: $(basename "$0") OUTDIR" >&2; exit 2; }
outdir=$1
case $outdir in
  ""|/) echo "$(basename "$0"): refusing OUTDIR '$outdir'" >&2; exit 1 ;;
esac
rows=${ROWS:-1000000}
case $rows in
  ""|*[!0-9]*|0*) echo "$(basename "$0"): ROWS must be a positive whole number, not '$rows'" >&2; exit 2 ;;
esac

workdir=$(qm_make_workdir qmlineitem)
trap 'qm_server_kill; rm -rf "$workdir"' EXIT
trap 'exit 1' INT TERM

started=$SECONDS
# Loading speed over durability: this server's data is thrown away if it
# crashes. The redo log is large enough that the load does not wait for
# checkpoints.
qm_server_start "$workdir" --innodb-file-per-table=1 \
  --innodb-buffer-pool-size=1G --innodb-log-file-size=256M --innodb-log-buffer-size=64M \
  --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 --innodb-autoextend-increment=64 \
  --myisam-sort-buffer-size=256M --bulk-insert-buffer-size=64M \
  --max-heap-table-size=2G --tmp-table-size=2G

columns="
  l_orderkey INT NOT NULL, l_partkey INT NOT NULL, l_suppkey INT NOT NULL,
  l_linenumber INT NOT NULL, l_quantity DECIMAL(15,2) NOT NULL,
  l_extendedprice DECIMAL(15,2) NOT NULL, l_discount DECIMAL(15,2) NOT NULL,
  l_tax DECIMAL(15,2) NOT NULL, l_returnflag CHAR(1) NOT NULL, l_linestatus CHAR(1) NOT NULL,
  l_shipdate DATE NOT NULL, l_commitdate DATE NOT NULL, l_receiptdate DATE NOT NULL,
  l_shipinstruct CHAR(25) NOT NULL, l_shipmode CHAR(10) NOT NULL, l_comment VARCHAR(44) NOT NULL,
  PRIMARY KEY (l_orderkey, l_linenumber)"

# Pseudo-random numbers, a quadratic of a row's slot (or order) number n >= 1
# modulo the prime 2147483647, with different factors per column: the values
# of neighbouring rows share no pattern. Each order has 7 slots, of which its
# first 1 to 7 are lines; enough slots are read for ROWS lines (4 of 7 are
# used on average) and the first ROWS lines kept.
rnd() { echo "(($1 * $1) MOD 2147483647 * $2 + $1 * $3) MOD 2147483647"; }
slots=$(( rows * 2 + 700 ))
qm_sql <<SQL || qm_fail "building the tables failed"
CREATE DATABASE perf CHARACTER SET latin1;
USE perf;
CREATE TABLE lineitem_inno ($columns) ENGINE=InnoDB DEFAULT CHARSET=latin1;
CREATE TABLE lineitem_myisam ($columns) ENGINE=MyISAM DEFAULT CHARSET=latin1;
SET unique_checks = 0, foreign_key_checks = 0;
INSERT INTO lineitem_inno
  SELECT orderkey, partkey, suppkey, linenumber, quantity,
         quantity * (90000 + (partkey DIV 10) MOD 20001 + 100 * (partkey MOD 1000)) / 100,
         discount / 100, tax / 100,
         IF(ship_day + receipt_after <= DATEDIFF('1995-06-17', '1992-01-01'), IF(flag = 0, 'R', 'A'), 'N'),
         IF(ship_day > DATEDIFF('1995-06-17', '1992-01-01'), 'O', 'F'),
         DATE'1992-01-01' + INTERVAL ship_day DAY,
         DATE'1992-01-01' + INTERVAL commit_day DAY,
         DATE'1992-01-01' + INTERVAL ship_day + receipt_after DAY,
         ELT(1 + instruct_at, 'DELIVER IN PERSON', 'COLLECT COD', 'NONE', 'TAKE BACK RETURN'),
         ELT(1 + mode_at, 'REG AIR', 'AIR', 'RAIL', 'SHIP', 'TRUCK', 'MAIL', 'FOB'),
         TRIM(SUBSTRING(
           'furiously regular deposits sleep quickly among the final accounts. '
           'carefully ironic packages wake blithely above the pending requests; '
           'slyly express foxes haggle fluffily against the bold instructions. '
           'even theodolites nag silently beside the unusual asymptotes, '
           'quietly special pinto beans integrate about the careful dependencies. '
           'boldly final ideas use ruthlessly along the regular excuses! '
           'daring platelets cajole slowly across the express frets. ',
           1 + comment_at, 10 + comment_len))
  FROM (
    SELECT (ord DIV 8) * 32 + ord MOD 8 + 1 AS orderkey, line AS linenumber,
           1 + $(rnd x 1103515245 12345) MOD 200000 AS partkey,
           1 + $(rnd x 1664525 1013904223) MOD 10000 AS suppkey,
           1 + $(rnd x 214013 2531011) MOD 50 AS quantity,
           $(rnd x 1140671485 12820163) MOD 11 AS discount,
           $(rnd x 65539 1497032417) MOD 9 AS tax,
           ordered + 1 + $(rnd x 22695477 907633385) MOD 121 AS ship_day,
           ordered + 30 + $(rnd x 134775813 1742012309) MOD 61 AS commit_day,
           1 + $(rnd x 1566083941 69069) MOD 30 AS receipt_after,
           $(rnd x 741103597 1812433253) MOD 2 AS flag,
           $(rnd x 1597334677 362436069) MOD 4 AS instruct_at,
           $(rnd x 2024337511 521288629) MOD 7 AS mode_at,
           $(rnd x 1812433253 1234567891) MOD 400 AS comment_at,
           $(rnd x 1299709 2038074743) MOD 34 AS comment_len
    FROM (
      SELECT slot + 1 AS x, slot DIV 7 AS ord, slot MOD 7 + 1 AS line,
             $(rnd "(slot DIV 7 + 1)" 1719664120 48271) MOD 2254 AS ordered
      FROM (
        SELECT seq AS slot FROM seq_0_to_$slots
        WHERE seq MOD 7 < 1 + $(rnd "(seq DIV 7 + 1)" 1624164495 16807) MOD 7
        ORDER BY seq LIMIT $rows
      ) AS line_slots
    ) AS line_numbers
  ) AS line_values;
INSERT INTO lineitem_myisam SELECT * FROM lineitem_inno;
SQL

counts=$(qm_sql --batch --skip-column-names -e \
  "SELECT (SELECT COUNT(*) FROM perf.lineitem_inno), (SELECT COUNT(*) FROM perf.lineitem_myisam)") ||
  qm_fail "counting the rows failed"
[ "$counts" = "$rows	$rows" ] || qm_fail "expected $rows rows in each table, found: $counts"

qm_server_stop
qm_clean_data_folder "$workdir/data"
rm -rf "$outdir"
mkdir -p "$outdir"
mv "$workdir/data" "$outdir/data"
echo "$(basename "$0"): $rows rows in perf.lineitem_inno and perf.lineitem_myisam," \
  "built in $(( SECONDS - started )) s, in $outdir/data"
