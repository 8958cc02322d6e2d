#!/usr/bin/env bash
# Checks that every folder of the program includes only from the folders
# below it (or from itself):
#   engine                               bytes, files, texts, collations, definitions model
#   values                               decoded values, their texts, the decoders, row sources
#   definitions, myisam, innodb          the file readers (none uses another)
#   preview                              the table reader and the paging
#   run                                  the catalogue, the scan, the session
#   save                                 saving what was recovered
#   cli, shell                           the front ends (neither uses the other)
# Prints every include that goes up or sideways and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [engine]="engine"
  [values]="engine values"
  [definitions]="engine values definitions"
  [myisam]="engine values myisam"
  [innodb]="engine values innodb"
  [preview]="engine values definitions myisam innodb preview"
  [run]="engine values definitions myisam innodb preview run"
  [save]="engine values definitions myisam innodb preview run save"
  [cli]="engine values definitions myisam innodb preview run save cli"
  [shell]="engine values definitions myisam innodb preview run save shell"
)

bad=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/p' <<<"${line#*:*:}")
    [ -n "$target" ] || continue
    [ -d "$target" ] || continue  # not a folder of the program
    if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "$file: includes from $target/, which $folder/ may not use: ${line#*:*:}"
      bad=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" --include='*.h' --include='*.cc' || true)
done
if [ "$bad" -ne 0 ]; then
  echo "layering check failed"
  exit 1
fi
echo "layering check passed"
