-- Compressed InnoDB tables: ROW_FORMAT=COMPRESSED in every KEY_BLOCK_SIZE,
-- and PAGE_COMPRESSED tables with every algorithm the server can write (zlib
-- always; the others when their provider plugin is loaded), in the
-- tablespace format of today (full_crc32) and the one before it. Each holds
-- values of every column type in enough rows for trees of two and more
-- levels, and values kept on external (BLOB) pages. Without file-per-table
-- the server makes them as uncompressed tables.
SET time_zone = '+00:00';
SET sql_mode = '';
SET SESSION innodb_strict_mode = OFF;
SET SESSION group_concat_max_len = 1048576;
CREATE DATABASE innodb_compressed CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
USE innodb_compressed;

-- The column types of every kind; the virtual column has no field.
CREATE TABLE all_types (
  id INT NOT NULL PRIMARY KEY,
  ti TINYINT NULL, tiu TINYINT UNSIGNED NULL, si SMALLINT NULL, mi MEDIUMINT NULL,
  i INT NULL, bi BIGINT NULL, biu BIGINT UNSIGNED NULL,
  d65 DECIMAL(65,30) NULL, d10 DECIMAL(10,2) NULL, f FLOAT NULL, dbl DOUBLE NULL,
  d DATE NULL, y YEAR NULL, t6 TIME(6) NULL, dt DATETIME NULL, dt6 DATETIME(6) NULL,
  ts TIMESTAMP NULL DEFAULT NULL, ts3 TIMESTAMP(3) NULL DEFAULT NULL,
  b10 BIT(10) NULL, b64 BIT(64) NULL,
  e ENUM('a','b','c') NULL, s SET('x','y','z') NULL,
  c_latin1 CHAR(10) CHARACTER SET latin1 NULL, c_utf8 CHAR(10) CHARACTER SET utf8mb4 NULL,
  c_ucs2 CHAR(5) CHARACTER SET ucs2 NULL, bin BINARY(6) NULL,
  v_utf8 VARCHAR(20) CHARACTER SET utf8mb4 NULL, v_long VARCHAR(300) CHARACTER SET latin1 NULL,
  vb VARBINARY(10) NULL,
  tb TINYBLOB NULL, b BLOB NULL, mb MEDIUMBLOB NULL, t TEXT CHARACTER SET ucs2 NULL,
  lt LONGTEXT NULL, j JSON NULL, g GEOMETRY NULL,
  v BIGINT AS (bi DIV 2) VIRTUAL
) ENGINE=InnoDB ROW_FORMAT=DYNAMIC;

