#!/usr/bin/env bash
# A private MariaDB server for the tests of the server connection and the
# save-in-database sink.
#
#   server_test_server.sh start WORKDIR USER PASSWORD
#       starts a server on 127.0.0.1 with its files in WORKDIR, drops the
#       anonymous accounts and creates USER@127.0.0.1 with PASSWORD and every
#       privilege; writes the port to WORKDIR/port and the server's process id
#       to WORKDIR/pid. The password comes as an argument: a test password.
#   server_test_server.sh stop WORKDIR
#       clean shutdown; returns once the server has ended.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/server/mariadb-lib.sh
. "$here/../server/mariadb-lib.sh"

usage() {
  echo "usage: $(basename "$0") start WORKDIR USER PASSWORD | stop WORKDIR" >&2
  exit 2
}

[ $# -ge 2 ] || usage
command=$1
workdir=$2
case $command in
  start)
    [ $# -eq 4 ] || usage
    user=$3
    password=$4
    qm_server_start "$workdir"
    qm_create_account "$user" "$password"
    echo "$QM_SERVER_PORT" >"$workdir/port"
    echo "$QM_SERVER_PID" >"$workdir/pid"
    ;;
  stop)
    [ $# -eq 2 ] || usage
    QM_SERVER_DIR=$workdir
    QM_SERVER_PID=$(cat "$workdir/pid")
    qm_server_stop
    ;;
  *) usage ;;
esac
