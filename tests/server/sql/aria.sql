-- Aria rows: every column type in each row format (PAGE, FIXED, DYNAMIC),
-- crash-safe (TRANSACTIONAL=1) and not, BLOBs on full pages and tail pages,
-- rows updated to longer values (split over several pages), deleted rows,
-- a table of 2,500 rows over several pages, row checksums and an empty
-- table. The reader's rows are compared with SELECT * of each table.
SET time_zone = '+00:00';
SET sql_mode = '';
CREATE DATABASE aria_rows CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
USE aria_rows;

-- Every fixed-size type and strings in several character sets, with
-- extremes, zeros, empty strings and NULLs.
CREATE TABLE types_page (
  id INT NOT NULL,
  ti TINYINT NULL, tiu TINYINT UNSIGNED NULL, si SMALLINT NULL, siu SMALLINT UNSIGNED NULL,
  mi MEDIUMINT NULL, miu MEDIUMINT UNSIGNED NULL, i INT NULL, iu INT UNSIGNED NULL,
  bi BIGINT NULL, biu BIGINT UNSIGNED NULL, z INT(5) UNSIGNED ZEROFILL NULL,
  d65 DECIMAL(65,30) NULL, d10 DECIMAL(10,2) NULL, d9 DECIMAL(9,9) NULL,
  f FLOAT NULL, dbl DOUBLE NULL,
  d DATE NULL, y YEAR NULL, t0 TIME NULL, t3 TIME(3) NULL, t6 TIME(6) NULL,
  dt0 DATETIME NULL, dt6 DATETIME(6) NULL,
  ts0 TIMESTAMP NULL DEFAULT NULL, ts6 TIMESTAMP(6) NULL DEFAULT NULL,
  b1 BIT(1) NULL, b10 BIT(10) NULL, b64 BIT(64) NULL, b8 BIT(8) NOT NULL DEFAULT 0,
  e ENUM('a','b','c') NULL, s SET('x','y','z') NULL,
  c_latin1 CHAR(10) CHARACTER SET latin1 NULL,
  c_utf8 CHAR(10) CHARACTER SET utf8mb4 NULL,
  c_ucs2 CHAR(5) CHARACTER SET ucs2 NULL,
  c_utf32 CHAR(5) CHARACTER SET utf32 NULL,
  c_nn CHAR(6) CHARACTER SET latin1 NOT NULL DEFAULT '',
  v_latin1 VARCHAR(20) CHARACTER SET latin1 NULL,
  v_utf8 VARCHAR(20) CHARACTER SET utf8mb4 NULL,
  v_long VARCHAR(300) CHARACTER SET latin1 NULL,
  v_nn VARCHAR(8) NOT NULL DEFAULT '',
  bin BINARY(6) NULL, vb VARBINARY(10) NULL,
  PRIMARY KEY (id)
) ENGINE=Aria ROW_FORMAT=PAGE TRANSACTIONAL=1;
INSERT INTO types_page VALUES
  (1, -128, 0, -32768, 0, -8388608, 0, -2147483648, 0, -9223372036854775808, 0, 0,
   -99999999999999999999999999999999999.999999999999999999999999999999, -99999999.99,
   -0.999999999, -3.40282e38, -1.7976931348623157e308,
   '1000-01-01', 1901, '-838:59:59', '-00:00:00.001', '-838:59:58.999999',
   '1000-01-01 00:00:00', '1000-01-01 00:00:00.000001',
   '1970-01-01 00:00:01', '1970-01-01 00:00:01.000001',
   b'1', b'1111111111', 0xFFFFFFFFFFFFFFFF, 255, 'c', 'x,y,z',
   'Grüße €', 'Grüße 😀', 'Ωmega', '😀z', 'nn', 'café', 'naïve 日本', REPEAT('x', 300), 'v',
   0x610000000000, 0x00FF00),
  (2, 127, 255, 32767, 65535, 8388607, 16777215, 2147483647, 4294967295,
   9223372036854775807, 18446744073709551615, 4294967295,
   99999999999999999999999999999999999.999999999999999999999999999999, 99999999.99,
   0.999999999, 3.40282e38, 1.7976931348623157e308,
   '9999-12-31', 2155, '838:59:59', '12:34:56.789', '838:59:58.999999',
   '9999-12-31 23:59:59', '9999-12-31 23:59:59.999999',
   '2038-01-19 03:14:07', '2038-01-19 03:14:06.999999',
   b'0', b'1000000001', 0x8000000000000001, 0, 'a', '',
   '  lead', ' spaced  ', ' a ', 'd  ', ' t ', 'trail  ', '  both  ',
   CONCAT(REPEAT('y', 254), ' end'), ' ', 0x20000020, 0x20),
  (3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
   '0000-00-00', 0, '00:00:00', '00:00:00', '00:00:00',
   '0000-00-00 00:00:00', '0000-00-00 00:00:00', '0000-00-00 00:00:00', '0000-00-00 00:00:00',
   b'0', b'0000000000', 0, 0, '', '', '', '', '', '', '', '', '', '', '', '', ''),
  (4, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 170,
   NULL, NULL, NULL, NULL, NULL, NULL, 'x', NULL, NULL, NULL, 'y', NULL, NULL),
  (5, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, 42, 123.45, 0.05, 0.000000001, 1.5, 0.1,
   '2021-03-04', 2021, '-01:02:03', '-01:02:03.004', '-10:05:03.000001',
   '2021-03-04 05:06:07', '2021-03-04 05:06:07.654321',
   '2021-03-04 05:06:07', '2021-03-04 05:06:07.654321',
   b'1', b'0000000001', 1, 1, 'b', 'y', 'a\\b\nc', 'line\nnext', 'q', 't', 'tab	e',
   'a\tb', 'a\\b', REPEAT('z', 255), 'ä', 0x0000000000FF, 0x000000);

