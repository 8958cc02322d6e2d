-- InnoDB tables whose rows the record walks read straight from the pages:
-- the three row formats, clustered keys of every kind, a multi-level tree,
-- values stored on external pages, NULLs, deleted rows and tables altered
-- instantly (added, dropped and moved columns).
CREATE DATABASE innodb_rows CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
USE innodb_rows;

-- A sequence of 30000 numbers to fill tables from.
CREATE TABLE seq (n INT NOT NULL PRIMARY KEY) ENGINE=InnoDB;
SET SESSION max_recursive_iterations = 100000;
INSERT INTO seq
  WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 30000)
  SELECT n FROM s;

-- The same columns in the three row formats: integers at their extremes,
-- fixed and variable strings in two character sets, NULLs.
CREATE TABLE fmt_redundant (
  id INT NOT NULL PRIMARY KEY,
  i8 TINYINT, u8 TINYINT UNSIGNED, i16 SMALLINT, u24 MEDIUMINT UNSIGNED,
  i64 BIGINT, u64 BIGINT UNSIGNED,
  c_l1 CHAR(6) CHARACTER SET latin1, c_u4 CHAR(5) CHARACTER SET utf8mb4,
  v_l1 VARCHAR(20) CHARACTER SET latin1, v_u4 VARCHAR(300) CHARACTER SET utf8mb4,
  bin BINARY(4), vbin VARBINARY(10),
  d DECIMAL(10,2), f FLOAT, db DOUBLE, dt DATE, tm TIME(3), dtm DATETIME(6),
  ts TIMESTAMP NULL, y YEAR, e ENUM('x','y','z'), s SET('a','b','c'), bt BIT(10)
) ENGINE=InnoDB ROW_FORMAT=REDUNDANT;
INSERT INTO fmt_redundant VALUES
  (1, -128, 255, -32768, 16777215, -9223372036854775808, 18446744073709551615,
   'abc', 'äöü', 'latin é', 'grüße 日本', 0x00FF7F80, 0x0102, -12345678.90,
   1.5, -2.25, '2024-02-29', '-838:59:59.000', '2038-01-19 03:14:07.999999',
   '2001-02-03 04:05:06', 2155, 'z', 'a,c', b'1010101010'),
  (2, 127, 0, 32767, 0, 9223372036854775807, 0, '', '', '', '', 0x00000000, '',
   0, 0, 0, '1000-01-01', '00:00:00', '1000-01-01 00:00:00', NULL, 0, 'x', '', b'0'),
  (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4, 0, 1, -1, 1, -1, 1, 'zzzzzz', 'zzzzz', REPEAT('q', 20), REPEAT('ü', 300),
   0x7F7F7F7F, 0xFFFFFFFFFFFFFFFFFFFF, 99999999.99, -1e10, 1e300,
   '9999-12-31', '838:59:59.999', '9999-12-31 23:59:59.999999',
   '1970-01-01 00:00:01', 1901, 'y', 'a,b,c', b'1111111111');
CREATE TABLE fmt_compact LIKE fmt_redundant;
ALTER TABLE fmt_compact ROW_FORMAT=COMPACT;
INSERT INTO fmt_compact SELECT * FROM fmt_redundant;
CREATE TABLE fmt_dynamic LIKE fmt_redundant;
ALTER TABLE fmt_dynamic ROW_FORMAT=DYNAMIC;
INSERT INTO fmt_dynamic SELECT * FROM fmt_redundant;

-- PRIMARY KEY (c, b): the record holds c, then b, then the other columns.
CREATE TABLE key_order (
  a INT NOT NULL, b INT NOT NULL, c VARCHAR(10) NOT NULL, d INT NULL,
  PRIMARY KEY (c, b)
) ENGINE=InnoDB;
INSERT INTO key_order
  SELECT n, n DIV 50, CONCAT('k', n % 50), IF(n % 5 = 0, NULL, n * 3) FROM seq WHERE n <= 2000;

-- No primary key, a UNIQUE key on NOT NULL columns: clustered on (u, w).
CREATE TABLE unique_not_null (
  a INT, u INT NOT NULL, w CHAR(3) NOT NULL, v VARCHAR(8),
  UNIQUE KEY uw (u, w)
) ENGINE=InnoDB;
INSERT INTO unique_not_null
  SELECT IF(n % 4 = 0, NULL, n), 5000 - n, CHAR(65 + n % 26), CONCAT('v', n) FROM seq WHERE n <= 700;

-- A UNIQUE key that allows NULL: clustered on the hidden row id.
CREATE TABLE unique_nullable (
  a INT NOT NULL, u INT NULL, t VARCHAR(12),
  UNIQUE KEY u (u)
) ENGINE=InnoDB;
INSERT INTO unique_nullable
  SELECT n, IF(n % 3 = 0, NULL, n), CONCAT('row ', n) FROM seq WHERE n <= 500;

-- No key at all, ROW_FORMAT=REDUNDANT.
CREATE TABLE no_key_redundant (a INT, t VARCHAR(20)) ENGINE=InnoDB ROW_FORMAT=REDUNDANT;
INSERT INTO no_key_redundant SELECT n % 10, REPEAT('x', n % 21) FROM seq WHERE n <= 300;

-- 30000 rows: a tree of more than one level.
CREATE TABLE many_rows (
  id INT NOT NULL PRIMARY KEY, v VARCHAR(40) NOT NULL, n INT
) ENGINE=InnoDB;
INSERT INTO many_rows SELECT n, CONCAT('value number ', n), IF(n % 11 = 0, NULL, n * 7) FROM seq;

