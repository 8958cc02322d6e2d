TYPE=TRIGGERS
triggers='CREATE DEFINER=`root`@`localhost` TRIGGER orders_after_insert AFTER INSERT ON orders\nFOR EACH ROW INSERT INTO order_audit VALUES (NEW.id, \'insert\', NULL, NEW.state, NEW.ordered)' 'CREATE DEFINER=`root`@`localhost` TRIGGER orders_before_update BEFORE UPDATE ON orders\nFOR EACH ROW\nBEGIN\n  -- A cancelled order keeps no total.\n  IF NEW.state = \'cancelled\' THEN\n    SET NEW.total = 0;\n  END IF;\n  /* Log state changes only. */\n  IF NEW.state <> OLD.state THEN\n    INSERT INTO order_audit\n      VALUES (OLD.id, \'update\', OLD.state, NEW.state, NEW.ordered);\n  END IF;\nEND'
sql_modes=1411383296 1411383296
definers='root@localhost' 'root@localhost'
client_cs_names='utf8mb4' 'utf8mb4'
connection_cl_names='utf8mb4_general_ci' 'utf8mb4_general_ci'
db_cl_names='utf8mb4_general_ci' 'utf8mb4_general_ci'
created=1797083667605347 1797083667606790