-- Extremes, empty values and NULLs.
INSERT INTO all_types (id, ti, tiu, si, mi, i, bi, biu, d65, d10, f, dbl, d, y, t6, dt, dt6,
                       ts, ts3, b10, b64, e, s, c_latin1, c_utf8, c_ucs2, bin, v_utf8, v_long,
                       vb, tb, b, mb, t, lt, j, g) VALUES
  (1, -128, 255, -32768, -8388608, -2147483648, -9223372036854775808, 18446744073709551615,
   -99999999999999999999999999999999999.999999999999999999999999999999, -99999999.99,
   -3.40282e38, -1.7976931348623157e308, '1000-01-01', 1901, '-838:59:58.999999',
   '1000-01-01 00:00:00', '9999-12-31 23:59:59.999999', '1970-01-01 00:00:01',
   '2038-01-19 03:14:07.999', b'1111111111', 0xFFFFFFFFFFFFFFFF, 'c', 'x,y,z',
   'Grüße €', 'Grüße 😀', 'Ωmega', 0x610000000000, 'naïve 日本', REPEAT('x', 300),
   0x00FF00, 0x00010203, 0xDEADBEEF, '', 'Ωμέγα', 'text 😀', '{"a": [1, 2, "é"]}',
   ST_GeomFromText('LINESTRING(0 0, 1 1, 2 5)')),
  (2, 127, 0, 32767, 8388607, 2147483647, 9223372036854775807, 0,
   0.000000000000000000000000000001, 0.05, 1.17549e-38, 2.2250738585072014e-308,
   '0000-00-00', 0, '00:00:00', '0000-00-00 00:00:00', '0000-00-00 00:00:00',
   '0000-00-00 00:00:00', NULL, b'0', 0, 'a', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '[]', ST_GeomFromText('POINT(0 0)', 4326)),
  (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- Many rows of varied values: several levels of index pages at every page
-- size.
INSERT INTO all_types (id, ti, tiu, si, mi, i, bi, biu, d65, d10, f, dbl, d, y, t6, dt, dt6,
                       ts, ts3, b10, b64, e, s, c_latin1, c_utf8, c_ucs2, bin, v_utf8, v_long,
                       vb, tb, b, mb, t, lt, j, g)
WITH RECURSIVE seq(n) AS (SELECT 10 UNION ALL SELECT n + 1 FROM seq WHERE n < 1209)
SELECT n, n % 256 - 128, n % 256, n * 7 % 65536 - 32768, n * 4099 % 16777216 - 8388608,
       n * 2654435761 % 4294967296 - 2147483648, n * n * n - 9000000, n * 1000003,
       n / 7, n * 3.25, n / 3, n * 1.0e100 / 7,
       DATE_ADD('1999-12-31', INTERVAL n DAY), 1901 + n % 255,
       SEC_TO_TIME(n * 997.000123), DATE_ADD('2000-01-01', INTERVAL n * 3607 SECOND),
       DATE_ADD('2000-01-01', INTERVAL n * 3607123 MICROSECOND),
       FROM_UNIXTIME(n * 86411), FROM_UNIXTIME(n * 86411.125),
       n % 1024, n * 123456789, ELT(n % 3 + 1, 'a', 'b', 'c'), n % 8,
       CONCAT('l', n), CONCAT('ü', n % 97), CONCAT('Ω', n % 13), UNHEX(LPAD(HEX(n), 12, '0')),
       CONCAT('v€', n), REPEAT(CHAR(65 + n % 26), n % 300), UNHEX(HEX(n * 31)),
       UNHEX(SHA2(n, 256)), REPEAT(UNHEX(MD5(n)), n % 40), NULL,
       REPEAT('Ω', n % 50), CONCAT('row ', n, ' 😀'), JSON_OBJECT('n', n, 's', MD5(n)),
       ST_GeomFromText(CONCAT('POINT(', n, ' ', -n / 4, ')'))
FROM seq;

-- Values of several pages outside their records: hardly compressible bytes
-- (hashes) and text that compresses well.
UPDATE all_types SET
  mb = (WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < 2300)
        SELECT GROUP_CONCAT(UNHEX(SHA2(n, 256)) SEPARATOR '') FROM seq),
  lt = REPEAT('compressed 😀 ', 6000),
  t = REPEAT('Ωμέγα', 4000)
WHERE id IN (1, 500, 1209);
UPDATE all_types SET
  b = (WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < 1000)
       SELECT GROUP_CONCAT(MD5(n + id) SEPARATOR '') FROM seq)
WHERE id % 100 = 7;

-- copy_of(name, options): a table like all_types with options, holding its
-- rows. The statements are made as text, as the name is a parameter.
DELIMITER //
CREATE PROCEDURE copy_of(name VARCHAR(64), options VARCHAR(200))
BEGIN
  DECLARE columns TEXT;
  SELECT GROUP_CONCAT(CONCAT('`', COLUMN_NAME, '`') ORDER BY ORDINAL_POSITION)
    INTO columns FROM information_schema.COLUMNS
    WHERE TABLE_SCHEMA = 'innodb_compressed' AND TABLE_NAME = 'all_types'
      AND IS_GENERATED = 'NEVER';
  SET @statement = CONCAT('CREATE TABLE ', name, ' LIKE all_types');
  PREPARE s FROM @statement; EXECUTE s; DEALLOCATE PREPARE s;
  SET @statement = CONCAT('ALTER TABLE ', name, ' ', options);
  PREPARE s FROM @statement; EXECUTE s; DEALLOCATE PREPARE s;
  SET @statement = CONCAT('INSERT INTO ', name, ' (', columns, ') SELECT ', columns,
                          ' FROM all_types');
  PREPARE s FROM @statement; EXECUTE s; DEALLOCATE PREPARE s;
  -- Rows changed and deleted afterwards: records rewritten in place (the
  -- modification log of compressed pages), delete-marked and freed ones.
  SET @statement = CONCAT('UPDATE ', name, ' SET v_utf8 = CONCAT(''changed '', id), i = -i',
                          ' WHERE id % 13 = 0');
  PREPARE s FROM @statement; EXECUTE s; DEALLOCATE PREPARE s;
  SET @statement = CONCAT('DELETE FROM ', name, ' WHERE id % 17 = 0');
  PREPARE s FROM @statement; EXECUTE s; DEALLOCATE PREPARE s;
