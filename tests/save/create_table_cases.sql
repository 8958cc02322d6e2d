-- Tables whose definitions use what a rebuilt CREATE TABLE has to carry
-- beyond the shared fixture: column defaults of every type, CURRENT_TIMESTAMP
-- defaults and ON UPDATE, AUTO_INCREMENT, prefix, FULLTEXT, SPATIAL, hashed
-- and descending keys, key comments, CHECK constraints, INVISIBLE columns,
-- Aria, row formats and table options, comments, and hostile names.
SET time_zone = '+00:00';
CREATE DATABASE ddl_cases CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
USE ddl_cases;

-- A default of every type (the TEXT one is kept as an expression).
CREATE TABLE defaults_myisam (
  i INT NOT NULL DEFAULT 0, neg SMALLINT DEFAULT -5, tiny TINYINT UNSIGNED DEFAULT 255,
  med MEDIUMINT DEFAULT -8388608,
  u BIGINT UNSIGNED DEFAULT 18446744073709551615, z INT(6) UNSIGNED ZEROFILL DEFAULT 42,
  big BIGINT NOT NULL DEFAULT -9223372036854775808,
  d DECIMAL(10,3) DEFAULT -12.345, du DECIMAL(5,0) UNSIGNED DEFAULT 99999,
  f FLOAT DEFAULT 1.5, f72 FLOAT(7,2) DEFAULT 3.25, db DOUBLE DEFAULT 0.1,
  db104 DOUBLE(10,4) NOT NULL DEFAULT -2.5,
  dt DATE DEFAULT '2024-02-29', t TIME(3) DEFAULT '-12:34:56.789', t0 TIME DEFAULT '838:59:59',
  dtm DATETIME(6) DEFAULT '2001-02-03 04:05:06.123456',
  ts TIMESTAMP NOT NULL DEFAULT '2020-01-01 00:00:00', y YEAR DEFAULT 2024,
  c CHAR(5) DEFAULT 'ab', vc VARCHAR(20) DEFAULT 'it''s \\ "q"',
  bin BINARY(4) DEFAULT 'ab', vb VARBINARY(10) DEFAULT x'00FF',
  l1 VARCHAR(8) CHARACTER SET latin1 DEFAULT 'café',
  e ENUM('a','b''c','') DEFAULT 'b''c', s SET('x','y','z') DEFAULT 'x,z',
  s_empty SET('p','q') NOT NULL DEFAULT '',
  b BIT(10) DEFAULT b'1010101010', b1 BIT(1) NOT NULL DEFAULT b'0',
  nodef INT NOT NULL, nulldef VARCHAR(3) DEFAULT NULL, txt TEXT DEFAULT 'hello',
  empty_str VARCHAR(5) NOT NULL DEFAULT '',
  zero_ts TIMESTAMP NOT NULL DEFAULT '0000-00-00 00:00:00',
  zero_dt DATETIME NOT NULL DEFAULT '0000-00-00 00:00:00', zero_d DATE DEFAULT '0000-00-00',
  b64 BIT(64) DEFAULT b'1111111111111111111111111111111111111111111111111111111111111111',
  f01 FLOAT DEFAULT 0.1, db_big DOUBLE DEFAULT -1.7976931348623157e308,
  y0 YEAR DEFAULT 0
) ENGINE=MyISAM;
CREATE TABLE defaults_innodb LIKE defaults_myisam;
ALTER TABLE defaults_innodb ENGINE=InnoDB;
INSERT INTO defaults_myisam (nodef) VALUES (1);
INSERT INTO defaults_myisam (nodef, i, vc, b, e, s, txt, ts) VALUES
  (2, -1, 'x\ty', b'1', '', 'y', NULL, '1999-12-31 23:59:59'), (3, 7, NULL, NULL, NULL, NULL, 'long', DEFAULT);
INSERT INTO defaults_innodb SELECT * FROM defaults_myisam;

