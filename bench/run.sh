#!/usr/bin/env bash
# Builds the benchmarks in Release and runs each of them; every benchmark prints one line. Then the
# install benchmark, which takes several minutes and about 9 GiB of disk (see bench/README.md).
# Usage: bench/run.sh [build folder] [rounds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${TMPDIR:-/tmp}/zqSetup-bench}"
rounds="${2:-7}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZQ_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target benchmarks >/dev/null

status=0
while IFS= read -r benchmark; do
    "$benchmark" "$rounds" || status=1
done < <(find "$build/bench" -maxdepth 1 -type f -name 'bench_*' -perm -u+x | sort)
"$root/bench/bench_install.sh" "$build" "$rounds" || status=1
exit "$status"
