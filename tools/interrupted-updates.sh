#!/usr/bin/env bash
# Kills many updates at random points and runs each again: every rerun must end as a whole update
# would (tests/app/tst_interruptedUpdate_standin.cpp, four kills per seed, one in six of them
# inside the first pristine copy of a big file). Not run by CI.
#
#     tools/interrupted-updates.sh [BUILD_FOLDER] [SEEDS] [FIRST_SEED]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-/tmp/build-interrupted-updates}
seeds=${2:-25}
first=${3:-1}

cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j4 --target tst_interruptedUpdate_standin >/dev/null

failed=0
for ((seed = first; seed < first + seeds; ++seed)); do
    if QT_QPA_PLATFORM=offscreen ZQ_KILL_SEED=$seed \
        "$build/tests/app/tst_interruptedUpdate_standin" >"$build/interrupted-$seed.txt" 2>&1; then
        echo "seed $seed: passed"
    else
        echo "seed $seed: FAILED, see $build/interrupted-$seed.txt"
        failed=$((failed + 1))
    fi
done
echo "$failed of $seeds seeds failed"
[ "$failed" -eq 0 ]
