#!/usr/bin/env bash
# Makes docs/screenshot.png: the program under Xvfb, after scanning the
# bundled sample folder, with the rows of shop/products shown (NULLs among
# them) and the value viewer open on a description.
# Usage: shell/make_screenshot.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program="$build/shell/quarrimend"
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
# A private settings folder: the screenshot shows the default look and leaves
# the user's stored look alone.
config=$(mktemp -d)
runtime=$(mktemp -d)
trap 'rm -rf "$config" "$runtime"' EXIT
chmod 700 "$runtime"
mkdir -p docs
XDG_CONFIG_HOME="$config" XDG_RUNTIME_DIR="$runtime" \
  xvfb-run -a -s "-screen 0 1280x760x24" \
  "$program" --open samples/data --select shop/products --view-value 4/description \
    --screenshot docs/screenshot.png
echo "docs/screenshot.png written"