-- 2,500 rows for paging: batches of 1000, 1000 and 500.
CREATE TABLE rows_2500 (id INT NOT NULL PRIMARY KEY, label VARCHAR(20) NULL) ENGINE=InnoDB;
INSERT INTO rows_2500 SELECT n, IF(n % 7 = 0, NULL, CONCAT('row ', n)) FROM seq WHERE n <= 2500;

-- Values beyond 8 KB and 16 KB: stored on external pages. The COMPACT and
-- REDUNDANT formats keep a 768-byte prefix in the record, DYNAMIC none.
CREATE TABLE long_dynamic (
  id INT NOT NULL PRIMARY KEY, t LONGTEXT, b LONGBLOB, v VARCHAR(12000) CHARACTER SET latin1
) ENGINE=InnoDB ROW_FORMAT=DYNAMIC;
INSERT INTO long_dynamic VALUES
  (1, REPEAT('abcdefghij', 1000), REPEAT(0x00FF, 10000), REPEAT('v', 9000)),
  (2, REPEAT('ü', 20000), NULL, 'short'),
  (3, 'short text', 0x0102, NULL),
  (4, REPEAT(CONCAT('line ', 'x'), 9000), REPEAT(0xAB, 70000), REPEAT('w', 12000));
CREATE TABLE long_compact LIKE long_dynamic;
ALTER TABLE long_compact ROW_FORMAT=COMPACT;
INSERT INTO long_compact SELECT * FROM long_dynamic;
CREATE TABLE long_redundant LIKE long_dynamic;
ALTER TABLE long_redundant ROW_FORMAT=REDUNDANT;
INSERT INTO long_redundant SELECT * FROM long_dynamic;

-- Deleted rows: the server shows none of them.
CREATE TABLE with_deleted (id INT NOT NULL PRIMARY KEY, t VARCHAR(10)) ENGINE=InnoDB;
INSERT INTO with_deleted SELECT n, CONCAT('d', n) FROM seq WHERE n <= 400;
DELETE FROM with_deleted WHERE id % 3 = 0;

-- An empty table.
CREATE TABLE empty_table (id INT NOT NULL PRIMARY KEY, t TEXT) ENGINE=InnoDB;

-- Columns added instantly: older records hold fewer fields.
CREATE TABLE instant_add (id INT NOT NULL PRIMARY KEY, a VARCHAR(10)) ENGINE=InnoDB;
INSERT INTO instant_add SELECT n, CONCAT('a', n) FROM seq WHERE n <= 50;
ALTER TABLE instant_add ADD COLUMN b INT NOT NULL DEFAULT 7, ALGORITHM=INSTANT;
INSERT INTO instant_add (id, a, b) SELECT n, CONCAT('a', n), n FROM seq WHERE n > 50 AND n <= 80;
ALTER TABLE instant_add ADD COLUMN c VARCHAR(10) DEFAULT 'dflt', ADD COLUMN d INT NULL,
  ALGORITHM=INSTANT;
INSERT INTO instant_add SELECT n, CONCAT('a', n), n, CONCAT('c', n), n * 2 FROM seq
  WHERE n > 80 AND n <= 100;
UPDATE instant_add SET a = 'updated' WHERE id IN (10, 60);

-- The same in the REDUNDANT format.
CREATE TABLE instant_add_redundant (id INT NOT NULL PRIMARY KEY, a VARCHAR(10))
  ENGINE=InnoDB ROW_FORMAT=REDUNDANT;
INSERT INTO instant_add_redundant SELECT n, CONCAT('a', n) FROM seq WHERE n <= 50;
ALTER TABLE instant_add_redundant ADD COLUMN b INT NOT NULL DEFAULT 7, ALGORITHM=INSTANT;
INSERT INTO instant_add_redundant (id, a, b) SELECT n, CONCAT('a', n), n FROM seq
  WHERE n > 50 AND n <= 80;

-- A column dropped instantly, another moved: the records keep the dropped
-- column's bytes and their old field order.
CREATE TABLE instant_drop (
  id INT NOT NULL PRIMARY KEY, x VARCHAR(10), y INT, z CHAR(2) NOT NULL DEFAULT 'zz'
) ENGINE=InnoDB;
INSERT INTO instant_drop SELECT n, CONCAT('x', n), n * 10, 'ab' FROM seq WHERE n <= 60;
ALTER TABLE instant_drop DROP COLUMN x, ALGORITHM=INSTANT;
INSERT INTO instant_drop SELECT n, n * 10, 'cd' FROM seq WHERE n > 60 AND n <= 90;
ALTER TABLE instant_drop MODIFY z CHAR(2) NOT NULL DEFAULT 'zz' FIRST, ALGORITHM=INSTANT;
ALTER TABLE instant_drop ADD COLUMN w INT DEFAULT 5 AFTER z, ALGORITHM=INSTANT;
INSERT INTO instant_drop (z, w, id, y) SELECT 'ef', n, n, n FROM seq WHERE n > 90 AND n <= 100;

-- Long keys: few node pointers fit on a page, so 3000 rows make a tree of
-- three levels (the damage tests zero a page of the middle level).
CREATE TABLE deep_tree (
  k VARCHAR(500) CHARACTER SET latin1 NOT NULL PRIMARY KEY, n INT NOT NULL
) ENGINE=InnoDB;
INSERT INTO deep_tree SELECT LPAD(n, 500, 'k'), n FROM seq WHERE n <= 3000;
