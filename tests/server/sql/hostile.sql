-- Names and values an export has to quote and escape: a database, tables,
-- columns, views and triggers named with a back quote, a quote and a space;
-- text holding quotes, backslashes, NUL bytes, comment ends, semicolons, line
-- breaks, a DELIMITER line and SQL of its own; every byte value in binary
-- data; a view that uses another view; triggers that change the rows they
-- insert (a restore that runs them before the rows are in differs).
SET SESSION sql_mode = 'NO_AUTO_VALUE_ON_ZERO';
CREATE DATABASE `odd``db' x` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;

CREATE TABLE `odd``db' x`.`t``a'b c` (
  `id` INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `the ``text'` VARCHAR(200) NULL,
  `bytes` VARBINARY(300) NULL,
  `blob;` LONGBLOB NULL,
  `latin` VARCHAR(50) CHARACTER SET latin1 NULL,
  `INSERT` TEXT NULL
) ENGINE=InnoDB;
INSERT INTO `odd``db' x`.`t``a'b c` VALUES
  (0, 'id 0 stays 0', X'000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3F404142434445464748494A4B4C4D4E4F505152535455565758595A5B5C5D5E5F606162636465666768696A6B6C6D6E6F707172737475767778797A7B7C7D7E7F808182838485868788898A8B8C8D8E8F909192939495969798999A9B9C9D9E9FA0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4B5B6B7B8B9BABBBCBDBEBFC0C1C2C3C4C5C6C7C8C9CACBCCCDCECFD0D1D2D3D4D5D6D7D8D9DADBDCDDDEDFE0E1E2E3E4E5E6E7E8E9EAEBECEDEEEFF0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF', NULL, 'café ½', NULL),
  (1, 'it''s a \\ back\\slash and a \' quote', X'00', X'', 'plain', ''),
  (2, CONCAT('NUL', CHAR(0), 'in the middle', CHAR(0)), '', REPEAT(X'00FF27', 9000), NULL, 'long value on BLOB pages'),
  (3, 'end */ of a comment; and -- a line comment', NULL, NULL, NULL, '/*!50000 SELECT 1 */ ;'),
  (4, '\'); DROP TABLE `t``a\'b c`; --', X'5C27', X'2760', NULL, 'SELECT * FROM mysql.user;'),
  (5, CONCAT('line', CHAR(10), 'DELIMITER $$', CHAR(10), 'USE mysql;', CHAR(13), CHAR(10), 'end'), NULL, NULL, NULL, NULL),
  (6, CONCAT('ctrl-Z ', CHAR(26), ' tab', CHAR(9), 'emoji 😀 ü'), NULL, NULL, 'Ü', CONCAT(CHAR(92), 'N')),
  (7, 'NULL', X'4E554C4C', NULL, 'NULL', '\\0 is not NUL');

CREATE TABLE `odd``db' x`.`my``isam; table` (
  `k ey` INT NOT NULL PRIMARY KEY,
  `note` VARCHAR(100) NULL,
  `e` ENUM('', 'a', 'b''q') NULL,
  `s` SET('x', 'y''', 'z z') NULL,
  `d` DOUBLE NULL,
  `f` FLOAT NULL
) ENGINE=MyISAM;
-- 'zz' is no member: the ENUM value of no member (0), which reads as '' like
-- the empty member does.
INSERT INTO `odd``db' x`.`my``isam; table` VALUES
  (0, 'zero', '', '', 0.1, 0.1),
  (1, 'it''s; */ \\', 'a', 'x,z z', -1.7976931348623157e308, 3.4028235e38),
  (2, NULL, 'zz', 'y''', 1e-300, 1.17549435e-38),
  (3, CONCAT('a', CHAR(0)), 'b''q', NULL, 0.30000000000000004, -0.5);

CREATE VIEW `odd``db' x`.`v``1 'view'` AS
  SELECT `id`, `the ``text'` AS `t'x` FROM `odd``db' x`.`t``a'b c` WHERE `id` > 0;
-- Uses the view above; its name sorts first, so a listing meets it first.
CREATE VIEW `odd``db' x`.`a view; of a view` AS
  SELECT COUNT(*) AS `n`, MAX(`id`) AS `top` FROM `odd``db' x`.`v``1 'view'`;

DELIMITER //
CREATE TRIGGER `odd``db' x`.`trg``1 'x'` BEFORE INSERT ON `odd``db' x`.`my``isam; table`
FOR EACH ROW
BEGIN
  -- A body with ';', '$$' and a quote.
  SET NEW.`note` = CONCAT('[trg $$] ', IFNULL(NEW.`note`, 'it''s null'));
END//
CREATE TRIGGER `odd``db' x`.`trg 2` BEFORE INSERT ON `odd``db' x`.`t``a'b c`
FOR EACH ROW SET NEW.`INSERT` = CONCAT('[trg] ', IFNULL(NEW.`INSERT`, ''))//
DELIMITER ;
