#!/usr/bin/env bash
# Installs what is needed, builds zqSetup and runs every test three times over:
#   1. the Linux build (the Windows calls answered by the stand-in in platform/standin/);
#   2. the same with AddressSanitizer and UndefinedBehaviorSanitizer (any report fails);
#   3. the Windows build (mingw-w64 against the static Qt in ../shared/deps, the real Win32 API),
#      run under Wine, leaving out the tests that need the stand-in's own hooks;
#   4. the readers of the files people edit by hand, fuzzed for a few seconds each with libFuzzer
#      (clang, with AddressSanitizer and UndefinedBehaviorSanitizer) from the seeds in fuzz/corpus.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

stage() {
    local name=$1
    shift
    local started=$SECONDS
    echo "== $name"
    "$@"
    echo "== $name: $((SECONDS - started)) s"
}

build_and_test() {
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    ctest --test-dir "$dir" --no-tests=error --output-on-failure -j"$jobs"
}

linux_sanitized() {
    # Any sanitizer report ends the test that hit it with a failure.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0 \
        build_and_test build-asan -DZQ_SANITIZE=ON
}

fuzz_file_readers() {
    # Built with clang in a folder of its own: only the fuzz targets, not the rest of the tree.
    cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DZQ_FUZZ=ON >/dev/null
    cmake --build build-fuzz --target fuzzers -j"$jobs"
    ctest --test-dir build-fuzz -L fuzz --no-tests=error --output-on-failure -j"$jobs"
}

windows_under_wine() {
    local qt=$top/build-win/qt5-win64
    local archive=$top/../shared/deps/qt5-win64-mingw-static.tar.xz
    if [ ! -f "$qt/.unpacked" ] || [ "$archive" -nt "$qt/.unpacked" ]; then
        rm -rf "$qt" && mkdir -p "$top/build-win"
        tar -C "$top/build-win" -xJf "$archive"
        touch "$qt/.unpacked"
    fi
    # One Wine prefix for the run, its server kept up while the tests run; started before the
    # tests so that Wine's own services do not hold CTest's output pipes.
    export WINEPREFIX=$top/build-win/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    wineserver -p 2>/dev/null || true # one may already serve this prefix
    wineboot -i >/dev/null 2>&1 || true
    # This Wine does not load its own fonts (fonts-wine) from its data folder; in the prefix's
    # Fonts folder, where Windows keeps its fonts, it does.
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    register_window_fonts
    trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
    link_test_share
    build_and_test build-win/program -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_PREFIX_PATH="$qt"
    windows_screenshots
}

# Qt's FreeType font engine, which draws the screenshots, finds a font's file only where Windows
# records it, in the registry's list of fonts; Wine lists there the host's fonts, not those copied
# into the prefix. Tahoma is the font that the window's "MS Shell Dlg 2" stands for.
register_window_fonts() {
    local fonts='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
    wine reg add "$fonts" /v 'Tahoma (TrueType)' /d tahoma.ttf /f >/dev/null
    wine reg add "$fonts" /v 'Tahoma Bold (TrueType)' /d tahomabd.ttf /f >/dev/null
}

# The network share \\farm\zq of the end-to-end tests (tests/support/testShare.h): Wine reaches
# \\server\share\ as the folder that $WINEPREFIX/dosdevices/unc/server/share links to. Every test
# case works in a folder of its own there and removes it, so the folder starts empty each run.
link_test_share() {
    local share=$top/build-win/share
    rm -rf "$share" && mkdir -p "$share" "$WINEPREFIX/dosdevices/unc/farm"
    ln -sfn "$share" "$WINEPREFIX/dosdevices/unc/farm/zq"
    # \\farm\pkgin, a share whose folder lies inside \\farm\zq (InnerShare in the same header).
    ln -sfn "$share/pkgin-root/setup" "$WINEPREFIX/dosdevices/unc/farm/pkgin"
    # \\farm\zqlinked, a share whose top folder, a link, leads into \\farm\zq (LinkedShare).
    ln -sfn "$share/zqlinked-root/top" "$WINEPREFIX/dosdevices/unc/farm/zqlinked"
}

# The wizard of the Windows build drawn by Qt's Windows platform plug-in on a virtual X display of a
# desktop's size, with Wine's own fonts (fonts-wine), as on Windows. Qt's FreeType font engine draws
# the text: Wine's own drawing of Tahoma at 7 points loses strokes of letters. The root and the
# package lie on the share \\farm\zq, as a farm's do. The program checks every page as it takes its
# picture and fails, naming page and widget, when a widget is smaller than its minimum size hint or
# cut off by a parent, or a label's text does not fit the label: the stage fails then, and when the
# program does not end in time.
windows_screenshots() {
    local folder=$top/build-win/screenshots
    rm -rf "$folder" && mkdir -p "$folder"
    local status=0
    timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" \
        wine build-win/program/tools/screenshots/screenshots.exe "$(winepath -w "$folder")" \
        '\\farm\zq' -platform windows:fontengine=freetype || status=$?
    if [ "$status" -eq 124 ]; then
        echo "the Windows build's screenshots did not end within 60 s" >&2
        return 1
    fi
    if [ "$status" -ne 0 ]; then
        echo "the Windows build's screenshots failed with status $status (3: squeezed widgets)" >&2
        return 1
    fi
    ls "$folder"
}

stage "install" bash tools/install-deps.sh
stage "linux build and tests" build_and_test build
stage "linux sanitizer build and tests" linux_sanitized
stage "fuzz the file readers" fuzz_file_readers
stage "windows build and tests under wine" windows_under_wine
