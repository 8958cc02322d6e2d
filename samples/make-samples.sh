#!/usr/bin/env bash
# Rebuilds the bundled sample data folder samples/data and the server's answers
# for it in samples/expected from samples/samples.sql, with a private MariaDB
# started by tests/server/make_fixture.sh.
#
# Usage: samples/make-samples.sh
#
# Only what a reader of the tables needs is kept: ibdata1, the two sample
# databases' folders. The redo log, the Aria logs and the server's own
# databases (mysql, performance_schema, sys) are left out, so the folder is
# also an example of a data folder copied without them.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qmsamples.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$here/../tests/server/make_fixture.sh" "$work/out" "$here/samples.sql"

data="$work/out/data"
rm -rf "$data/mysql" "$data/performance_schema" "$data/sys"
rm -f "$data"/ib_logfile* "$data"/aria_log* "$data"/ib_buffer_pool \
      "$data"/multi-master.info "$data"/mysql_upgrade_info "$data"/*.pid \
      "$data"/ddl_recovery*.log
rm -f "$work/out/expected/collations.tsv"

rm -rf "$here/data" "$here/expected"
mv "$data" "$here/data"
mv "$work/out/expected" "$here/expected"
# Plain permissions: the server makes its files readable by itself only.
chmod -R u+rwX,go+rX "$here/data" "$here/expected"
echo "samples/data: $(du -sh "$here/data" | cut -f1)"
