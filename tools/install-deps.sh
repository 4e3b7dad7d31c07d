#!/usr/bin/env bash
# Installs what building and testing zqSetup needs on Debian 12 (run as root). With --example,
# only what building the program and running the example needs (tools/run-example.sh).
# time, rsync, strace: the install benchmark (bench/bench_install.sh) measures with them.
# fonts-wine: the metric-compatible fonts that Windows has, so that the Windows build's window is
# measured and drawn under Wine as on Windows and not in a fallback serif font.
set -euo pipefail
packages=(cmake g++ make qtbase5-dev qtbase5-dev-tools)
if [ "${1:-}" != "--example" ]; then
    packages+=(g++-mingw-w64-x86-64-posix wine64 wine fonts-wine xz-utils zlib1g-dev
               libz-mingw-w64-dev clang libclang-rt-14-dev fonts-dejavu-core xvfb xauth time rsync
               strace)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
