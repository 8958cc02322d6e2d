-- MyISAM tables shaped for the compression tool's column codings: a column
-- that holds one value in every row, columns of a few distinct values,
-- columns of spaces or zeros only, text with leading and trailing spaces,
-- numbers whose high bytes are all zero, and an empty table. The tests pack
-- copies of these (and of every other MyISAM table of the fixture) and read
-- them against the unpacked tables' rows.
SET time_zone = '+00:00';
SET sql_mode = '';
CREATE DATABASE myisam_packed CHARACTER SET latin1 COLLATE latin1_swedish_ci;
USE myisam_packed;

CREATE TABLE codings (
  id INT NOT NULL,
  constant_c CHAR(6) NOT NULL,
  constant_n INT NULL,
  few CHAR(8) NOT NULL,
  few_n SMALLINT NOT NULL,
  spaces CHAR(10) NOT NULL,
  zeros BIGINT NOT NULL,
  small_big BIGINT UNSIGNED NULL,
  padded CHAR(12) NOT NULL,
  right_aligned CHAR(12) NOT NULL,
  mostly_empty CHAR(16) NULL,
  filled DECIMAL(20, 4) UNSIGNED ZEROFILL NULL,
  d DATE NULL,
  f DOUBLE NULL
) ENGINE=MyISAM;
INSERT INTO codings
  SELECT seq, 'same', 42, ELT(1 + seq % 3, 'red', 'green', 'blue'), seq % 4 * 100,
         '', 0, seq % 5, CONCAT('p', seq, REPEAT(' ', seq % 4)),
         LPAD(seq, 12, ' '), IF(seq % 17 = 0, CONCAT('  x', seq), IF(seq % 5 = 0, NULL, '')),
         IF(seq % 9 = 0, NULL, seq * 3 / 7), '2024-01-01' + INTERVAL seq % 40 DAY,
         IF(seq % 6 = 0, NULL, seq / 3)
  FROM seq_1_to_300;

-- Variable-length rows of one value only, long values and empty ones.
CREATE TABLE dynamic_codings (
  id INT NOT NULL,
  one_value VARCHAR(20) NOT NULL,
  v_short VARCHAR(30) NULL,
  v_long VARCHAR(1000) NULL,
  t TEXT NULL,
  b MEDIUMBLOB NULL
) ENGINE=MyISAM;
INSERT INTO dynamic_codings
  SELECT seq, 'constant', IF(seq % 4 = 0, NULL, CONCAT(' v ', seq, ' ')),
         IF(seq % 3 = 0, '', REPEAT(CHAR(65 + seq % 26), seq * 7)),
         IF(seq % 5 = 0, NULL, REPEAT('text ', seq)),
         IF(seq % 7 = 0, '', REPEAT(UNHEX('00FF10'), seq * 11))
  FROM seq_1_to_60;

-- No rows at all, fixed and variable length.
CREATE TABLE empty_fixed (id INT NOT NULL, c CHAR(4) NULL) ENGINE=MyISAM;
CREATE TABLE empty_dynamic (id INT NOT NULL, v VARCHAR(40) NULL, t TEXT NULL) ENGINE=MyISAM;

-- One row only.
CREATE TABLE one_row (id INT NOT NULL, v VARCHAR(10) NULL, c CHAR(3) NULL) ENGINE=MyISAM;
INSERT INTO one_row VALUES (7, 'only', ' c ');

-- Text whose spaces lead the tool to count them only in some rows, or to
-- mark rows of spaces alone.
CREATE TABLE space_codings (
  id INT NOT NULL,
  pre_some CHAR(20) NOT NULL,
  pre_or_blank CHAR(20) NOT NULL,
  end_or_blank CHAR(20) NOT NULL,
  pre_some_or_blank CHAR(20) NOT NULL
) ENGINE=MyISAM;
INSERT INTO space_codings
  SELECT seq,
         IF(seq % 10 = 0, LPAD(seq, 20, ' '), RPAD(LPAD(seq, 19, '0'), 20, 'x')),
         IF(seq % 3 = 0, '', LPAD(seq, 20, ' ')),
         IF(seq % 3 = 0, '', IF(seq % 10 = 1, CONCAT('e', seq), RPAD(CONCAT('x', seq), 20, 'y'))),
         IF(seq % 3 = 0, '', IF(seq % 10 = 1, LPAD(seq, 20, ' '), RPAD(LPAD(seq, 19, '0'), 20, 'z')))
  FROM seq_1_to_200;