END//
-- page_compressed(name, options): a PAGE_COMPRESSED copy, which the server
-- makes only in a tablespace of its own.
CREATE PROCEDURE page_compressed(name VARCHAR(64), options VARCHAR(200))
BEGIN
  IF @@GLOBAL.innodb_file_per_table THEN
    CALL copy_of(name, CONCAT('PAGE_COMPRESSED=1 ', options));
  END IF;
END//
-- page_compressed_with(algorithm): one made with algorithm, when the server
-- can set it (its provider plugin is loaded).
CREATE PROCEDURE page_compressed_with(algorithm VARCHAR(10))
BEGIN
  BEGIN
    DECLARE CONTINUE HANDLER FOR SQLEXCEPTION BEGIN END;
    SET GLOBAL innodb_compression_algorithm = algorithm;
  END;
  IF @@GLOBAL.innodb_compression_algorithm = algorithm THEN
    CALL page_compressed(CONCAT('page_', algorithm), '');
  END IF;
  SET GLOBAL innodb_compression_algorithm = 'zlib';
END//
-- add_instantly(): a column added instantly to a PAGE_COMPRESSED table (the
-- metadata record and its field defaults on compressed pages).
CREATE PROCEDURE add_instantly()
BEGIN
  IF @@GLOBAL.innodb_file_per_table THEN
    ALTER TABLE page_zlib_1 ADD COLUMN added VARCHAR(10) NOT NULL DEFAULT 'seven', ALGORITHM=INSTANT;
    UPDATE page_zlib_1 SET added = CONCAT('new ', id) WHERE id % 5 = 0;
  END IF;
END//
DELIMITER ;

-- ROW_FORMAT=COMPRESSED at each compressed page size.
CALL copy_of('zip1', 'ROW_FORMAT=COMPRESSED KEY_BLOCK_SIZE=1');
CALL copy_of('zip2', 'ROW_FORMAT=COMPRESSED KEY_BLOCK_SIZE=2');
CALL copy_of('zip4', 'ROW_FORMAT=COMPRESSED KEY_BLOCK_SIZE=4');
CALL copy_of('zip8', 'ROW_FORMAT=COMPRESSED KEY_BLOCK_SIZE=8');
CALL copy_of('zip16', 'ROW_FORMAT=COMPRESSED KEY_BLOCK_SIZE=16');

-- A key of a string and a number: node pointers of variable length, with
-- the string's length bytes, on compressed pages.
CREATE TABLE zip_string_key (
  k VARCHAR(40) NOT NULL, n INT NOT NULL, note VARCHAR(100) NULL,
  PRIMARY KEY (k, n)
) ENGINE=InnoDB ROW_FORMAT=COMPRESSED KEY_BLOCK_SIZE=1;
INSERT INTO zip_string_key
WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < 900)
SELECT CONCAT(REPEAT('key', n % 5), ' ', n % 53), n, IF(n % 4 = 0, NULL, CONCAT('note ', n))
FROM seq;

-- PAGE_COMPRESSED with zlib at the default level and at levels 1 and 9.
SET GLOBAL innodb_compression_algorithm = 'zlib';
CALL page_compressed('page_zlib', '');
CALL page_compressed('page_zlib_1', 'PAGE_COMPRESSION_LEVEL=1');
CALL page_compressed('page_zlib_9', 'PAGE_COMPRESSION_LEVEL=9');
CALL add_instantly();
-- The tablespace format before full_crc32: each page names its algorithm,
-- the one set when the page was written (so the pages may mix algorithms).
SET GLOBAL innodb_checksum_algorithm = 'crc32';
CALL page_compressed('page_zlib_crc32', '');
SET GLOBAL innodb_checksum_algorithm = 'full_crc32';
-- The other algorithms.
CALL page_compressed_with('lz4');
CALL page_compressed_with('lzo');
CALL page_compressed_with('lzma');
CALL page_compressed_with('bzip2');
CALL page_compressed_with('snappy');

DROP PROCEDURE copy_of;
DROP PROCEDURE page_compressed;
DROP PROCEDURE page_compressed_with;
DROP PROCEDURE add_instantly;
