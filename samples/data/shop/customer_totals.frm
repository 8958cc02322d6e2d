TYPE=VIEW
query=select `c`.`id` AS `id`,`c`.`name` AS `name`,count(`o`.`id`) AS `orders`,sum(`o`.`total`) AS `spent` from (`shop`.`customers` `c` left join `shop`.`orders` `o` on(`o`.`customer_id` = `c`.`id`)) group by `c`.`id`,`c`.`name`
md5=f9c6ff389623f8a62565fa20ba5d89c8
updatable=0
algorithm=0
definer_user=root
definer_host=localhost
suid=2
with_check_option=0
timestamp=0001797083667612550
create-version=2
source=SELECT c.id, c.name, COUNT(o.id) AS orders, SUM(o.total) AS spent\n  FROM customers c LEFT JOIN orders o ON o.customer_id = c.id\n  GROUP BY c.id, c.name
client_cs_name=utf8mb4
connection_cl_name=utf8mb4_general_ci
view_body_utf8=select `c`.`id` AS `id`,`c`.`name` AS `name`,count(`o`.`id`) AS `orders`,sum(`o`.`total`) AS `spent` from (`shop`.`customers` `c` left join `shop`.`orders` `o` on(`o`.`customer_id` = `c`.`id`)) group by `c`.`id`,`c`.`name`
mariadb-version=101119
