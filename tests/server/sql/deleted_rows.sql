-- Rows deleted from a MyISAM table of fixed-length records: their records
-- stay in the data file, marked deleted, their first bytes written over by
-- the link of the free-record list. More than one page of the record list
-- of them, among live rows.
CREATE DATABASE deleted_rows CHARACTER SET latin1;
USE deleted_rows;

CREATE TABLE shelf (
  slot CHAR(10) NOT NULL,
  id INT NOT NULL PRIMARY KEY,
  name CHAR(12) NOT NULL,
  qty SMALLINT NULL
) ENGINE=MyISAM;
INSERT INTO shelf
  SELECT CONCAT('slot', seq), seq, CONCAT('item ', seq), IF(seq % 7 = 0, NULL, seq % 500) FROM seq_1_to_1500;
-- 1200 rows deleted, 300 left.
DELETE FROM shelf WHERE id % 5 <> 0;
