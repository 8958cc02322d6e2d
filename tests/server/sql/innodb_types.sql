-- InnoDB values of every column type: the shapes of myisam_rows.sql in the
-- three row formats (REDUNDANT, COMPACT, DYNAMIC; the suffix of each table
-- name), with extreme values, NULLs, character data in latin1, utf8mb4 and
-- ucs2, and BLOB/TEXT values over 16 KB kept on external pages. The reader's
-- typed values are compared with SELECT * of each table.
SET time_zone = '+00:00';
SET sql_mode = '';
SET SESSION innodb_strict_mode = OFF;
CREATE DATABASE innodb_types CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
USE innodb_types;

-- Integers at their extremes (no key: clustered on DB_ROW_ID), a ZEROFILL
-- column, and a VIRTUAL column.
CREATE TABLE ints_dyn (
  ti TINYINT NULL, tiu TINYINT UNSIGNED NULL,
  si SMALLINT NULL, siu SMALLINT UNSIGNED NULL,
  mi MEDIUMINT NULL, miu MEDIUMINT UNSIGNED NULL,
  i INT NULL, iu INT UNSIGNED NULL,
  bi BIGINT NULL, biu BIGINT UNSIGNED NULL,
  z INT(5) UNSIGNED ZEROFILL NULL,
  v BIGINT AS (bi DIV 2) VIRTUAL
) ENGINE=InnoDB ROW_FORMAT=DYNAMIC;
INSERT INTO ints_dyn (ti, tiu, si, siu, mi, miu, i, iu, bi, biu, z) VALUES
  (-128, 0, -32768, 0, -8388608, 0, -2147483648, 0, -9223372036854775808, 0, 0),
  (127, 255, 32767, 65535, 8388607, 16777215, 2147483647, 4294967295,
   9223372036854775807, 18446744073709551615, 4294967295),
  (-1, 1, -1, 1, -1, 1, -1, 1, -1, 1, 42),
  (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
  (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- DECIMAL and floating point, FLOAT(M,D) and DOUBLE(M,D) among them; a
-- composite primary key in another order than the columns.
CREATE TABLE numbers_dyn (
  id INT NOT NULL, k SMALLINT NOT NULL,
  d65 DECIMAL(65,30) NULL, d10 DECIMAL(10,2) NULL, d5 DECIMAL(5,0) NULL,
  d20 DECIMAL(20,4) UNSIGNED NULL, d9 DECIMAL(9,9) NULL, d18 DECIMAL(18,0) NULL,
  f FLOAT NULL, dbl DOUBLE NULL, fu FLOAT UNSIGNED NULL, f72 FLOAT(7,2) NULL,
  d103 DOUBLE(10,3) NULL,
  PRIMARY KEY (k, id)
) ENGINE=InnoDB ROW_FORMAT=DYNAMIC;
INSERT INTO numbers_dyn VALUES
  (1, -5, 99999999999999999999999999999999999.999999999999999999999999999999,
   99999999.99, 99999, 9999999999999999.9999, 0.999999999, 999999999999999999,
   3.40282e38, 1.7976931348623157e308, 3.40282e38, 99999.99, 9999999.999),
  (2, 7, -99999999999999999999999999999999999.999999999999999999999999999999,
   -99999999.99, -99999, 0, -0.999999999, -999999999999999999,
   -3.40282e38, -1.7976931348623157e308, 0, -99999.99, -1.5),
  (3, 0, 0.000000000000000000000000000001, 0.05, 7, 1.5, 0.000000001, 1,
   1.17549e-38, 2.2250738585072014e-308, 1.5, 0.5, 0.001),
  (4, -5000, -0.5, -0.50, 0, 123.4567, -0.5, -1000000000, 1.5, 0.1, 0.1, -1.25, 1000000),
  (5, 32767, 123.45, 100.00, -1, 0.0001, 0.123456789, 123456789012345678,
   -0.000123, -1e-300, 3.14159, 0, 0),
  (6, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- Temporal types with fractional seconds, extremes and zero values.
CREATE TABLE temporals_dyn (
  id INT NOT NULL PRIMARY KEY,
  d DATE NULL, y YEAR NULL,
  t0 TIME NULL, t1 TIME(1) NULL, t3 TIME(3) NULL, t6 TIME(6) NULL,
  dt0 DATETIME NULL, dt2 DATETIME(2) NULL, dt4 DATETIME(4) NULL, dt6 DATETIME(6) NULL,
  ts0 TIMESTAMP NULL DEFAULT NULL, ts1 TIMESTAMP(1) NULL DEFAULT NULL,
  ts5 TIMESTAMP(5) NULL DEFAULT NULL, ts6 TIMESTAMP(6) NULL DEFAULT NULL
) ENGINE=InnoDB ROW_FORMAT=DYNAMIC;
INSERT INTO temporals_dyn VALUES
  (1, '1000-01-01', 1901, '-838:59:59', '-838:59:58.9', '-00:00:00.001', '-838:59:58.999999',
   '1000-01-01 00:00:00', '1000-01-01 00:00:00.01', '1000-01-01 00:00:00.0001',
   '1000-01-01 00:00:00.000001',
   '1970-01-01 00:00:01', '1970-01-01 00:00:01.1', '1970-01-01 00:00:01.00001',
   '1970-01-01 00:00:01.000001'),
  (2, '9999-12-31', 2155, '838:59:59', '838:59:58.9', '12:34:56.789', '838:59:58.999999',
   '9999-12-31 23:59:59', '9999-12-31 23:59:59.99', '9999-12-31 23:59:59.9999',
   '9999-12-31 23:59:59.999999',
   '2038-01-19 03:14:07', '2038-01-19 03:14:06.9', '2038-01-19 03:14:06.99999',
   '2038-01-19 03:14:06.999999'),
  (3, '0000-00-00', 0, '00:00:00', '00:00:00', '00:00:00', '00:00:00',
   '0000-00-00 00:00:00', '0000-00-00 00:00:00', '0000-00-00 00:00:00',
   '0000-00-00 00:00:00', '0000-00-00 00:00:00', '0000-00-00 00:00:00',
   '0000-00-00 00:00:00', '0000-00-00 00:00:00'),
  (4, '2021-03-04', 2021, '10:05:03', '-00:00:00.5', '-01:02:03.004', '-10:05:03.000001',
   '2021-03-04 05:06:07', '2021-03-04 05:06:07.5', '2021-03-04 05:06:07.1234',
   '2021-03-04 05:06:07.654321',
   '2021-03-04 05:06:07', '2021-03-04 05:06:07.5', '2021-03-04 05:06:07.12345',
   '2021-03-04 05:06:07.654321'),
  (5, '2024-02-00', 1999, '-00:00:01', '00:00:00.1', '23:59:59.999', '00:00:00.000001',
   '2024-00-00 10:00:00', '2000-02-29 12:00:00.5', '2000-01-01 00:00:00.0001',
   '2000-01-01 00:00:00.1', NULL, NULL, NULL, NULL),
  (6, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- BIT of several widths, ENUM of 1 and 2 bytes, SET of 1, 3 and 8 bytes;
-- clustered on a UNIQUE key of NOT NULL columns.
CREATE TABLE members_dyn (
  id INT NOT NULL,
  b1 BIT(1) NULL, b3 BIT(3) NULL, b10 BIT(10) NULL, b64 BIT(64) NULL,
  b8 BIT(8) NOT NULL DEFAULT 0,
  e ENUM('a','b','c') NULL,
  e300 ENUM('m1','m2','m3','m4','m5','m6','m7','m8','m9','m10','m11','m12','m13','m14','m15','m16','m17','m18','m19','m20','m21','m22','m23','m24','m25','m26','m27','m28','m29','m30','m31','m32','m33','m34','m35','m36','m37','m38','m39','m40','m41','m42','m43','m44','m45','m46','m47','m48','m49','m50','m51','m52','m53','m54','m55','m56','m57','m58','m59','m60','m61','m62','m63','m64','m65','m66','m67','m68','m69','m70','m71','m72','m73','m74','m75','m76','m77','m78','m79','m80','m81','m82','m83','m84','m85','m86','m87','m88','m89','m90','m91','m92','m93','m94','m95','m96','m97','m98','m99','m100','m101','m102','m103','m104','m105','m106','m107','m108','m109','m110','m111','m112','m113','m114','m115','m116','m117','m118','m119','m120','m121','m122','m123','m124','m125','m126','m127','m128','m129','m130','m131','m132','m133','m134','m135','m136','m137','m138','m139','m140','m141','m142','m143','m144','m145','m146','m147','m148','m149','m150','m151','m152','m153','m154','m155','m156','m157','m158','m159','m160','m161','m162','m163','m164','m165','m166','m167','m168','m169','m170','m171','m172','m173','m174','m175','m176','m177','m178','m179','m180','m181','m182','m183','m184','m185','m186','m187','m188','m189','m190','m191','m192','m193','m194','m195','m196','m197','m198','m199','m200','m201','m202','m203','m204','m205','m206','m207','m208','m209','m210','m211','m212','m213','m214','m215','m216','m217','m218','m219','m220','m221','m222','m223','m224','m225','m226','m227','m228','m229','m230','m231','m232','m233','m234','m235','m236','m237','m238','m239','m240','m241','m242','m243','m244','m245','m246','m247','m248','m249','m250','m251','m252','m253','m254','m255','m256','m257','m258','m259','m260','m261','m262','m263','m264','m265','m266','m267','m268','m269','m270','m271','m272','m273','m274','m275','m276','m277','m278','m279','m280','m281','m282','m283','m284','m285','m286','m287','m288','m289','m290','m291','m292','m293','m294','m295','m296','m297','m298','m299','m300') NULL,
  s SET('x','y','z') NULL,
  s64 SET('s1','s2','s3','s4','s5','s6','s7','s8','s9','s10','s11','s12','s13','s14','s15','s16','s17','s18','s19','s20','s21','s22','s23','s24','s25','s26','s27','s28','s29','s30','s31','s32','s33','s34','s35','s36','s37','s38','s39','s40','s41','s42','s43','s44','s45','s46','s47','s48','s49','s50','s51','s52','s53','s54','s55','s56','s57','s58','s59','s60','s61','s62','s63','s64') NULL,
  s20 SET('t1','t2','t3','t4','t5','t6','t7','t8','t9','t10','t11','t12','t13','t14','t15','t16','t17','t18','t19','t20') NULL,
  eu ENUM('ä','ö','€') CHARACTER SET latin1 NULL,
  UNIQUE KEY (id)
) ENGINE=InnoDB ROW_FORMAT=DYNAMIC;
INSERT INTO members_dyn VALUES
  (1, b'1', b'101', b'1111111111', 0xFFFFFFFFFFFFFFFF, 255, 'c', 'm300', 'x,y,z',
   's1,s64', 't20', '€'),
  (2, b'0', b'000', b'1000000001', 0x8000000000000001, 0, 'a', 'm256', '',
   '', 't1,t9,t17', 'ä'),
  (3, b'1', b'011', b'0000000000', 0, 1, 'b', 'm1', 'y', 's2,s3,s33', '', 'ö'),
  (4, NULL, NULL, NULL, NULL, 170, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO members_dyn (id, b8, e, e300) VALUES (5, 2, '', '');

-- Character data: CHAR (of variable length in COMPACT and DYNAMIC records
-- when its character set has characters of several widths), VARCHAR of one
-- and two length bytes, binary strings with trailing zero bytes.
CREATE TABLE strings_dyn (
  id INT NOT NULL PRIMARY KEY,
  c_latin1 CHAR(10) CHARACTER SET latin1 NULL,
  c_utf8 CHAR(10) CHARACTER SET utf8mb4 NULL,
  c_ucs2 CHAR(5) CHARACTER SET ucs2 NULL,
  c_utf16 CHAR(5) CHARACTER SET utf16 NULL,
  c_utf32 CHAR(5) CHARACTER SET utf32 NULL,
  c_cp1251 CHAR(6) CHARACTER SET cp1251 NULL,
  c_utf8mb3 CHAR(4) CHARACTER SET utf8mb3 NULL,
  bin BINARY(6) NULL,
  v_latin1 VARCHAR(20) CHARACTER SET latin1 NULL,
  v_utf8 VARCHAR(20) CHARACTER SET utf8mb4 NULL,
  v_long VARCHAR(300) CHARACTER SET latin1 NULL,
  v_ucs2 VARCHAR(10) CHARACTER SET ucs2 NULL,
  vb VARBINARY(10) NULL
) ENGINE=InnoDB ROW_FORMAT=DYNAMIC;
INSERT INTO strings_dyn VALUES
  (1, 'Grüße €', 'Grüße 😀', 'Ωmega', 'a😀b', '😀z', 'Привет', 'ñañ', 0x610000000000,
   'café', 'naïve 日本', REPEAT('x', 300), 'Ωμ', 0x00FF00),
  (2, '', '', '', '', '', '', '', '', '', '', '', '', ''),
  (3, '  lead', ' spaced  ', ' a ', 'b ', 'd  ', ' е', 'x ', 0x20000020,
   'trail  ', '  both  ', CONCAT(REPEAT('y', 254), ' end'), ' s ', 0x20),
  (4, 'a\\b\nc', 'line\nnext', 'q', 'r', 't', 'у', 'z', 0x0000000000FF,
   'a\tb', 'a\\b', REPEAT('z', 255), 'q', 0x000000),
  (5, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- BLOB and TEXT of every size, JSON and GEOMETRY; values over 16 KB in three
-- columns of one row (external pages in every format).
CREATE TABLE blobs_dyn (
  id INT NOT NULL PRIMARY KEY,
  tb TINYBLOB NULL, b BLOB NULL, mb MEDIUMBLOB NULL,
  tt TINYTEXT CHARACTER SET latin1 NULL, t TEXT CHARACTER SET ucs2 NULL,
  lt LONGTEXT NULL,
  j JSON NULL,
  g GEOMETRY NULL, pt POINT NULL
) ENGINE=InnoDB ROW_FORMAT=DYNAMIC;
INSERT INTO blobs_dyn VALUES
  (1, 0x00010203, 0xDEADBEEF, REPEAT(0xAB, 70000), 'Übel', 'Ωμέγα', 'text 😀',
   '{"a": [1, 2, "é"]}', ST_GeomFromText('LINESTRING(0 0, 1 1, 2 5)'),
   ST_GeomFromText('POINT(1.5 -2.25)')),
  (2, '', '', '', '', '', '', '[]', ST_GeomFromText('POINT(0 0)', 4326),
   ST_GeomFromText('POINT(0 0)')),
  (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4, REPEAT('b', 255), REPEAT('c', 1000), REPEAT(0xCD, 20000), REPEAT('é', 127),
   REPEAT('Ω', 9000), REPEAT('ü€😀', 3000), '"s"',
   ST_GeomFromText('POLYGON((0 0,10 0,10 10,0 10,0 0))'), ST_GeomFromText('POINT(1e300 -1e-300)'));

-- TIME, DATETIME and TIMESTAMP in the formats of servers before 5.6 (type
-- codes 11, 12 and 7), made in each row format directly.
SET GLOBAL mysql56_temporal_format = OFF;
CREATE TABLE old_temporals_dyn (
  t TIME NULL, dt DATETIME NULL, ts TIMESTAMP NULL DEFAULT NULL, d DATE NULL
) ENGINE=InnoDB ROW_FORMAT=DYNAMIC;
CREATE TABLE old_temporals_cmp (
  t TIME NULL, dt DATETIME NULL, ts TIMESTAMP NULL DEFAULT NULL, d DATE NULL
) ENGINE=InnoDB ROW_FORMAT=COMPACT;
CREATE TABLE old_temporals_red (
  t TIME NULL, dt DATETIME NULL, ts TIMESTAMP NULL DEFAULT NULL, d DATE NULL
) ENGINE=InnoDB ROW_FORMAT=REDUNDANT;
SET GLOBAL mysql56_temporal_format = ON;
INSERT INTO old_temporals_dyn VALUES
  ('-838:59:59', '1000-01-01 00:00:00', '1970-01-01 00:00:01', '1000-01-01'),
  ('838:59:59', '9999-12-31 23:59:59', '2038-01-19 03:14:07', '9999-12-31'),
  ('10:05:03', '2021-03-04 05:06:07', '2021-03-04 05:06:07', '2021-03-04'),
  ('-01:02:03', '0000-00-00 00:00:00', '0000-00-00 00:00:00', '0000-00-00'),
  (NULL, NULL, NULL, NULL);
INSERT INTO old_temporals_cmp SELECT * FROM old_temporals_dyn;
INSERT INTO old_temporals_red SELECT * FROM old_temporals_dyn;

-- The same codes with fractional seconds: MariaDB 5.3's high-resolution
-- forms, fixed-length binary columns to InnoDB.
SET GLOBAL mysql56_temporal_format = OFF;
CREATE TABLE old_hires_temporals_dyn (
  t1 TIME(1) NULL, t3 TIME(3) NULL, t6 TIME(6) NULL, dt2 DATETIME(2) NULL,
  dt6 DATETIME(6) NULL, ts4 TIMESTAMP(4) NULL DEFAULT NULL,
  ts6 TIMESTAMP(6) NULL DEFAULT NULL
) ENGINE=InnoDB ROW_FORMAT=DYNAMIC;
CREATE TABLE old_hires_temporals_cmp (
  t1 TIME(1) NULL, t3 TIME(3) NULL, t6 TIME(6) NULL, dt2 DATETIME(2) NULL,
  dt6 DATETIME(6) NULL, ts4 TIMESTAMP(4) NULL DEFAULT NULL,
  ts6 TIMESTAMP(6) NULL DEFAULT NULL
) ENGINE=InnoDB ROW_FORMAT=COMPACT;
CREATE TABLE old_hires_temporals_red (
  t1 TIME(1) NULL, t3 TIME(3) NULL, t6 TIME(6) NULL, dt2 DATETIME(2) NULL,
  dt6 DATETIME(6) NULL, ts4 TIMESTAMP(4) NULL DEFAULT NULL,
  ts6 TIMESTAMP(6) NULL DEFAULT NULL
) ENGINE=InnoDB ROW_FORMAT=REDUNDANT;
SET GLOBAL mysql56_temporal_format = ON;
INSERT INTO old_hires_temporals_dyn VALUES
  ('-838:59:59.9', '-838:59:59.999', '-838:59:59.999999', '1000-01-01 00:00:00.00',
   '1000-01-01 00:00:00.000000', '1970-01-01 00:00:01.0000', '1970-01-01 00:00:01.000001'),
  ('838:59:59.9', '838:59:59.999', '838:59:59.999999', '9999-12-31 23:59:59.99',
   '9999-12-31 23:59:59.999999', '2038-01-19 03:14:07.9999', '2038-01-19 03:14:07.999999'),
  ('-00:00:00.1', '-00:00:00.001', '-00:00:00.000001', '2021-03-04 05:06:07.01',
   '2021-03-04 05:06:07.000001', '2021-03-04 05:06:07.0001', '2021-03-04 05:06:07.123456'),
  ('-01:02:03.5', '12:34:56.789', '100:00:00.5', '2000-02-29 12:00:00.50',
   '1999-12-31 23:59:59.999999', '2000-01-01 00:00:00.5', '2000-01-01 00:00:00.999999'),
  ('00:00:00.0', '00:00:00.000', '00:00:00.000000', '0000-00-00 00:00:00.00',
   '0000-00-00 00:00:00.000000', '0000-00-00 00:00:00.0000', '0000-00-00 00:00:00.000000'),
  (NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO old_hires_temporals_cmp SELECT * FROM old_hires_temporals_dyn;
INSERT INTO old_hires_temporals_red SELECT * FROM old_hires_temporals_dyn;

-- The same tables in COMPACT and REDUNDANT.
CREATE TABLE ints_cmp LIKE ints_dyn;
ALTER TABLE ints_cmp ROW_FORMAT=COMPACT;
INSERT INTO ints_cmp (ti, tiu, si, siu, mi, miu, i, iu, bi, biu, z)
  SELECT ti, tiu, si, siu, mi, miu, i, iu, bi, biu, z FROM ints_dyn;
CREATE TABLE ints_red LIKE ints_dyn;
ALTER TABLE ints_red ROW_FORMAT=REDUNDANT;
INSERT INTO ints_red (ti, tiu, si, siu, mi, miu, i, iu, bi, biu, z)
  SELECT ti, tiu, si, siu, mi, miu, i, iu, bi, biu, z FROM ints_dyn;
CREATE TABLE numbers_cmp LIKE numbers_dyn;
ALTER TABLE numbers_cmp ROW_FORMAT=COMPACT;
INSERT INTO numbers_cmp SELECT * FROM numbers_dyn;
CREATE TABLE numbers_red LIKE numbers_dyn;
ALTER TABLE numbers_red ROW_FORMAT=REDUNDANT;
INSERT INTO numbers_red SELECT * FROM numbers_dyn;
CREATE TABLE temporals_cmp LIKE temporals_dyn;
ALTER TABLE temporals_cmp ROW_FORMAT=COMPACT;
INSERT INTO temporals_cmp SELECT * FROM temporals_dyn;
CREATE TABLE temporals_red LIKE temporals_dyn;
ALTER TABLE temporals_red ROW_FORMAT=REDUNDANT;
INSERT INTO temporals_red SELECT * FROM temporals_dyn;
CREATE TABLE members_cmp LIKE members_dyn;
ALTER TABLE members_cmp ROW_FORMAT=COMPACT;
INSERT INTO members_cmp SELECT * FROM members_dyn;
CREATE TABLE members_red LIKE members_dyn;
ALTER TABLE members_red ROW_FORMAT=REDUNDANT;
INSERT INTO members_red SELECT * FROM members_dyn;
CREATE TABLE strings_cmp LIKE strings_dyn;
ALTER TABLE strings_cmp ROW_FORMAT=COMPACT;
INSERT INTO strings_cmp SELECT * FROM strings_dyn;
CREATE TABLE strings_red LIKE strings_dyn;
ALTER TABLE strings_red ROW_FORMAT=REDUNDANT;
INSERT INTO strings_red SELECT * FROM strings_dyn;
CREATE TABLE blobs_cmp LIKE blobs_dyn;
ALTER TABLE blobs_cmp ROW_FORMAT=COMPACT;
INSERT INTO blobs_cmp SELECT * FROM blobs_dyn;
CREATE TABLE blobs_red LIKE blobs_dyn;
ALTER TABLE blobs_red ROW_FORMAT=REDUNDANT;
INSERT INTO blobs_red SELECT * FROM blobs_dyn;
