#!/usr/bin/env bash
# Sets everything up, builds, and opens the bundled sample data folder: the
# catalogue, a table's structure and its first rows.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cli=build/cli/quarrimend-cli
data=samples/data
echo "== catalogue of $data"
"$cli" catalogue "$data"
first_db=$("$cli" catalogue "$data" | sed -n '3p' | sed 's/^ *//')
first_table=$("$cli" catalogue "$data" | awk -v db="    $first_db" '
  $0 == db {in_db = 1; next}
  in_db && /^        [^ ]/ {sub(/^ +/, ""); print; exit}')
if [ -n "$first_db" ] && [ -n "$first_table" ]; then
  echo "== structure of $first_db.$first_table"
  "$cli" keys "$data" "$first_db" "$first_table"
  echo "== rows of $first_db.$first_table"
  "$cli" rows "$data" "$first_db" "$first_table" | head -20
fi
