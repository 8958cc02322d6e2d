-- Column types, character sets, ENUM/SET labels, generated columns and key
-- layouts, in a MyISAM table and InnoDB tables of every row format, for the
-- .frm reader's comparison with information_schema.
CREATE DATABASE frm_types CHARACTER SET latin1 COLLATE latin1_swedish_ci;
USE frm_types;

-- The types in four tables (all of them in one would be too long a row for
-- InnoDB's REDUNDANT and COMPACT formats); each is copied below to InnoDB in
-- every row format.
CREATE TABLE scalars_myisam (
  i8 TINYINT, u8 TINYINT UNSIGNED NOT NULL,
  i16 SMALLINT, u16 SMALLINT UNSIGNED,
  i24 MEDIUMINT, u24 MEDIUMINT UNSIGNED,
  i32 INT, u32 INT UNSIGNED, z32 INT(8) UNSIGNED ZEROFILL,
  i64 BIGINT, u64 BIGINT UNSIGNED,
  d10_2 DECIMAL(10,2), du10_2 DECIMAL(10,2) UNSIGNED, d65_30 DECIMAL(65,30), d10_0 DECIMAL(10,0),
  f FLOAT, f7_3 FLOAT(7,3), fu FLOAT UNSIGNED, db DOUBLE, db12_4 DOUBLE(12,4),
  dt DATE,
  t0 TIME, t3 TIME(3), t6 TIME(6),
  dt0 DATETIME, dt1 DATETIME(1), dt6 DATETIME(6),
  ts0 TIMESTAMP NULL, ts2 TIMESTAMP(2) NULL, ts6 TIMESTAMP(6) NULL,
  y YEAR,
  b1 BIT(1), b10 BIT(10), b64 BIT(64)
) ENGINE=MyISAM;

CREATE TABLE strings_myisam (
  c_l1 CHAR(10), c_u4 CHAR(10) CHARACTER SET utf8mb4, c_u3 CHAR(7) CHARACTER SET utf8mb3,
  vc_l1 VARCHAR(50), vc_u4 VARCHAR(50) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci,
  vc_u16 VARCHAR(20) CHARACTER SET utf16, c_ucs2 CHAR(5) CHARACTER SET ucs2,
  bin16 BINARY(16), vbin VARBINARY(300),
  e_quote ENUM('it''s','plain','') CHARACTER SET utf8mb4,
  e_u4 ENUM('ü','日本','x') CHARACTER SET utf8mb4,
  e_l1 ENUM('é','a') CHARACTER SET latin1,
  e_ucs2 ENUM('ä','b') CHARACTER SET ucs2,
  s SET('red','green','blue'),
  s_u4 SET('œuf','café') CHARACTER SET utf8mb4,
  `prix_€` DECIMAL(8,2) COMMENT 'prix en €, taxe incluse'
) ENGINE=MyISAM;

CREATE TABLE lobs_myisam (
  id INT NOT NULL PRIMARY KEY,
  tt TINYTEXT, tx TEXT, mt MEDIUMTEXT CHARACTER SET utf8mb4, lt LONGTEXT,
  tb TINYBLOB, bl BLOB, mb MEDIUMBLOB, lb LONGBLOB
) ENGINE=MyISAM;

CREATE TABLE exprs_myisam (
  id INT NOT NULL PRIMARY KEY,
  g GEOMETRY, p POINT NOT NULL,
  j JSON,
  gv INT AS (id + 1) VIRTUAL,
  gs INT AS (id * 2) STORED,
  gv_last VARCHAR(20) AS (CONCAT('v', id)) VIRTUAL,
  dflt INT DEFAULT (id + 10),
  CONSTRAINT positive CHECK (id >= 0)
) ENGINE=MyISAM;

CREATE TABLE scalars_redundant LIKE scalars_myisam;
ALTER TABLE scalars_redundant ENGINE=InnoDB ROW_FORMAT=REDUNDANT;
CREATE TABLE scalars_compact LIKE scalars_myisam;
ALTER TABLE scalars_compact ENGINE=InnoDB ROW_FORMAT=COMPACT;
CREATE TABLE scalars_dynamic LIKE scalars_myisam;
ALTER TABLE scalars_dynamic ENGINE=InnoDB ROW_FORMAT=DYNAMIC;
CREATE TABLE strings_redundant LIKE strings_myisam;
ALTER TABLE strings_redundant ENGINE=InnoDB ROW_FORMAT=REDUNDANT;
CREATE TABLE strings_compact LIKE strings_myisam;
ALTER TABLE strings_compact ENGINE=InnoDB ROW_FORMAT=COMPACT;
CREATE TABLE strings_dynamic LIKE strings_myisam;
ALTER TABLE strings_dynamic ENGINE=InnoDB ROW_FORMAT=DYNAMIC;
CREATE TABLE lobs_redundant LIKE lobs_myisam;
ALTER TABLE lobs_redundant ENGINE=InnoDB ROW_FORMAT=REDUNDANT;
CREATE TABLE lobs_compact LIKE lobs_myisam;
ALTER TABLE lobs_compact ENGINE=InnoDB ROW_FORMAT=COMPACT;
CREATE TABLE lobs_dynamic LIKE lobs_myisam;
ALTER TABLE lobs_dynamic ENGINE=InnoDB ROW_FORMAT=DYNAMIC;
CREATE TABLE exprs_redundant LIKE exprs_myisam;
ALTER TABLE exprs_redundant ENGINE=InnoDB ROW_FORMAT=REDUNDANT;
CREATE TABLE exprs_compact LIKE exprs_myisam;
ALTER TABLE exprs_compact ENGINE=InnoDB ROW_FORMAT=COMPACT;
CREATE TABLE exprs_dynamic LIKE exprs_myisam;
ALTER TABLE exprs_dynamic ENGINE=InnoDB ROW_FORMAT=DYNAMIC;

-- A primary key whose columns come in another order than in the table; a
-- unique key allowing NULL; a plain index.
CREATE TABLE keys_pk_order (
  a INT NOT NULL, b INT NOT NULL, c VARCHAR(10) NOT NULL, d INT NULL, e INT,
  PRIMARY KEY (c, b), UNIQUE KEY d_unique (d), KEY e_plain (e)
) ENGINE=InnoDB;
CREATE TABLE keys_pk_order_myisam LIKE keys_pk_order;
ALTER TABLE keys_pk_order_myisam ENGINE=MyISAM;

-- No primary key: a unique key on NOT NULL columns.
CREATE TABLE keys_unique_only (
  a INT NOT NULL, b CHAR(4) NOT NULL, c INT,
  UNIQUE KEY ab (a, b)
) ENGINE=InnoDB;
CREATE TABLE keys_unique_only_myisam LIKE keys_unique_only;
ALTER TABLE keys_unique_only_myisam ENGINE=MyISAM;

-- Old temporal type codes (TIME 11, DATETIME 12, TIMESTAMP 7).
SET GLOBAL mysql56_temporal_format = OFF;
CREATE TABLE old_temporal (
  t TIME, dt DATETIME, ts TIMESTAMP NULL
) ENGINE=MyISAM;
CREATE TABLE old_temporal_innodb (
  t TIME, dt DATETIME, ts TIMESTAMP NULL
) ENGINE=InnoDB;
SET GLOBAL mysql56_temporal_format = ON;
