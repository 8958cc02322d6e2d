CREATE TABLE `exprs_myisam` (
  `id` int(11) NOT NULL,
  `g` geometry DEFAULT NULL,
  `p` point NOT NULL,
  `j` longtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT NULL CHECK (json_valid(`j`)),
  `gv` int(11) GENERATED ALWAYS AS (`id` + 1) VIRTUAL,
  `gs` int(11) GENERATED ALWAYS AS (`id` * 2) STORED,
  `gv_last` varchar(20) GENERATED ALWAYS AS (concat('v',`id`)) VIRTUAL,
  `dflt` int(11) DEFAULT (`id` + 10),
  PRIMARY KEY (`id`),
  CONSTRAINT `positive` CHECK (`id` >= 0)
) ENGINE=MyISAM DEFAULT CHARSET=latin1 COLLATE=latin1_swedish_ci
