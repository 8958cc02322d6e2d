# shellcheck shell=bash
# Shell functions that start and stop a private MariaDB server on loopback.
# Sourced by tests/server/make_fixture.sh, samples/make-samples.sh and
# engine/make_collation_table.sh; the caller sets "set -euo pipefail".
#
#   qm_server_start WORKDIR [MARIADBD-OPTION]...
#       Creates WORKDIR/data with mariadb-install-db and starts mariadbd on it
#       (socket WORKDIR/sock, log WORKDIR/server.log, a free port on
#       127.0.0.1). Returns when the server answers.
#   qm_server_start_on_copy DATA WORKDIR [MARIADBD-OPTION]...
#       Copies DATA, a data folder a clean shutdown left, to WORKDIR/data
#       (replacing an earlier copy) and starts mariadbd on the copy the same
#       way: a server writes into its data folder.
#   qm_sql [MARIADB-OPTION]...   runs the mariadb client against the server.
#   qm_server_stop               clean shutdown; waits until mariadbd exits.
#   qm_server_kill               kills the server (for error paths).
#   qm_create_account USER PASSWORD
#                                an account USER@127.0.0.1 with every privilege,
#                                after the anonymous accounts are dropped.
#   qm_fail REASON               kills the server, prints one line, exits 1.
#   qm_make_workdir NAME         prints a new temporary folder for a server.

QM_SERVER_PID=""
QM_SERVER_DIR=""
QM_SERVER_PORT=""

# Seconds to wait for the server to answer and to end.
: "${QM_SERVER_START_TIMEOUT:=60}"
: "${QM_SERVER_STOP_TIMEOUT:=60}"

qm_find_program() {
  local name
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then command -v "$name"; return 0; fi
    if [ -x "/usr/sbin/$name" ]; then echo "/usr/sbin/$name"; return 0; fi
  done
  return 1
}

