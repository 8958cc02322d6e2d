#!/usr/bin/env bash
# The damage campaign. A private MariaDB writes a small data folder: a
# MyISAM table of fixed-length rows, one of variable-length rows, an InnoDB
# table in its own .ibd and one inside ibdata1, each a few thousand rows.
# campaign.py then damages copies of it, one mutation per copy, runs the
# tool on each under a time and memory limit and measures what came back.
#
# Usage: campaign.sh QUARRIMEND-CLI [CAMPAIGN-OPTION]...
#   e.g. campaign.sh build/cli/quarrimend-cli --copies 1000 --seed 7
# (campaign.py --help lists the options; a failed copy prints the options
# that replay it alone.)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/../server/mariadb-lib.sh"

[ $# -ge 1 ] || { echo "usage: $(basename "$0") QUARRIMEND-CLI [CAMPAIGN-OPTION]..." >&2; exit 2; }
cli=$1
shift
[ -x "$cli" ] || { echo "$(basename "$0"): $cli is not an executable" >&2; exit 2; }

work=$(qm_make_workdir qmdamage)
trap 'qm_server_kill; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

started=$SECONDS
qm_server_start "$work"
# The two InnoDB tables have the same columns, so that the mutations that
# need the record layout find it the same in both.
qm_sql <<'SQL' || qm_fail "cannot make the tables"
CREATE DATABASE d;
USE d;
SET GLOBAL innodb_file_per_table = 1;
CREATE TABLE m_fixed (id INT NOT NULL PRIMARY KEY, code CHAR(12) NOT NULL, name VARCHAR(40) NULL,
  amount DECIMAL(12,2) NULL, made DATETIME NOT NULL, ratio DOUBLE NULL) ENGINE=MyISAM ROW_FORMAT=FIXED;
INSERT INTO m_fixed SELECT seq, CONCAT('c', seq % 97), IF(seq % 11 = 0, NULL, CONCAT('näme ', REPEAT('x', seq % 30))),
  IF(seq % 7 = 0, NULL, CAST(seq AS SIGNED) * 1.25 - 900), '2001-02-03 04:05:06' + INTERVAL seq HOUR,
  IF(seq % 5 = 0, NULL, seq / 3) FROM seq_1_to_3000;
CREATE TABLE m_dynamic (id INT NOT NULL PRIMARY KEY, name VARCHAR(200) NULL, note TEXT NULL,
  qty INT NULL, day DATE NULL) ENGINE=MyISAM;
INSERT INTO m_dynamic SELECT seq, IF(seq % 13 = 0, NULL, REPEAT(CHAR(97 + seq % 26), seq % 90)),
  IF(seq % 3 = 0, NULL, CONCAT('€ ', REPEAT('note ', seq % 40))), IF(seq % 4 = 0, NULL, CAST(seq AS SIGNED) * 37 - 50000),
  '1999-12-31' + INTERVAL seq DAY FROM seq_1_to_3000;
CREATE TABLE i_file (id INT NOT NULL PRIMARY KEY, name VARCHAR(200) NULL, amount DECIMAL(12,2) NULL,
  made DATETIME(3) NULL, note TEXT NULL, flags SET('a','b','c') NULL) ENGINE=InnoDB;
INSERT INTO i_file SELECT seq, IF(seq % 13 = 0, NULL, CONCAT('ñ', REPEAT(CHAR(65 + seq % 26), seq % 70))),
  IF(seq % 6 = 0, NULL, seq * 2.5), '2015-06-07 08:09:10.123' + INTERVAL seq MINUTE,
  IF(seq % 5 = 0, NULL, REPEAT('text ', seq % 50)), IF(seq % 8 = 0, NULL, seq % 8) FROM seq_1_to_3000;
SET GLOBAL innodb_file_per_table = 0;
CREATE TABLE i_shared LIKE i_file;
INSERT INTO i_shared SELECT * FROM i_file;
SET GLOBAL innodb_file_per_table = 1;
FLUSH TABLES;
SQL
# The clustered index of each InnoDB table, by which its pages are found.
qm_sql --batch --skip-column-names -e "
  SELECT SUBSTRING_INDEX(t.NAME, '/', -1), i.INDEX_ID FROM information_schema.INNODB_SYS_INDEXES i
  JOIN information_schema.INNODB_SYS_TABLES t ON t.TABLE_ID = i.TABLE_ID
  WHERE t.NAME LIKE 'd/%' AND i.NAME = 'PRIMARY'" >"$work/index-ids" ||
  qm_fail "cannot list the clustered indexes"
qm_server_stop
qm_clean_data_folder "$QM_SERVER_DIR/data"
echo "campaign: fixture made in $((SECONDS - started))s"

python3 -B "$here/campaign.py" --cli "$cli" --data "$QM_SERVER_DIR/data" --index-ids "$work/index-ids" \
  --work "$work" "$@"
