TYPE=VIEW
query=select `c`.`code` AS `code`,`c`.`title` AS `title`,count(`e`.`student_id`) AS `students` from (`school`.`courses` `c` left join `school`.`enrolments` `e` on(`e`.`course_code` = `c`.`code`)) group by `c`.`code`,`c`.`title`
md5=d59d27b19fa21a058e8f4237db331d36
updatable=0
algorithm=0
definer_user=root
definer_host=localhost
suid=2
with_check_option=0
timestamp=0001797083667701998
create-version=2
source=SELECT c.code, c.title, COUNT(e.student_id) AS students\n  FROM courses c LEFT JOIN enrolments e ON e.course_code = c.code\n  GROUP BY c.code, c.title
client_cs_name=utf8mb4
connection_cl_name=utf8mb4_general_ci
view_body_utf8=select `c`.`code` AS `code`,`c`.`title` AS `title`,count(`e`.`student_id`) AS `students` from (`school`.`courses` `c` left join `school`.`enrolments` `e` on(`e`.`course_code` = `c`.`code`)) group by `c`.`code`,`c`.`title`
mariadb-version=101119