-- The same rows in the other formats: PAGE without the crash-safe log,
-- fixed-length and variable-length records.
CREATE TABLE types_page_nolog LIKE types_page;
ALTER TABLE types_page_nolog TRANSACTIONAL=0;
INSERT INTO types_page_nolog SELECT * FROM types_page;
CREATE TABLE types_fixed LIKE types_page;
ALTER TABLE types_fixed ROW_FORMAT=FIXED TRANSACTIONAL=0;
INSERT INTO types_fixed SELECT * FROM types_page;
CREATE TABLE types_dynamic LIKE types_page;
ALTER TABLE types_dynamic ROW_FORMAT=DYNAMIC TRANSACTIONAL=0;
INSERT INTO types_dynamic SELECT * FROM types_page;
CREATE TABLE types_checksum LIKE types_page;
ALTER TABLE types_checksum CHECKSUM=1;
INSERT INTO types_checksum SELECT * FROM types_page;
CREATE TABLE types_fixed_checksum LIKE types_fixed;
ALTER TABLE types_fixed_checksum CHECKSUM=1;
INSERT INTO types_fixed_checksum SELECT * FROM types_page;
CREATE TABLE types_dynamic_checksum LIKE types_dynamic;
ALTER TABLE types_dynamic_checksum CHECKSUM=1;
INSERT INTO types_dynamic_checksum SELECT * FROM types_page;
-- Pages written without their checksums.
CREATE TABLE types_page_nopagesum LIKE types_page;
ALTER TABLE types_page_nopagesum PAGE_CHECKSUM=0;
INSERT INTO types_page_nopagesum SELECT * FROM types_page;

