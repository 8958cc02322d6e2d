#!/usr/bin/env bash
# Sets everything up, builds, and opens the bundled sample data folder: the
# catalogue, a table's structure and rows, a view and a trigger file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cli=build/cli/quarrimend-cli
data=samples/data
show() {
  echo
  echo "== quarrimend-cli $*"
  "$cli" "$@"
}
show catalogue "$data"
show keys "$data" shop orders
show rows "$data" shop products --format table
show rows "$data" shop customers --format table
show view "$data" shop customer_totals
show trigger "$data" shop orders
