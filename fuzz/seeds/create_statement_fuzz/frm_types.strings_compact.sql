CREATE TABLE `strings_compact` (
  `c_l1` char(10) DEFAULT NULL,
  `c_u4` char(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci DEFAULT NULL,
  `c_u3` char(7) CHARACTER SET utf8mb3 COLLATE utf8mb3_general_ci DEFAULT NULL,
  `vc_l1` varchar(50) DEFAULT NULL,
  `vc_u4` varchar(50) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci DEFAULT NULL,
  `vc_u16` varchar(20) CHARACTER SET utf16 COLLATE utf16_general_ci DEFAULT NULL,
  `c_ucs2` char(5) CHARACTER SET ucs2 COLLATE ucs2_general_ci DEFAULT NULL,
  `bin16` binary(16) DEFAULT NULL,
  `vbin` varbinary(300) DEFAULT NULL,
  `e_quote` enum('it''s','plain','') CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci DEFAULT NULL,
  `e_u4` enum('ü','日本','x') CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci DEFAULT NULL,
  `e_l1` enum('é','a') DEFAULT NULL,
  `e_ucs2` enum('ä','b') CHARACTER SET ucs2 COLLATE ucs2_general_ci DEFAULT NULL,
  `s` set('red','green','blue') DEFAULT NULL,
  `s_u4` set('œuf','café') CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci DEFAULT NULL,
  `prix_€` decimal(8,2) DEFAULT NULL COMMENT 'prix en €, taxe incluse'
) ENGINE=InnoDB DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci ROW_FORMAT=COMPACT