-- BLOB and TEXT of every size, JSON and GEOMETRY: values that stay in the
-- row, values on tail pages and values over many full pages.
CREATE TABLE blobs_page (
  id INT NOT NULL,
  tb TINYBLOB NULL, b BLOB NULL, mb MEDIUMBLOB NULL, lb LONGBLOB NULL,
  tt TINYTEXT CHARACTER SET latin1 NULL, t TEXT NULL, mt MEDIUMTEXT NULL,
  lt LONGTEXT CHARACTER SET utf8mb3 NULL,
  j JSON NULL, g GEOMETRY NULL, pt POINT NULL,
  PRIMARY KEY (id)
) ENGINE=Aria ROW_FORMAT=PAGE TRANSACTIONAL=1;
INSERT INTO blobs_page VALUES
  (1, 0x00010203, 0xDEADBEEF, REPEAT(0xAB, 70000), X'', 'Übel', 'text 😀', REPEAT('m', 1000),
   'ÿ', '{"a": [1, 2, "é"]}', ST_GeomFromText('LINESTRING(0 0, 1 1, 2 5)'),
   ST_GeomFromText('POINT(1.5 -2.25)')),
  (2, '', '', '', '', '', '', '', '', '[]', ST_GeomFromText('POINT(0 0)', 4326),
   ST_GeomFromText('POINT(0 0)')),
  (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4, REPEAT('b', 255), REPEAT('c', 65535), REPEAT('d', 100000), REPEAT('e', 300000),
   REPEAT('é', 127), REPEAT('f', 999), 'tab\there', 'nul\0byte', '"s"',
   ST_GeomFromText('POLYGON((0 0,10 0,10 10,0 10,0 0))'), ST_GeomFromText('POINT(1e300 -1e-300)')),
  (5, REPEAT('s', 200), REPEAT('u', 7000), REPEAT('w', 9000), REPEAT('v', 16000),
   'x', REPEAT('k', 4000), REPEAT('l', 8100), REPEAT('o', 2), NULL, NULL, NULL);
CREATE TABLE blobs_page_nolog LIKE blobs_page;
ALTER TABLE blobs_page_nolog TRANSACTIONAL=0;
INSERT INTO blobs_page_nolog SELECT * FROM blobs_page;
CREATE TABLE blobs_page_nopagesum LIKE blobs_page;
ALTER TABLE blobs_page_nopagesum PAGE_CHECKSUM=0 TRANSACTIONAL=0;
INSERT INTO blobs_page_nopagesum SELECT * FROM blobs_page;
CREATE TABLE blobs_dynamic LIKE blobs_page;
ALTER TABLE blobs_dynamic ROW_FORMAT=DYNAMIC TRANSACTIONAL=0;
INSERT INTO blobs_dynamic SELECT * FROM blobs_page;

-- Rows updated to longer values, deleted rows, rows written into the freed
-- space, and long VARCHARs that do not fit one page.
CREATE TABLE split_page (
  id INT NOT NULL,
  v VARCHAR(9000) NULL,
  t TEXT NULL,
  n BIGINT NULL
) ENGINE=Aria ROW_FORMAT=PAGE TRANSACTIONAL=0;
INSERT INTO split_page VALUES
  (1, 'a', 'short', 1), (2, 'b', NULL, 2), (3, 'c', 'x', 3), (4, 'd', 'y', 4),
  (5, 'e', 'z', 5), (6, 'f', '', 6), (7, 'g', 'w', 7), (8, 'h', 'v', 8);
UPDATE split_page SET v = REPEAT('A', 7500) WHERE id = 2;
UPDATE split_page SET t = REPEAT('tt', 3000) WHERE id = 4;
DELETE FROM split_page WHERE id IN (3, 6);
UPDATE split_page SET v = REPEAT('B', 8999), t = REPEAT('T', 20000) WHERE id = 5;
INSERT INTO split_page VALUES (9, REPEAT('n', 40), 'new in old space', 9), (10, 'i', NULL, NULL);
DELETE FROM split_page WHERE id = 1;
UPDATE split_page SET v = 'shrunk' WHERE id = 2;
INSERT INTO split_page VALUES (11, REPEAT('q', 8000), REPEAT('Q', 100), -11);
CREATE TABLE split_dynamic LIKE split_page;
ALTER TABLE split_dynamic ROW_FORMAT=DYNAMIC;
INSERT INTO split_dynamic SELECT * FROM split_page;
UPDATE split_dynamic SET v = REPEAT('D', 3000) WHERE id = 7;
DELETE FROM split_dynamic WHERE id = 8;

