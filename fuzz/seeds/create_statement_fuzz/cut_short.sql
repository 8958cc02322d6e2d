CREATE TABLE t (a int, b varchar(10) CHARACTER SET utf8mb4, KEY (b(3)));
CREATE TABLE `u` (x enum('a','b')