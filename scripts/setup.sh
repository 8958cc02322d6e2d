#!/usr/bin/env bash
# Installs what the build and the tests need (Debian 12) and builds the
# project into build/ (and, with --sanitize, into build-asan/ with
# AddressSanitizer and UndefinedBehaviorSanitizer). clang and its runtime
# libraries (libFuzzer) are installed for the fuzz build (fuzz/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config
          libgtest-dev libgmock-dev libbenchmark-dev
          mariadb-server mariadb-client libmariadb-dev
          zlib1g-dev nlohmann-json3-dev liblz4-dev liblzo2-dev liblzma-dev libbz2-dev libsnappy-dev libisal-dev
          mariadb-plugin-provider-lz4 mariadb-plugin-provider-lzo
          mariadb-plugin-provider-lzma mariadb-plugin-provider-bzip2
          mariadb-plugin-provider-snappy
          qt6-base-dev qt6-base-dev-tools
          strace clang libclang-rt-14-dev python3 time)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j "$jobs"
if [ "${1:-}" = "--sanitize" ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUARRIMEND_SANITIZE=ON \
        -DQUARRIMEND_BUILD_BENCH=OFF >/dev/null
  ninja -C build-asan -j "$jobs"
fi
