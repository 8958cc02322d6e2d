-- The sample data folder: two small databases with MyISAM and InnoDB tables
-- of everyday column types, some non-ASCII text, views and triggers.
-- Everything is computed from fixed values, so the rows are the same on every
-- run.

CREATE DATABASE shop CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
CREATE DATABASE school CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;

USE shop;

CREATE TABLE customers (
  id INT NOT NULL AUTO_INCREMENT,
  name VARCHAR(60) NOT NULL,
  email VARCHAR(100) NULL,
  city VARCHAR(40) NOT NULL DEFAULT '',
  joined DATETIME NOT NULL,
  balance DECIMAL(10,2) NOT NULL DEFAULT 0.00,
  status ENUM('active','paused','closed') NOT NULL DEFAULT 'active',
  note TEXT NULL,
  PRIMARY KEY (id),
  KEY by_city (city)
) ENGINE=InnoDB;

INSERT INTO customers (name, email, city, joined, balance, status, note) VALUES
  ('Ana Müller',      'ana@example.com',    'Zürich',    '2021-03-04 09:15:00',   120.50, 'active', 'Prefers e-mail.'),
  ('José Peña',       'jose@example.com',   'Málaga',    '2020-11-30 18:02:45',     0.00, 'paused', NULL),
  ('Zoë Åkesson',     NULL,                 'Göteborg',  '2019-07-01 00:00:00',   -15.75, 'active', 'Owes a little.'),
  ('Łukasz Żółw',     'lukasz@example.com', 'Łódź',      '2022-01-15 12:30:10',  9999.99, 'closed', ''),
  ('Kenji 山田',       'kenji@example.com',  '東京',       '2023-05-05 05:05:05',    42.00, 'active', 'Text with a tab\there and a line\nbreak.'),
  ('Olivia O''Brien', 'olivia@example.com', 'Dublin',    '2018-12-31 23:59:59',     3.14, 'active', 'Quote '' and backslash \\ inside.');

CREATE TABLE products (
  id INT NOT NULL AUTO_INCREMENT,
  sku VARCHAR(20) NOT NULL,
  title VARCHAR(100) NOT NULL,
  price DECIMAL(8,2) NOT NULL,
  added DATE NULL,
  description TEXT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY sku (sku)
) ENGINE=MyISAM;

INSERT INTO products (sku, title, price, added, description) VALUES
  ('TEA-001', 'Grüner Tee',          4.90, '2020-01-10', 'Loose leaf, 100 g.'),
  ('CAF-002', 'Café moulu',          7.25, '2020-02-29', NULL),
  ('CHO-003', 'Čokoláda hořká',      2.10, NULL,         'Dark chocolate, 70 %.'),
  ('MUG-004', 'Mug "Ψ"',            11.00, '2021-06-21', REPEAT('A long description. ', 40)),
  ('BAG-005', 'Sac réutilisable',    0.99, '2019-09-09', '');

-- Over 2,500 rows so that InnoDB needs more than one page for them.
CREATE TABLE orders (
  id INT NOT NULL,
  customer_id INT NOT NULL,
  ordered DATETIME NOT NULL,
  due DATE NULL,
  total DECIMAL(10,2) NOT NULL,
  state ENUM('new','paid','shipped','cancelled') NOT NULL,
  comment VARCHAR(200) NULL,
  PRIMARY KEY (id),
  KEY by_customer (customer_id)
) ENGINE=InnoDB;

INSERT INTO orders (id, customer_id, ordered, due, total, state, comment)
SELECT seq,
       1 + seq % 6,
       '2022-01-01 08:00:00' + INTERVAL seq * 97 MINUTE,
       IF(seq % 10 = 0, NULL, DATE('2022-01-01') + INTERVAL (seq DIV 20) DAY),
       (seq * 37 % 100000) / 100,
       ELT(1 + seq % 4, 'new', 'paid', 'shipped', 'cancelled'),
       CASE seq % 7 WHEN 0 THEN NULL
                    WHEN 1 THEN CONCAT('Bestellung Nr. ', seq, ' – bitte schnell')
                    ELSE CONCAT('order ', seq) END
FROM seq_1_to_3000;

-- A table whose name is stored encoded in its file names.
CREATE TABLE `order-lines` (
  order_id INT NOT NULL,
  line_no SMALLINT NOT NULL,
  product_id INT NOT NULL,
  quantity INT NOT NULL DEFAULT 1,
  price DECIMAL(8,2) NOT NULL,
  PRIMARY KEY (order_id, line_no)
) ENGINE=InnoDB;

INSERT INTO `order-lines` (order_id, line_no, product_id, quantity, price)
SELECT o.id, l.seq, 1 + (o.id + l.seq) % 5, 1 + (o.id * l.seq) % 4,
       ELT(1 + (o.id + l.seq) % 5, 4.90, 7.25, 2.10, 11.00, 0.99)
FROM orders o JOIN seq_1_to_3 l ON l.seq <= 1 + o.id % 3
WHERE o.id <= 40;