-- A fixed-length table with deleted rows and rows written into their slots.
CREATE TABLE fixed_deleted (
  id INT NOT NULL, name CHAR(8) NOT NULL, amount DECIMAL(8,2) NOT NULL
) ENGINE=Aria ROW_FORMAT=FIXED TRANSACTIONAL=0;
INSERT INTO fixed_deleted VALUES (1, 'one', 1.1), (2, 'two', 2.2), (3, 'three', 3.3),
  (4, 'four', 4.4), (5, 'five', 5.5), (6, 'six', 6.6);
DELETE FROM fixed_deleted WHERE id IN (1, 4, 6);
INSERT INTO fixed_deleted VALUES (7, 'seven', 7.7);

-- Generated columns: VIRTUAL ones have no stored bytes, PERSISTENT ones do.
CREATE TABLE generated_cols (
  a INT NULL,
  v INT AS (a * 2) VIRTUAL,
  p VARCHAR(10) AS (CONCAT('p', a)) PERSISTENT,
  b VARCHAR(5) NULL
) ENGINE=Aria;
INSERT INTO generated_cols (a, b) VALUES (1, 'x'), (NULL, NULL), (-3, 'yz');

-- Only NOT NULL columns; and a table with no rows.
CREATE TABLE not_null_page (
  id SMALLINT NOT NULL, name VARCHAR(30) NOT NULL, d DATE NOT NULL, b BIT(5) NOT NULL
) ENGINE=Aria TRANSACTIONAL=0;
INSERT INTO not_null_page VALUES (1, 'first', '2020-02-29', b'10101'),
  (2, '', '0000-00-00', b'00000'), (3, 'third one', '1999-12-31', b'11111');
CREATE TABLE empty_page (id INT NOT NULL, v VARCHAR(10) NULL) ENGINE=Aria;

-- Paging: 2,500 rows over many pages, in each format; some deleted.
CREATE TABLE rows_2500_page (id INT NOT NULL, label VARCHAR(40) NULL, x DOUBLE NULL,
  PRIMARY KEY (id)) ENGINE=Aria ROW_FORMAT=PAGE TRANSACTIONAL=1;
INSERT INTO rows_2500_page
  SELECT seq, IF(seq % 5 = 0, NULL, REPEAT(CHAR(97 + seq % 26), seq % 40)),
         IF(seq % 11 = 0, NULL, seq / 8)
  FROM seq_1_to_2500;
DELETE FROM rows_2500_page WHERE id % 97 = 0;
CREATE TABLE rows_2500_fixed LIKE rows_2500_page;
ALTER TABLE rows_2500_fixed ROW_FORMAT=FIXED TRANSACTIONAL=0;
INSERT INTO rows_2500_fixed SELECT * FROM rows_2500_page;
CREATE TABLE rows_2500_dynamic LIKE rows_2500_page;
ALTER TABLE rows_2500_dynamic ROW_FORMAT=DYNAMIC TRANSACTIONAL=0;
INSERT INTO rows_2500_dynamic SELECT * FROM rows_2500_page;

-- Rows written one statement at a time into a crash-safe table keep the
-- id of the transaction that wrote them in their header.
CREATE TABLE trans_rows (id INT NOT NULL, v VARCHAR(20) NULL, PRIMARY KEY (id))
  ENGINE=Aria TRANSACTIONAL=1;
INSERT INTO trans_rows VALUES (1, 'one');
INSERT INTO trans_rows VALUES (2, 'two'), (3, 'three');
UPDATE trans_rows SET v = 'updated' WHERE id = 2;
DELETE FROM trans_rows WHERE id = 3;
INSERT INTO trans_rows VALUES (4, REPEAT('x', 20));
BEGIN;
INSERT INTO trans_rows VALUES (5, NULL);
UPDATE trans_rows SET v = 'in a transaction' WHERE id = 1;
COMMIT;

-- A view and a trigger over Aria tables.
CREATE VIEW page_view AS SELECT id, label FROM rows_2500_page WHERE id < 10;
CREATE TABLE audit_log (id INT NOT NULL, note VARCHAR(20) NULL) ENGINE=Aria;
CREATE TRIGGER not_null_page_ai AFTER INSERT ON not_null_page FOR EACH ROW
  INSERT INTO audit_log VALUES (NEW.id, 'added');
