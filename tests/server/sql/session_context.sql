-- Triggers and views whose meaning depends on the session they were created
-- in, and databases with defaults of their own (db.opt). A restore that
-- recreates them in another session gets other values or fails.
--
-- This file is not all UTF-8: after SET NAMES latin1 the statements are in
-- latin1 bytes (e-acute is E9), after SET NAMES cp1251 in cp1251 bytes,
-- after charset sjis in Shift-JIS bytes; the client passes them on as they
-- are and the server reads them in the character set named.
--
-- Each trigger of ctx_latin1.modes sets one column of the row being
-- inserted; the row with id 1 is what this server made of them, and a
-- restored copy must make the same of a row it inserts
-- (tests/save/context_cases.tsv).
CREATE DATABASE ctx_latin1 CHARACTER SET latin1 COLLATE latin1_german1_ci;
CREATE DATABASE ctx_cp1251 CHARACTER SET cp1251 COLLATE cp1251_bin;

CREATE TABLE ctx_latin1.modes (
  id INT NOT NULL PRIMARY KEY,
  pipes VARCHAR(20) NULL,
  quoted VARCHAR(20) NULL,
  backslash VARCHAR(20) NULL,
  combined VARCHAR(20) NULL,
  latin VARCHAR(20) NULL,
  latin_length INT NULL
) ENGINE=MyISAM;

-- With PIPES_AS_CONCAT || joins texts; without it, it is OR (0).
SET SESSION sql_mode = 'PIPES_AS_CONCAT';
CREATE TRIGGER ctx_latin1.pipes BEFORE INSERT ON ctx_latin1.modes
FOR EACH ROW SET NEW.pipes = 'a' || 'b';
-- With ANSI_QUOTES "pipes" names the column (which the trigger before
-- this one set); without it the text is no SQL.
SET SESSION sql_mode = 'ANSI_QUOTES';
CREATE TRIGGER ctx_latin1.quoted BEFORE INSERT ON ctx_latin1.modes
FOR EACH ROW SET NEW.quoted = CONCAT('[', NEW."pipes", ']');
-- With NO_BACKSLASH_ESCAPES '\t' is a backslash and a t, not a tab.
SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES';
CREATE TRIGGER ctx_latin1.backslash BEFORE INSERT ON ctx_latin1.modes
FOR EACH ROW SET NEW.backslash = 'a\tb';
-- Combination modes and modes only MariaDB names (ANSI, TRADITIONAL,
-- NO_AUTO_CREATE_USER) beside their parts.
SET SESSION sql_mode = 'ANSI,TRADITIONAL';
CREATE TRIGGER ctx_latin1.combined BEFORE INSERT ON ctx_latin1.modes
FOR EACH ROW SET NEW.combined = 'c' || 'd';
-- A latin1 client: the literal is one latin1 character of one byte.
SET SESSION sql_mode = DEFAULT;
SET NAMES latin1;
CREATE TRIGGER ctx_latin1.latin BEFORE INSERT ON ctx_latin1.modes
FOR EACH ROW SET NEW.latin = 'cafй', NEW.latin_length = LENGTH('й');
INSERT INTO ctx_latin1.modes (id) VALUES (1);

-- A view of a latin1 client, with a name of latin1 letters.
CREATE VIEW ctx_latin1.`cafй` AS SELECT 'crиme' AS word, LENGTH('и') AS bytes;

-- Views of a cp1251 client whose connection compares texts as bytes
-- (cp1251_bin): different case, different texts.
SET NAMES cp1251 COLLATE cp1251_bin;
CREATE VIEW ctx_cp1251.greeting AS SELECT 'привет' AS word, LENGTH('привет') AS bytes,
  'привет' = 'ѕ–»¬≈“' AS same;
CREATE VIEW ctx_cp1251.`слова` AS SELECT word, bytes FROM ctx_cp1251.greeting;

-- A view of a Shift-JIS client: the second byte of the katakana SO (83 5C)
-- is a backslash to a reader that does not know the character set. The
-- command-line client is told the character set (its charset command, which
-- also sets the session's) to find where the statement ends.
charset sjis
CREATE VIEW ctx_latin1.sjis_word AS SELECT 'Г\' AS word, LENGTH('Г\') AS bytes;
charset utf8mb4