CREATE TABLE order_audit (
  order_id INT NOT NULL,
  action VARCHAR(10) NOT NULL,
  old_state VARCHAR(10) NULL,
  new_state VARCHAR(10) NULL,
  at_time DATETIME NOT NULL
) ENGINE=MyISAM;

DELIMITER //

-- Remembers every new order.
CREATE TRIGGER orders_after_insert AFTER INSERT ON orders
FOR EACH ROW INSERT INTO order_audit VALUES (NEW.id, 'insert', NULL, NEW.state, NEW.ordered)//

CREATE TRIGGER orders_before_update BEFORE UPDATE ON orders
FOR EACH ROW
BEGIN
  -- A cancelled order keeps no total.
  IF NEW.state = 'cancelled' THEN
    SET NEW.total = 0;
  END IF;
  /* Log state changes only. */
  IF NEW.state <> OLD.state THEN
    INSERT INTO order_audit
      VALUES (OLD.id, 'update', OLD.state, NEW.state, NEW.ordered);
  END IF;
END//

DELIMITER ;

INSERT INTO orders VALUES
  (3001, 2, '2024-02-29 10:00:00', '2024-03-07', 19.80, 'new', 'Leap day order'),
  (3002, 5, '2024-03-01 11:11:11', NULL, 7.25, 'new', NULL);
UPDATE orders SET state = 'paid' WHERE id = 3001;
UPDATE orders SET state = 'cancelled' WHERE id IN (3002, 17);

CREATE VIEW customer_totals AS
  SELECT c.id, c.name, COUNT(o.id) AS orders, SUM(o.total) AS spent
  FROM customers c LEFT JOIN orders o ON o.customer_id = c.id
  GROUP BY c.id, c.name;

USE school;

CREATE TABLE students (
  id INT NOT NULL AUTO_INCREMENT,
  first_name VARCHAR(40) NOT NULL,
  last_name VARCHAR(40) NOT NULL,
  born DATE NULL,
  email VARCHAR(80) NULL,
  PRIMARY KEY (id)
) ENGINE=MyISAM;

INSERT INTO students (first_name, last_name, born, email) VALUES
  ('Øyvind', 'Hansen',   '2004-02-29', 'oyvind@example.org'),
  ('Chloé',  'Dubois',   '2003-10-12', NULL),
  ('Ngọc',   'Nguyễn',   '2005-01-01', 'ngoc@example.org'),
  ('Иван',   'Петров',   NULL,         'ivan@example.org'),
  ('Sam',    'Smith',    '1999-12-31', 'sam@example.org');

CREATE TABLE courses (
  code CHAR(6) NOT NULL,
  title VARCHAR(80) NOT NULL,
  credits TINYINT UNSIGNED NOT NULL,
  level ENUM('intro','intermediate','advanced') NOT NULL,
  PRIMARY KEY (code)
) ENGINE=InnoDB;

INSERT INTO courses VALUES
  ('MAT101', 'Analysis I',            6, 'intro'),
  ('PHY210', 'Thermodynamik',         5, 'intermediate'),
  ('LIT300', 'Littérature comparée',  4, 'advanced'),
  ('CS101',  'Programming',           6, 'intro');

CREATE TABLE enrolments (
  student_id INT NOT NULL,
  course_code CHAR(6) NOT NULL,
  enrolled DATE NOT NULL,
  grade DECIMAL(4,1) NULL,
  PRIMARY KEY (student_id, course_code)
) ENGINE=InnoDB;

INSERT INTO enrolments VALUES
  (1, 'MAT101', '2022-09-01', 5.5),
  (1, 'CS101',  '2022-09-01', NULL),
  (2, 'LIT300', '2021-09-01', 4.0),
  (3, 'PHY210', '2023-02-15', 3.8),
  (4, 'MAT101', '2022-09-01', 6.0),
  (5, 'CS101',  '2020-09-01', 2.5);

-- Only fixed-width columns: MyISAM keeps its rows in the fixed format.
CREATE TABLE rooms (
  code CHAR(5) NOT NULL,
  capacity INT NOT NULL,
  floor TINYINT NOT NULL,
  opened DATE NULL,
  fee DECIMAL(6,2) NULL,
  PRIMARY KEY (code)
) ENGINE=MyISAM;

INSERT INTO rooms VALUES
  ('A-101', 120, 1, '1998-04-01', NULL),
  ('B-007',  24, 0, NULL,          15.00),
  ('Ü-2',    12, 2, '2020-10-10',   7.50);

-- No key at all: rows come back in the order they were written.
CREATE TABLE notices (
  posted DATETIME NOT NULL,
  body TEXT NOT NULL
) ENGINE=MyISAM;

INSERT INTO notices VALUES
  ('2023-09-01 08:00:00', 'Welcome back! Semester starts today.'),
  ('2023-09-15 12:00:00', 'Bibliothèque fermée le vendredi.'),
  ('2023-10-02 09:30:00', 'Prüfungsanmeldung bis 31.10.');

CREATE VIEW course_sizes AS
  SELECT c.code, c.title, COUNT(e.student_id) AS students
  FROM courses c LEFT JOIN enrolments e ON e.course_code = c.code
  GROUP BY c.code, c.title;
