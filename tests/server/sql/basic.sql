-- The smallest fixture: one MyISAM and one InnoDB table with a few rows.
CREATE DATABASE fixture_basic CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
USE fixture_basic;

CREATE TABLE colours (
  id INT NOT NULL PRIMARY KEY,
  name VARCHAR(20) NOT NULL,
  note VARCHAR(40) NULL
) ENGINE=MyISAM;
INSERT INTO colours VALUES (1, 'red', NULL), (2, 'grün', 'umlaut'), (3, 'blue', '');

CREATE TABLE stock (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  colour_id INT NOT NULL,
  amount DECIMAL(8,2) NOT NULL,
  added DATE NULL,
  KEY colour (colour_id)
) ENGINE=InnoDB;
INSERT INTO stock (colour_id, amount, added) VALUES
  (1, 12.50, '2024-01-31'), (2, 0.00, NULL), (3, -7.25, '1999-12-31');
