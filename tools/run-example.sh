#!/usr/bin/env bash
# Installs what is needed, builds zqSetup and shows it at work: the help text and a console start.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash tools/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target zqSetup
echo "== zqSetup --help"
build/app/zqSetup --help
echo "== zqSetup -console -zqRoot /tmp/zq-demo-root"
status=0
build/app/zqSetup -console -zqRoot /tmp/zq-demo-root || status=$?
echo "(exit code $status)"