qm_fail() {
  qm_server_kill
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# A unix socket path must fit in 108 bytes; a long TMPDIR falls back to /tmp.
qm_make_workdir() {
  local base=${TMPDIR:-/tmp}
  if [ ${#base} -gt 60 ]; then base=/tmp; fi
  mktemp -d "$base/$1.XXXXXX"
}

qm_show_log() {
  if [ -n "$QM_SERVER_DIR" ] && [ -f "$QM_SERVER_DIR/server.log" ]; then
    echo "---- server log (last 40 lines) ----" >&2
    tail -n 40 "$QM_SERVER_DIR/server.log" >&2 || true
    echo "------------------------------------" >&2
  fi
}

# Options shared by the bootstrap run of mariadb-install-db and the server:
# a small ibdata1 that grows 1 MB at a time, small redo log and buffer pool,
# the page compression providers.
qm_common_options() {
  echo "--innodb-data-file-path=ibdata1:12M:autoextend"
  echo "--innodb-autoextend-increment=1"
  echo "--innodb-log-file-size=8M"
  echo "--innodb-buffer-pool-size=32M"
  echo "--character-set-server=utf8mb4"
  echo "--collation-server=utf8mb4_general_ci"
  qm_provider_options
}

# The page compression providers the installed server has (packages of
# their own), loaded so that tables compressed with them can be made and
# read.
qm_provider_options() {
  local mariadbd plugin_dir provider
  mariadbd=$(qm_find_program mariadbd mysqld) || return 0
  plugin_dir=$("$mariadbd" --no-defaults --verbose --help 2>/dev/null |
               awk '$1 == "plugin-dir" { print $2 }') || return 0
  [ -n "$plugin_dir" ] || return 0
  for provider in lz4 lzo lzma bzip2 snappy; do
    if [ -f "$plugin_dir/provider_$provider.so" ]; then
      echo "--plugin-load-add=provider_$provider"
    fi
  done
}

qm_user_option() {
  if [ "$(id -u)" = 0 ]; then echo "--user=root"; fi
}

# A TCP port on 127.0.0.1 that nothing listens on right now.
qm_free_port() {
  local port _
  # Random probes; 50 tries is plenty on a machine that is not full of servers.
  for _ in $(seq 1 50); do
    port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

qm_server_start() {
  local workdir=$1
  shift
  local install_db
  install_db=$(qm_find_program mariadb-install-db mysql_install_db) ||
    qm_fail "mariadb-install-db not found"
  qm_check_clients

  mkdir -p "$workdir/data" "$workdir/tmp"
  local -a common user
  mapfile -t common < <(qm_common_options)
  mapfile -t user < <(qm_user_option)

  # The bootstrap server keeps its temporary tables in TMPDIR: a folder of its
  # own, so two installs running at once cannot take each other's files.
  if ! TMPDIR="$workdir/tmp" "$install_db" --no-defaults "${user[@]}" --datadir="$workdir/data" \
        --auth-root-authentication-method=normal --skip-test-db \
        "${common[@]}" "$@" >"$workdir/install.log" 2>&1; then
    cat "$workdir/install.log" >&2
    qm_fail "mariadb-install-db failed (log above)"
  fi
  qm_server_launch "$workdir" "$@"
}

qm_server_start_on_copy() {
  local data=$1 workdir=$2
  shift 2
  [ -d "$data" ] || qm_fail "no data folder at $data"
  qm_check_clients
  rm -rf "$workdir/data"
  mkdir -p "$workdir/tmp"
  cp -a "$data" "$workdir/data" || qm_fail "copying $data failed"
  qm_server_launch "$workdir" "$@"
}

qm_check_clients() {
  command -v mariadb >/dev/null 2>&1 || qm_fail "mariadb client not found"
  command -v mariadb-admin >/dev/null 2>&1 || qm_fail "mariadb-admin not found"
}

# Starts mariadbd on WORKDIR/data; returns when it answers.
qm_server_launch() {
  local workdir=$1
  shift
  local mariadbd
  mariadbd=$(qm_find_program mariadbd mysqld) || qm_fail "mariadbd not found"
  QM_SERVER_DIR=$workdir
  local -a common user
  mapfile -t common < <(qm_common_options)
  mapfile -t user < <(qm_user_option)

  local _
  # A port found free can be taken before the server binds it; retry a few times.
  for _ in 1 2 3 4 5; do
    QM_SERVER_PORT=$(qm_free_port) || qm_fail "no free TCP port found"
    "$mariadbd" --no-defaults "${user[@]}" --datadir="$workdir/data" \
      --tmpdir="$workdir/tmp" --socket="$workdir/sock" \
      --pid-file="$workdir/mariadbd.pid" --port="$QM_SERVER_PORT" \
      --bind-address=127.0.0.1 --skip-name-resolve --log-error="$workdir/server.log" \
      "${common[@]}" "$@" >>"$workdir/server.out" 2>&1 &
    QM_SERVER_PID=$!
    if qm_wait_for_server; then return 0; fi
    if grep -q "Address already in use" "$workdir/server.log" 2>/dev/null; then
      qm_server_kill
      continue
    fi
    qm_show_log
    qm_fail "server did not answer within ${QM_SERVER_START_TIMEOUT}s (log above)"
  done
  qm_show_log
  qm_fail "server could not bind a port after 5 attempts"
}

# True once the server answers; false when it died or the wait timed out.
qm_wait_for_server() {
  local deadline=$(( SECONDS + QM_SERVER_START_TIMEOUT ))
  # Bounded by the deadline above.
  while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$QM_SERVER_PID" 2>/dev/null; then return 1; fi
    if mariadb-admin --no-defaults --socket="$QM_SERVER_DIR/sock" -uroot \
         --connect-timeout=2 ping >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.2
  done
  return 1
}

qm_sql() {
  mariadb --no-defaults --socket="$QM_SERVER_DIR/sock" -uroot \
    --default-character-set=utf8mb4 "$@"
}

qm_server_stop() {
  [ -n "$QM_SERVER_PID" ] || return 0
  if ! mariadb-admin --no-defaults --socket="$QM_SERVER_DIR/sock" -uroot \
         shutdown >/dev/null 2>&1; then
    qm_show_log
    qm_fail "mariadb-admin shutdown failed"
  fi
  local deadline=$(( SECONDS + QM_SERVER_STOP_TIMEOUT ))
  # Bounded by the deadline above.
  while kill -0 "$QM_SERVER_PID" 2>/dev/null; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      qm_show_log
      qm_fail "server did not end within ${QM_SERVER_STOP_TIMEOUT}s of shutdown"
    fi
    sleep 0.1
  done
  wait "$QM_SERVER_PID" 2>/dev/null || true
  QM_SERVER_PID=""
}

qm_server_kill() {
  if [ -n "$QM_SERVER_PID" ]; then
    kill -9 "$QM_SERVER_PID" 2>/dev/null || true
    wait "$QM_SERVER_PID" 2>/dev/null || true
    QM_SERVER_PID=""
  fi
}

# A text as an SQL string literal: backslashes and quotes escaped.
_qm_text() { local s=${1//\\/\\\\}; printf "'%s'" "${s//\'/\'\'}"; }

qm_create_account() {
  local user=$1 password=$2 anonymous
  # The accounts mariadb-install-db makes without a name would match any
  # user name given over TCP.
  anonymous=$(qm_sql --batch --raw --skip-column-names -e \
    "SELECT CONCAT('DROP USER ''', '', '''@''', Host, ''';') FROM mysql.user WHERE User = ''") ||
    qm_fail "cannot list the anonymous accounts"
  qm_sql -e "$anonymous
    CREATE USER $(_qm_text "$user")@'127.0.0.1' IDENTIFIED BY $(_qm_text "$password");
    GRANT ALL PRIVILEGES ON *.* TO $(_qm_text "$user")@'127.0.0.1';
    FLUSH PRIVILEGES;" || qm_fail "cannot create the test account"
}

# Removes what a stopped server leaves beside the tables that a copied data
# folder would not hold: pid file, socket, the buffer pool dump.
qm_clean_data_folder() {
  local data=$1
  rm -f "$data"/*.pid "$data"/sock "$data"/mysql.sock "$data"/ib_buffer_pool
}

# Writes the result of a query in the client's batch format (header line
# included) to a file.
qm_query_to_file() {
  local out=$1 query=$2
  qm_sql --batch -e "$query" >"$out" || qm_fail "query failed: $query"
}
