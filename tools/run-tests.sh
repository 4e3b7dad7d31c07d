#!/usr/bin/env bash
# Installs what is needed, builds zqSetup twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds; then builds the Win32 surface's
# own suite for Windows with mingw-w64 and runs it under Wine against the real API.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash tools/install-deps.sh
jobs=$(nproc)

build_and_test() {
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    ctest --test-dir "$dir" --no-tests=error --output-on-failure -j"$jobs"
}

build_and_test build
# Any sanitizer report ends the test that hit it with a failure.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0
build_and_test build-asan -DZQ_SANITIZE=ON

# Under Wine: one prefix for the run, its server kept up while the tests run.
(
    unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
    export WINEPREFIX=$top/build-win/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    wineserver -p
    wineboot -i >/dev/null 2>&1 || true
    trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
    build_and_test build-win/platform -DZQ_PLATFORM_ONLY=ON \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake"
)
