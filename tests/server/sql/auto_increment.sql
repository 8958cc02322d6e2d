-- Tables whose next AUTO_INCREMENT value is kept by their storage, not by
-- their .frm file: counters ahead of the highest value after deletes, a
-- counter set by the table option or by ALTER TABLE, empty tables, a counter
-- at the top of its column's range and, for MyISAM, one numbered per group.
CREATE DATABASE auto_increment CHARACTER SET latin1;
USE auto_increment;

-- Deleted rows leave the counter ahead of max(id).
CREATE TABLE inno_deleted (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, v INT) ENGINE=InnoDB;
INSERT INTO inno_deleted (v) VALUES (1), (2), (3), (4), (5), (6), (7);
DELETE FROM inno_deleted WHERE id > 3;
CREATE TABLE myi_deleted (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, v INT) ENGINE=MyISAM;
INSERT INTO myi_deleted (v) VALUES (1), (2), (3), (4), (5), (6), (7);
DELETE FROM myi_deleted WHERE id > 3;

-- The table option on an empty table, and on one with rows after it.
CREATE TABLE inno_option (id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY) ENGINE=InnoDB AUTO_INCREMENT=1000;
CREATE TABLE myi_option (id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY) ENGINE=MyISAM AUTO_INCREMENT=1000;
CREATE TABLE inno_option_rows (id INT NOT NULL AUTO_INCREMENT, v CHAR(2), PRIMARY KEY (id)) ENGINE=InnoDB AUTO_INCREMENT=500;
INSERT INTO inno_option_rows (v) VALUES ('a'), ('b');
CREATE TABLE myi_option_rows (id INT NOT NULL AUTO_INCREMENT, v CHAR(2), PRIMARY KEY (id)) ENGINE=MyISAM AUTO_INCREMENT=500;
INSERT INTO myi_option_rows (v) VALUES ('a'), ('b');

-- Empty tables: no counter, so no AUTO_INCREMENT= in their statements.
CREATE TABLE inno_empty (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY) ENGINE=InnoDB;
CREATE TABLE myi_empty (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY) ENGINE=MyISAM;

-- An explicit value far ahead, then the counter raised further by ALTER TABLE.
CREATE TABLE inno_altered (id MEDIUMINT NOT NULL AUTO_INCREMENT PRIMARY KEY, v INT) ENGINE=InnoDB;
INSERT INTO inno_altered VALUES (70000, 1);
INSERT INTO inno_altered (v) VALUES (2);
ALTER TABLE inno_altered AUTO_INCREMENT = 90000;
CREATE TABLE myi_altered (id MEDIUMINT NOT NULL AUTO_INCREMENT PRIMARY KEY, v INT) ENGINE=MyISAM;
INSERT INTO myi_altered VALUES (70000, 1);
INSERT INTO myi_altered (v) VALUES (2);
ALTER TABLE myi_altered AUTO_INCREMENT = 90000;

-- The counter at the top of a TINYINT's range.
CREATE TABLE inno_full (id TINYINT NOT NULL AUTO_INCREMENT PRIMARY KEY) ENGINE=InnoDB;
INSERT INTO inno_full VALUES (126), (127);
CREATE TABLE myi_full (id TINYINT NOT NULL AUTO_INCREMENT PRIMARY KEY) ENGINE=MyISAM;
INSERT INTO myi_full VALUES (126), (127);

-- The AUTO_INCREMENT column under a secondary key, in the REDUNDANT row
-- format.
CREATE TABLE inno_secondary (k INT NOT NULL PRIMARY KEY, id INT NOT NULL AUTO_INCREMENT, KEY (id))
  ENGINE=InnoDB ROW_FORMAT=REDUNDANT;
INSERT INTO inno_secondary (k) VALUES (10), (20), (30);
DELETE FROM inno_secondary WHERE k = 30;

-- MyISAM numbers the second column of a key per group of the first.
CREATE TABLE myi_grouped (grp CHAR(1) NOT NULL, id INT NOT NULL AUTO_INCREMENT, PRIMARY KEY (grp, id)) ENGINE=MyISAM;
INSERT INTO myi_grouped (grp) VALUES ('a'), ('a'), ('a'), ('b');
