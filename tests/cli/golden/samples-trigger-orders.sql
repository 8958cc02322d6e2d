DELIMITER $$
CREATE TRIGGER orders_after_insert AFTER INSERT ON orders
FOR EACH ROW INSERT INTO order_audit VALUES (NEW.id, 'insert', NULL, NEW.state, NEW.ordered)
$$
DELIMITER ;
DELIMITER $$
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
END
$$
DELIMITER ;