CREATE TABLE now_defaults (
  id INT NOT NULL PRIMARY KEY,
  ts TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  ts3 TIMESTAMP(3) NULL DEFAULT CURRENT_TIMESTAMP(3),
  ts_upd TIMESTAMP NULL DEFAULT NULL ON UPDATE CURRENT_TIMESTAMP,
  dt DATETIME ON UPDATE CURRENT_TIMESTAMP,
  dt6 DATETIME(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6) ON UPDATE CURRENT_TIMESTAMP(6),
  d_expr DATE DEFAULT (CURRENT_DATE + INTERVAL 1 DAY),
  n INT DEFAULT (id * 2 + 1)
) ENGINE=InnoDB;
INSERT INTO now_defaults (id, ts, ts3, dt6) VALUES
  (1, '2001-01-01 00:00:01', '2002-02-02 02:02:02.222', '2003-03-03 03:03:03.333333'), (2, DEFAULT, NULL, DEFAULT);

CREATE TABLE auto_inc (
  id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
  label VARCHAR(10) NOT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB AUTO_INCREMENT=1000;
INSERT INTO auto_inc (label) VALUES ('one'), ('two');
CREATE TABLE auto_inc_myisam (
  grp CHAR(2) NOT NULL, seq MEDIUMINT NOT NULL AUTO_INCREMENT,
  PRIMARY KEY (grp, seq)
) ENGINE=MyISAM;

-- Keys: prefixes of character and BLOB columns, descending parts, FULLTEXT,
-- SPATIAL, a UNIQUE over a whole TEXT (kept as a hash), USING BTREE, comments.
CREATE TABLE keys_myisam (
  id INT NOT NULL, vc VARCHAR(100) NOT NULL, u8 VARCHAR(40) CHARACTER SET utf8mb3,
  tx TEXT, bl BLOB, pt POINT NOT NULL, body TEXT, uq TEXT,
  PRIMARY KEY (id DESC),
  KEY vc_prefix (vc(10), id),
  KEY u8_prefix (u8(5)) COMMENT 'five characters',
  KEY tx_prefix (tx(20)),
  UNIQUE KEY bl_prefix (bl(16)),
  KEY vc_full (vc) USING BTREE,
  FULLTEXT KEY body_ft (body, tx),
  SPATIAL KEY pt_sp (pt),
  UNIQUE KEY uq_hash (uq),
  KEY id_block (id, vc(4)) KEY_BLOCK_SIZE=2048
) ENGINE=MyISAM;
INSERT INTO keys_myisam VALUES
  (1, 'first value', 'ü', 'text one', x'0001', POINT(1, 2), 'some words here', 'u1'),
  (2, 'second', NULL, NULL, NULL, POINT(-1.5, 1e10), NULL, NULL);
CREATE TABLE keys_innodb (
  id INT NOT NULL AUTO_INCREMENT, vc VARCHAR(100) NOT NULL, tx TEXT, pt POINT NOT NULL,
  body TEXT,
  PRIMARY KEY (id),
  UNIQUE KEY vc_tx (vc(30), tx(30)),
  FULLTEXT KEY body_ft (body),
  SPATIAL KEY pt_sp (pt),
  KEY vc_desc (vc DESC, id),
  KEY tx_ignored (tx(8)) IGNORED
) ENGINE=InnoDB;
INSERT INTO keys_innodb (vc, tx, pt, body) VALUES
  ('a', 'b', POINT(0, 0), 'full text'), ('c', NULL, POINT(3, 4), NULL);
CREATE TABLE keys_memory (
  id INT NOT NULL, v VARCHAR(10) NOT NULL,
  PRIMARY KEY (id) USING BTREE, KEY v_hash (v) USING HASH, KEY v_default (v, id)
) ENGINE=MEMORY;

-- Generated columns, CHECK constraints on a column and on the table, JSON,
-- an INVISIBLE column.
CREATE TABLE checks_and_generated (
  id INT NOT NULL PRIMARY KEY,
  price DECIMAL(8,2) NOT NULL CHECK (price >= 0),
  qty INT NOT NULL DEFAULT 1,
  total DECIMAL(12,2) AS (price * qty) PERSISTENT,
  label VARCHAR(30) AS (CONCAT('n\'', id, '\\')) VIRTUAL COMMENT 'virtual label',
  doc JSON,
  hidden INT INVISIBLE DEFAULT 7,
  CONSTRAINT `qty positive` CHECK (qty > 0),
  CHECK (price < 100000)
) ENGINE=InnoDB;
INSERT INTO checks_and_generated (id, price, qty, doc, hidden) VALUES
  (1, 9.99, 3, '{"a": [1, 2]}', 1), (2, 0, 1, NULL, NULL);

-- Engines, row formats and table options.
CREATE TABLE aria_page (id INT NOT NULL PRIMARY KEY, v VARCHAR(20)) ENGINE=Aria;
CREATE TABLE aria_dynamic (id INT NOT NULL, v VARCHAR(20))
  ENGINE=Aria ROW_FORMAT=DYNAMIC TRANSACTIONAL=0 PAGE_CHECKSUM=1;
CREATE TABLE myisam_fixed (id INT NOT NULL, c CHAR(10))
  ENGINE=MyISAM ROW_FORMAT=FIXED CHECKSUM=1 DELAY_KEY_WRITE=1 PACK_KEYS=1
  MAX_ROWS=1000 MIN_ROWS=10 AVG_ROW_LENGTH=50;
CREATE TABLE innodb_compressed (id INT NOT NULL PRIMARY KEY, v TEXT)
  ENGINE=InnoDB ROW_FORMAT=COMPRESSED KEY_BLOCK_SIZE=8 STATS_PERSISTENT=0
  STATS_AUTO_RECALC=1 STATS_SAMPLE_PAGES=25;
CREATE TABLE innodb_redundant (id INT NOT NULL, c CHAR(3) CHARACTER SET latin1 COLLATE latin1_bin)
  ENGINE=InnoDB ROW_FORMAT=REDUNDANT DEFAULT CHARSET=latin1 COLLATE=latin1_german1_ci;
INSERT INTO aria_page VALUES (1, 'one'), (2, NULL);
INSERT INTO aria_dynamic VALUES (1, 'one'), (2, NULL);
INSERT INTO myisam_fixed VALUES (1, 'fixed'), (2, NULL);
INSERT INTO innodb_compressed VALUES (1, REPEAT('compressed ', 100));
INSERT INTO innodb_redundant VALUES (1, 'äöü');
CREATE TABLE innodb_page_compressed (id INT NOT NULL PRIMARY KEY)
  ENGINE=InnoDB PAGE_COMPRESSED=1 PAGE_COMPRESSION_LEVEL=3;

-- Character sets and collations: the table's, another collation of it, the
-- binary collation of it, other character sets, TEXT with a character set.
CREATE TABLE charsets (
  a VARCHAR(10), b VARCHAR(10) COLLATE utf8mb4_bin, c CHAR(4) CHARACTER SET latin1,
  d TEXT CHARACTER SET utf8mb3 COLLATE utf8mb3_general_ci, e MEDIUMTEXT CHARACTER SET ucs2,
  f ENUM('x','y') CHARACTER SET ascii COLLATE ascii_bin, g VARCHAR(5) CHARACTER SET binary,
  h CHAR(2) COLLATE utf8mb4_general_ci
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT INTO charsets VALUES ('日本', 'B', 'é', 'ü', 'ĳ', 'y', x'00ff', 'ß'),
  (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

-- Comments: a long table comment (kept outside the form information) and
-- comments with quotes, backslashes and a comment end.
CREATE TABLE long_comment (id INT COMMENT 'id''s \\ */ "x"')
  ENGINE=MyISAM
  COMMENT='A table comment longer than sixty characters, so that it is stored in the extra section: it''s \\ done */';
CREATE TABLE short_comment (id INT) ENGINE=InnoDB COMMENT='short ''one''';

-- Names a statement has to quote (no slash: the fixture's file names are
-- made of the table names).
CREATE TABLE `we``ird "name' \\ *` (
  `col``tick` INT NOT NULL,
  `col'quote` VARCHAR(5) DEFAULT 'a''b',
  `col\\slash */` ENUM('a`b','c''d','e\\f','g,h','*/') DEFAULT 'e\\f',
  `sp ace` SET('1 2','3''4') DEFAULT '3''4',
  PRIMARY KEY (`col``tick`),
  KEY `key``one` (`col'quote`)
) ENGINE=MyISAM COMMENT='`tick` ''quote'' \\slash */';
INSERT INTO `we``ird "name' \\ *` VALUES (1, 'q''', '*/', '1 2,3''4');
