#!/usr/bin/env bash
# The install benchmark: the console fresh install and update measured against a lean program that
# does the same per-file work (bench/sameWork.cpp), with rsync beside it for comparison; the host
# system calls and the NT file calls of the Windows build on a UNC share per listed file; the peak
# resident memory, also with a file of 3 GiB. Prints every figure with its goal and pass or FAIL;
# the exit code is 1 when a goal is missed. bench/README.md describes each stage.
#
# Usage: bench/bench_install.sh [--quick] [--no-wine] [--source CHECKOUT] [build folder] [rounds]
#   --quick    only the counts (system calls and NT file calls), on the small packages: about
#              two minutes
#   --no-wine  leaves out the NT file calls of the Windows build
#   --source   measures the program of another checkout (default: this one) with this benchmark
# The build folder (default build-bench in the checkout) gets a Linux Release build; the
# reference program is compiled from this benchmark's bench/sameWork.cpp into it. The packages
# are generated once and kept in $ZQ_BENCH_INSTALL_FOLDER (default $TMPDIR/zqSetup-bench-install),
# which checkouts may share; every run works in a scratch folder of its own there and on tmpfs,
# removed at the end. The Windows build is the one in $ZQ_BENCH_WINDOWS_BUILD (default
# build-win/program in the checkout), rebuilt when configured, run in the Wine prefix
# build-win/wineprefix of the checkout; without it or Wine that stage is skipped with a note.
set -euo pipefail
bench="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
own="$(dirname "$bench")"
top="$own"

quick=0
withWine=1
while [ $# -gt 0 ] && [ "${1#--}" != "$1" ]; do
    case "$1" in
    --quick) quick=1 ;;
    --no-wine) withWine=0 ;;
    --source)
        top="$(cd "$2" && pwd)"
        shift
        ;;
    *)
        echo "usage: bench/bench_install.sh [--quick] [--no-wine] [--source CHECKOUT] [build folder] [rounds]" >&2
        exit 2
        ;;
    esac
    shift
done
build="${1:-$top/build-bench}"
rounds="${2:-3}"
work="${ZQ_BENCH_INSTALL_FOLDER:-${TMPDIR:-/tmp}/zqSetup-bench-install}"
windowsBuild="${ZQ_BENCH_WINDOWS_BUILD:-$top/build-win/program}"

# Goals: times as multiples of the same-work reference, calls per listed file, memory.
timeGoal=1.5
syscallsInstallGoal=30
syscallsUpdateGoal=40
ntCallsInstallGoal=11
ntCallsUpdateGoal=17
ntCallsPackageGoal=7.5
memoryGoalKiB=$((64 * 1024))

installedVersion=10.1.03
updateVersion=10.1.04
share='\\bench\zq'
wineShare='\\benchfarm\zq' # not the tests' \\farm\zq, so that both can run in one checkout
# The package folder lies on a share of its own, as on a farm's file server.
wineSetupHost=benchpkg
wineSetupShare="\\\\$wineSetupHost\\setup"

zqSetup="$build/app/zqSetup"
farmServer="$build/tools/farmServer/farmServer"
packageMaker="$build/tools/packageMaker/packageMaker"
sameWork="$build/sameWork"

for tool in /usr/bin/time strace rsync c++; do
    if ! command -v "$tool" >/dev/null; then
        echo "bench_install: needs $tool (tools/install-deps.sh installs it)" >&2
        exit 1
    fi
done
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZQ_SANITIZE=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j3 --target zqSetup farmServer packageMaker >/dev/null
c++ -std=c++17 -O2 -Wall -Wextra -o "$sameWork" "$bench/sameWork.cpp" -lz

unset ZQSETUP_SLEEP_REPORT ZQSETUP_SHARES
mkdir -p "$work"
packages="$work/packages"
scratch="$(mktemp -d "$work/scratch.XXXXXX")"
tmpfsScratch=""
serverPid=""

stopServer()
{
    if [ -n "$serverPid" ]; then
        kill "$serverPid" 2>/dev/null || true
        wait "$serverPid" 2>/dev/null || true
        serverPid=""
    fi
}

cleanUp()
{
    stopServer
    rm -rf "$scratch"
    if [ -n "$tmpfsScratch" ]; then
        rm -rf "${tmpfsScratch:?}"/*
        umount "$tmpfsScratch" 2>/dev/null || true
        rmdir "$tmpfsScratch" 2>/dev/null || true
    fi
}
trap cleanUp EXIT

freeKiB()
{
    df -Pk "$1" | awk 'NR == 2 { print $4 }'
}

# ---- Packages ----

# A package is the example installation's skeleton (markers, version file, control scripts) and
# the generated files; its update twin shares the files through hard links and lists them anew.
makePackagePair()
{
    local name="$1" checksumEvery="$2"
    shift 2
    local install="$packages/$name-install" update="$packages/$name-update"
    rm -rf "$install" "$update"
    mkdir -p "$install/files" "$update"
    cp -a "$own/examples/package-install/files/." "$install/files/"
    "$packageMaker" generate "$install" "$@" --checksum-every "$checksumEvery" \
        --version "$installedVersion"
    cp -al "$install/files" "$update/files"
    "$packageMaker" list "$update" --update --version "$updateVersion" --from "$installedVersion" \
        --checksum-every "$checksumEvery"
}

# Each pair is made once for every checkout that shares the folder, and again when its shape or
# the skeleton changes; a lock keeps two runs from making them at the same time.
ensurePackagePair()
{
    local name="$1" needGiB="$2" shape
    shift 2
    shape="$* $(md5sum <"$own/examples/package-install/zqs.dat")"
    if [ "$(cat "$packages/$name.shape" 2>/dev/null)" = "$shape" ]; then
        return
    fi
    rm -f "$packages/$name.shape"
    if [ "$(freeKiB "$work")" -lt $((needGiB * 1024 * 1024)) ]; then
        echo "bench_install: needs $needGiB GiB free in $work for the package $name" >&2
        exit 1
    fi
    echo "bench_install: generating the package $name in $packages (once)" >&2
    makePackagePair "$name" "$@"
    echo "$shape" >"$packages/$name.shape"
}

makePackages()
{
    mkdir -p "$packages"
    exec 9>"$work/packages.lock"
    flock 9
    ensurePackagePair small 1 5 --files 2000 --bytes 200M
    ensurePackagePair wine 1 5 --files 500 --bytes 50M
    if [ "$quick" = 0 ]; then
        ensurePackagePair standard 3 5 --files 10000 --bytes 1G --big 3:100M
        ensurePackagePair oneBigFile 6 1 --files 1 --bytes 3G --big 1:3G
    fi
    flock -u 9
}

listedFiles()
{
    grep -c '^Copy=0;' "$1/zqs.dat"
}

# ---- Running ----

# Runs a command and sets elapsedMs (wall time), cpuMs (user and system time) and peakKiB (peak
# resident set). A command that fails ends the benchmark with its output.
measure()
{
    local output="$1"
    shift
    sync # the previous step's write-back is not this one's cost
    local start end status=0
    start=$(date +%s%N)
    /usr/bin/time -f '%M %U %S' -o "$scratch/usage" "$@" >"$output" 2>&1 || status=$?
    end=$(date +%s%N)
    elapsedMs=$(((end - start) / 1000000))
    read -r peakKiB cpuMs < <(tail -n 1 "$scratch/usage" |
        awk '{ printf "%d %d\n", $1, ($2 + $3) * 1000 }')
    if [ "$status" -ne 0 ]; then
        echo "bench_install: '$*' failed with $status:" >&2
        tail -n 20 "$output" >&2
        exit 1
    fi
}

# What the program reported having slept (the stand-in appends one line per program at exit).
readSlept()
{
    sleptMs=$(awk '{ total += $1 } END { print total + 0 }' "$scratch/slept" 2>/dev/null || echo 0)
}

expectDone()
{
    if ! grep -q -E $'^Installation Done\\.\r?$' "$1"; then
        echo "bench_install: the run of $2 did not end with Installation Done.:" >&2
        tail -n 20 "$1" >&2
        exit 1
    fi
}

# The farm's server keeps its command folder in the root whatever the package brings, and answers
# at once; it watches the root under the name it is given (ZQSETUP_SHARES maps it).
startServer()
{
    mkdir -p "$2/autoload"
    env ZQSETUP_SHARES="$1=$2" "$farmServer" "$1" --clients 1 --delay 0 \
        >"$scratch/farmServer.log" 2>&1 &
    serverPid=$!
}

# ours <install|update> <package> <root folder> [command prefix...]: the console run into the
# root folder mapped as the share, measured, with the pauses it slept in sleptMs.
ours()
{
    local kind="$1" package="$2" root="$3"
    shift 3
    if [ "$kind" = install ]; then
        rm -rf "$root"
        mkdir -p "$root"
    else
        startServer "$share" "$root"
    fi
    rm -f "$scratch/slept"
    measure "$scratch/ours.log" env ZQSETUP_SHARES="$share=$root" \
        ZQSETUP_SLEEP_REPORT="$scratch/slept" "$@" "$zqSetup" -console -zqRoot "$share" \
        -db "$package"
    stopServer
    expectDone "$scratch/ours.log" "$package"
    readSlept
}

reference()
{
    local kind="$1" package="$2" root="$3"
    shift 3
    if [ "$kind" = install ]; then
        rm -rf "$root"
    fi
    measure "$scratch/reference.log" "$@" "$sameWork" "$package" "$root"
}

rsyncCopy()
{
    local kind="$1" package="$2" root="$3"
    if [ "$kind" = install ]; then
        rm -rf "$root"
        measure "$scratch/rsync.log" rsync -a "$package/files/" "$root/"
    else
        measure "$scratch/rsync.log" rsync -a -I "$package/files/" "$root/"
    fi
}

# ---- Printing ----

ratio()
{
    awk -v a="$1" -v b="$2" 'BEGIN { print (b > 0 ? a / b : 0) }'
}

larger()
{
    echo $(($1 > $2 ? $1 : $2))
}

median()
{
    sort -g | awk '{ value[NR] = $1 } END {
        print NR % 2 ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}

# Prints pass or FAIL and remembers a FAIL for the exit code (in a file: it runs in $(...)).
verdict()
{
    if awk -v value="$1" -v goal="$2" 'BEGIN { exit !(value <= goal) }'; then
        echo pass
    else
        touch "$scratch/missed"
        echo FAIL
    fi
}

exitWithVerdicts()
{
    if [ -e "$scratch/missed" ]; then
        exit 1
    fi
    exit 0
}

seconds()
{
    awk -v ms="$1" 'BEGIN { printf "%.2f s", ms / 1000 }'
}

mebibytes()
{
    awk -v kib="$1" 'BEGIN { printf "%.1f MiB", kib / 1024 }'
}

# ---- Host system calls per listed file ----

# strace -c's summary: the calls column of its total line, and of the sleeps (the program's
# specified pauses, which are counted apart as they are timed apart).
totalCalls()
{
    awk '$NF == "total" { print $4 }' "$1"
}

sleepCalls()
{
    awk '$NF == "nanosleep" || $NF == "clock_nanosleep" { total += $4 } END { print total + 0 }' "$1"
}

# The calls that make most of the count, for those who lower it.
topCalls()
{
    awk -v files="$2" 'NR > 2 && $NF != "total" && $1 !~ /^-/ {
        printf "%s %.1f\n", $NF, $4 / files }' "$1" | sort -k2 -gr | head -n 8 |
        awk '{ printf "%s%s %s", (NR > 1 ? ", " : ""), $1, $2 } END { print "" }'
}

# traced <name> <command...>: strace -c -f of the command into $scratch/<name>.strace.
traced()
{
    local name="$1"
    shift
    strace -c -f -o "$scratch/$name.strace" "$@" >"$scratch/$name.log" 2>&1
}

countSystemCalls()
{
    local install="$packages/small-install" update="$packages/small-update"
    local files root="$scratch/traced" line
    files=$(listedFiles "$install")

    rm -rf "$root"
    traced referenceInstall "$sameWork" "$install" "$root"
    traced referenceUpdate "$sameWork" "$update" "$root"

    rm -rf "$root"
    mkdir -p "$root"
    export ZQSETUP_SHARES="$share=$root"
    traced oursInstall "$zqSetup" -console -zqRoot "$share" -db "$install"
    expectDone "$scratch/oursInstall.log" "$install"
    startServer "$share" "$root"
    traced oursUpdate "$zqSetup" -console -zqRoot "$share" -db "$update"
    stopServer
    expectDone "$scratch/oursUpdate.log" "$update"
    unset ZQSETUP_SHARES
    rm -rf "$root"

    printf 'Host system calls per listed file (strace -c -f, %d files; the sleeps of the specified pauses apart):\n' "$files"
    for kind in Install Update; do
        local ours sleeps reference goal perFile
        ours=$(totalCalls "$scratch/ours$kind.strace")
        sleeps=$(sleepCalls "$scratch/ours$kind.strace")
        reference=$(totalCalls "$scratch/reference$kind.strace")
        goal=$([ "$kind" = Install ] && echo "$syscallsInstallGoal" || echo "$syscallsUpdateGoal")
        perFile=$(awk -v c="$((ours - sleeps))" -v f="$files" 'BEGIN { printf "%.1f", c / f }')
        line=$([ "$kind" = Install ] && echo "fresh install" || echo "update")
        printf '  %-13s ours %s (goal <= %s) %s  [with the %s sleeps: %.1f; same-work reference %.1f]\n' \
            "$line" "$perFile" "$goal" "$(verdict "$perFile" "$goal")" "$sleeps" \
            "$(ratio "$ours" "$files")" "$(ratio "$reference" "$files")"
        printf '      ours by call: %s\n' "$(topCalls "$scratch/ours$kind.strace" "$files")"
    done
}

# ---- NT file calls of the Windows build on a UNC share ----

# Counts the NT file calls in a WINEDEBUG=+file,+relay trace, per listed file, and prints the total
# and a breakdown by call. Which trace lines are one NT call each (Wine 8):
# - "NtXxxFile handle=..." or "NtXxxFile (...": the entry line of an ntdll file function that
#   traces itself (NtCreateFile, which NtOpenFile, CreateFileW, CreateDirectoryW, DeleteFileW and
#   FindFirstFileW go through; NtReadFile, NtWriteFile, NtQueryInformationFile,
#   NtSetInformationFile, NtQueryDirectoryFile, NtFsControlFile, ...). Their result lines
#   ("NtReadFile = ...", "NtQueryDirectoryFile => ...") are no calls.
# - "Call ntdll.NtFlushBuffersFile(": a flush (FlushFileBuffers), which traces nothing under +file;
#   the relay channel shows it, kept to that one function by the prefix's RelayInclude (set by
#   relayFlushesOnly); only files written into the root are flushed, so it is the root's. Its "Ret"
#   line is no call.
# - "nt_to_unix_file_name_no_root": the look-up of one NT path. It belongs to the call before it
#   when that is NtCreateFile or NtSetInformationFile (a rename's new name); otherwise it is a call
#   that does not trace itself: NtQueryAttributesFile after GetFileAttributesW,
#   NtQueryFullAttributesFile after GetFileAttributesExW. (Their failures also give a
#   "warn:file:NtQuery...AttributesFile" line, which is not counted again.)
# - RtlGetFullPathName_U, RtlDosPathNameToNtPathName_U and the Win32 lines (CreateFileW,
#   ReadFile, ...) are user-mode work, no calls. NtClose traces nothing under +file: the closes
#   are not in the count.
# - NtDeviceIoControlFile is the console's output (the log lines), no file on the share: shown
#   apart, not counted.
# Only the program's own thread is counted, from its first look at the package or the share on:
# Wine's start (its libraries, fonts, the prefix) and its helper processes are left out.
# Each call is the package share's when it names a path there (an open, a path look-up) or works
# on a handle opened there, else the root's: a handle is the package share's when the open that
# made it named the package share. Its number comes with "CreateFileW returning"; an open that
# a Win32 function makes for itself (a listing, a rename, a deletion) gives its handle to the
# first handle call after it, before the next Win32 line.
countNtCalls()
{
    local trace="$1" files="$2" start="$3"
    awk -v files="$files" -v start="$start" -v packageShare="$wineSetupHost" '
        function sideOfPath() { return index(tolower($0), tolower(packageShare)) > 0 ? "package" : "root" }
        function note(name, side) {
            count[side "|" name]++
            if (name != "NtDeviceIoControlFile")
                total[side]++
        }
        function handleSide(what,    handle) {
            if (!match(what, /\(0x[0-9a-f]+/))
                return "root"
            handle = substr(what, RSTART + 3, RLENGTH - 3)
            if (pending != "") {
                sideOf[handle] = pending
                pending = ""
            }
            return handle in sideOf ? sideOf[handle] : "root"
        }
        {
            split($0, field, ":")
            tid = field[1]
        }
        !begun {
            if (index($0, start) == 0 && index($0, "benchfarm") == 0)
                next
            begun = 1
            thread = tid
        }
        tid == thread && index(field[2], "Call ntdll.NtFlushBuffersFile(") == 1 {
            note("NtFlushBuffersFile", "root")
            next
        }
        tid != thread || field[2] != "trace" || field[3] != "file" { next }
        {
            what = $0
            sub(/^[^:]*:[^:]*:[^:]*:/, "", what)
            split(what, word, /[ (]/)
            name = word[1]
        }
        name == "nt_to_unix_file_name_no_root" {
            if (index(tolower($0), "\\\\??\\\\c:\\\\windows\\\\") > 0)
                next
            if (caller == "NtCreateFile" || caller == "NtSetInformationFile")
                next
            if (caller == "GetFileAttributesW")
                note("NtQueryAttributesFile", sideOfPath())
            else if (caller == "GetFileAttributesExW")
                note("NtQueryFullAttributesFile", sideOfPath())
            else
                note("path call after " caller, sideOfPath())
            next
        }
        name ~ /^Rtl/ { next }
        what ~ /^CreateFileW returning / {
            handle = tolower(word[3])
            sub(/^0+/, "", handle)
            if (handle !~ /^f+$/ && pending != "")
                sideOf[handle] = pending
            pending = ""
            next
        }
        name == "NtCreateFile" && what ~ /^NtCreateFile handle=/ {
            pending = sideOfPath()
            note(name, pending)
        }
        name != "NtCreateFile" && name ~ /^Nt[A-Za-z]*File$/ && what ~ /^Nt[A-Za-z]*File handle=/ {
            note(name, sideOfPath())
        }
        name ~ /^Nt[A-Za-z]*File$/ && what ~ /^Nt[A-Za-z]*File \(/ {
            note(name, name == "NtDeviceIoControlFile" ? "root" : handleSide(what))
        }
        name !~ /^Nt/ && name !~ /^nt_/ && name ~ /^[A-Z]/ { pending = "" }
        { caller = name }
        END {
            printf "%.1f|%.1f", total["root"] / files, total["package"] / files
            for (key in count) {
                split(key, part, "|")
                printf "|%s %s %.2f %d", part[1], part[2], count[key] / files, count[key]
            }
            print ""
        }' "$trace"
}

# The relay channel traces every call between Windows modules; the prefix's RelayInclude keeps it
# to the flush, which +file leaves out. It matters only while +relay is on.
relayFlushesOnly()
{
    wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ \
        /d ntdll.NtFlushBuffersFile /f >/dev/null 2>&1
}

windowsBuildSkipped()
{
    echo "NT file calls per listed file: skipped: $1"
}

countWindowsCalls()
{
    if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
        windowsBuildSkipped "no Wine (wine64, wine: tools/install-deps.sh)"
        return
    fi
    if [ ! -f "$windowsBuild/CMakeCache.txt" ]; then
        windowsBuildSkipped "no Windows build in $windowsBuild (see tools/run-tests.sh)"
        return
    fi
    if ! cmake --build "$windowsBuild" -j3 --target zqSetup >"$scratch/windowsBuild.log" 2>&1; then
        windowsBuildSkipped "the Windows build failed (see $windowsBuild)"
        return
    fi
    local exe="$windowsBuild/app/zqSetup.exe"
    local install="$packages/wine-install" update="$packages/wine-update"
    local files root="$scratch/wineShare" hostLink setupLink
    files=$(listedFiles "$install")

    export WINEPREFIX="${WINEPREFIX:-$top/build-win/wineprefix}" WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    if [ ! -d "$WINEPREFIX/drive_c" ]; then
        wineboot -i >/dev/null 2>&1 || true
    fi
    # Kept up for the two runs, and gone a minute after the last program of the prefix ends.
    wineserver -p60 2>/dev/null || true
    if ! relayFlushesOnly; then
        windowsBuildSkipped "the prefix $WINEPREFIX took no RelayInclude for the flushes"
        return
    fi
    hostLink="$WINEPREFIX/dosdevices/unc/benchfarm"
    mkdir -p "$root" "$hostLink"
    ln -sfn "$root" "$hostLink/zq"
    setupLink="$WINEPREFIX/dosdevices/unc/$wineSetupHost"
    mkdir -p "$setupLink"
    ln -sfn "$packages" "$setupLink/setup"

    # The trace goes to a file: a pipe held by the lasting wineserver would never close.
    WINEDEBUG=+file,+relay wine "$exe" -console -zqRoot "$wineShare" -db "$wineSetupShare\\$(basename "$install")" \
        >"$scratch/wineInstall.log" 2>"$scratch/wineInstall.trace" || true
    expectDone "$scratch/wineInstall.log" "$install under Wine"
    startServer "$wineShare" "$root"
    WINEDEBUG=+file,+relay wine "$exe" -console -zqRoot "$wineShare" -db "$wineSetupShare\\$(basename "$update")" \
        >"$scratch/wineUpdate.log" 2>"$scratch/wineUpdate.trace" || true
    stopServer
    expectDone "$scratch/wineUpdate.log" "$update under Wine"

    printf 'NT file calls per listed file (Windows build under Wine, root on %s, package on %s, %d files; WINEDEBUG=+file,+relay):\n' \
        "$wineShare" "$wineSetupShare" "$files"
    for kind in Install Update; do
        local package counts perFile packagePerFile goal line side
        package=$([ "$kind" = Install ] && echo "$install" || echo "$update")
        counts=$(countNtCalls "$scratch/wine$kind.trace" "$files" "$(basename "$package")")
        perFile=${counts%%|*}
        counts=${counts#*|}
        packagePerFile=${counts%%|*}
        goal=$([ "$kind" = Install ] && echo "$ntCallsInstallGoal" || echo "$ntCallsUpdateGoal")
        line=$([ "$kind" = Install ] && echo "fresh install" || echo "update")
        printf '  %-13s root share %s (goal <= %s) %s, package share %s (goal <= %s) %s\n' "$line" \
            "$perFile" "$goal" "$(verdict "$perFile" "$goal")" "$packagePerFile" \
            "$ntCallsPackageGoal" "$(verdict "$packagePerFile" "$ntCallsPackageGoal")"
        for side in root package; do
            printf '    %s share by call:\n' "$side"
            printf '%s\n' "${counts#*|}" | tr '|' '\n' | awk -v side="$side" '$1 == side {
                sub(/^[^ ]* /, ""); print $(NF - 1), $0 }' | sort -gr |
                cut -d' ' -f2- | awk '{ name = $0; sub(/ [^ ]* [^ ]*$/, "", name)
                    printf "      %-34s %5.2f  (%d calls)%s\n", name, $(NF - 1), $NF,
                        (name == "NtDeviceIoControlFile" ? ", console output, not counted" : "") }'
        done
    done
}

makePackages
countSystemCalls
if [ "$withWine" = 1 ]; then
    countWindowsCalls
fi
if [ "$quick" = 1 ]; then
    exitWithVerdicts
fi

# ---- Times against the same-work reference, on disk and on tmpfs ----

# A folder on tmpfs: one mounted already, or /dev/shm, or one mounted in the work folder by root.
tmpfsFolder()
{
    local candidate
    for candidate in "${TMPDIR:-/tmp}" /dev/shm; do
        if [ "$(stat -f -c %T "$candidate" 2>/dev/null)" = tmpfs ] && [ -w "$candidate" ]; then
            mktemp -d "$candidate/zqSetup-bench.XXXXXX"
            return
        fi
    done
    if [ "$(id -u)" = 0 ]; then
        candidate="$(mktemp -d "$work/tmpfs.XXXXXX")"
        if mount -t tmpfs -o size=8g zqSetup-bench "$candidate" 2>/dev/null; then
            echo "$candidate"
            return
        fi
        rmdir "$candidate"
    fi
}

# One round in a folder: the reference, rsync and ours, each a fresh install and an update over
# it; each root goes before the next one is made, so that a round needs room for one root only.
# Appends the round's figures to $scratch/<label>.rounds: the wall times of the reference, rsync
# and ours (fresh install, update each), then the CPU times of the reference and ours.
timeRound()
{
    local folder="$1" install="$2" update="$3" label="$4" round="$5"
    local refInstall refUpdate rsyncInstall rsyncUpdate oursInstall oursUpdate cpu=""
    reference install "$install" "$folder/root"
    refInstall=$elapsedMs
    cpu="$cpu $cpuMs"
    reference update "$update" "$folder/root"
    refUpdate=$elapsedMs
    cpu="$cpu $cpuMs"
    rm -rf "$folder/root"
    rsyncCopy install "$install" "$folder/root"
    rsyncInstall=$elapsedMs
    rsyncCopy update "$update" "$folder/root"
    rsyncUpdate=$elapsedMs
    rm -rf "$folder/root"
    ours install "$install" "$folder/root"
    oursInstall=$((elapsedMs - sleptMs))
    cpu="$cpu $cpuMs"
    peakStandard=$(larger "$peakKiB" "$peakStandard")
    local installSlept=$sleptMs
    ours update "$update" "$folder/root"
    oursUpdate=$((elapsedMs - sleptMs))
    cpu="$cpu $cpuMs"
    peakStandard=$(larger "$peakKiB" "$peakStandard")
    rm -rf "$folder/root"
    printf 'bench_install: %s round %d: reference %s / %s, rsync %s / %s, ours %s (+ %s paused) / %s (+ %s paused)\n' \
        "$label" "$round" "$(seconds "$refInstall")" "$(seconds "$refUpdate")" \
        "$(seconds "$rsyncInstall")" "$(seconds "$rsyncUpdate")" "$(seconds "$oursInstall")" \
        "$(seconds "$installSlept")" "$(seconds "$oursUpdate")" "$(seconds "$sleptMs")" >&2
    if ((round == 0)); then
        return
    fi
    echo "$refInstall $refUpdate $rsyncInstall $rsyncUpdate $oursInstall $oursUpdate$cpu" \
        >>"$scratch/$label.rounds"
}

# Column n of the rounds' lines over column m, as the median of the per-round ratios.
medianRatio()
{
    awk -v a="$2" -v b="$3" '{ print ($b > 0 ? $a / $b : 0) }' "$1" | median
}

medianColumn()
{
    awk -v a="$2" '{ print $a }' "$1" | median
}

# Round 0 warms the page cache and is not counted, so that every measured round reads the
# package from it on all sides.
timeIn()
{
    local folder="$1" label="$2" install="$3" update="$4" rounds="$5"
    for ((round = 0; round <= rounds; ++round)); do
        timeRound "$folder" "$install" "$update" "$label" "$round"
    done
    local file="$scratch/$label.rounds" fresh updated
    fresh=$(medianRatio "$file" 5 1)
    updated=$(medianRatio "$file" 6 2)
    printf '  %s, fresh install: %.2fx the reference (goal <= %s) %s  [ours %s, reference %s; CPU time %.2fx; %.2fx rsync -a]\n' \
        "$label" "$fresh" "$timeGoal" "$(verdict "$fresh" "$timeGoal")" \
        "$(seconds "$(medianColumn "$file" 5)")" "$(seconds "$(medianColumn "$file" 1)")" \
        "$(medianRatio "$file" 9 7)" "$(medianRatio "$file" 5 3)"
    printf '  %s, update:        %.2fx the reference (goal <= %s) %s  [ours %s, reference %s; CPU time %.2fx; %.2fx rsync -a -I]\n' \
        "$label" "$updated" "$timeGoal" "$(verdict "$updated" "$timeGoal")" \
        "$(seconds "$(medianColumn "$file" 6)")" "$(seconds "$(medianColumn "$file" 2)")" \
        "$(medianRatio "$file" 10 8)" "$(medianRatio "$file" 6 4)"
}

standardInstall="$packages/standard-install"
standardUpdate="$packages/standard-update"
peakStandard=0
if [ "$(freeKiB "$work")" -lt $((7 * 1024 * 1024)) ]; then
    echo "bench_install: needs 7 GiB free in $work for the rounds and the 3 GiB file" >&2
    exit 1
fi
printf 'Times (%d rounds, medians of the per-round ratios; ours without the pauses it slept; %d files, 1 GiB):\n' \
    "$rounds" "$(listedFiles "$standardInstall")"
timeIn "$scratch" disk "$standardInstall" "$standardUpdate" "$rounds"

tmpfsScratch="$(tmpfsFolder)"
if [ -z "$tmpfsScratch" ]; then
    echo "  tmpfs: skipped: no tmpfs folder (none in \$TMPDIR or /dev/shm, and no root to mount one)"
elif [ "$(freeKiB "$tmpfsScratch")" -lt $((4 * 1024 * 1024)) ]; then
    echo "  tmpfs: skipped: less than 4 GiB free in $tmpfsScratch"
else
    # The package too lies in memory: nothing of a round touches the disk.
    mkdir -p "$tmpfsScratch/install" "$tmpfsScratch/update"
    cp -a "$standardInstall/." "$tmpfsScratch/install/"
    cp -al "$tmpfsScratch/install/files" "$tmpfsScratch/update/files"
    cp -a "$standardUpdate/zqs.dat" "$standardUpdate/zqs_mac.dat" "$tmpfsScratch/update/"
    timeIn "$tmpfsScratch" tmpfs "$tmpfsScratch/install" "$tmpfsScratch/update" "$rounds"
    rm -rf "$tmpfsScratch/install" "$tmpfsScratch/update"
fi

# ---- Peak resident memory, also with one file of 3 GiB ----

ours install "$packages/oneBigFile-install" "$scratch/root"
peakBig=$peakKiB
bigInstallMs=$((elapsedMs - sleptMs))
ours update "$packages/oneBigFile-update" "$scratch/root"
peakBig=$(larger "$peakKiB" "$peakBig")
bigUpdateMs=$((elapsedMs - sleptMs))
rm -rf "$scratch/root"
peak=$(larger "$peakStandard" "$peakBig")
printf 'Peak resident memory: %s (goal <= %s) %s  [10,000 files %s; one 3 GiB file %s, install %s, update %s]\n' \
    "$(mebibytes "$peak")" "$(mebibytes "$memoryGoalKiB")" "$(verdict "$peak" "$memoryGoalKiB")" \
    "$(mebibytes "$peakStandard")" "$(mebibytes "$peakBig")" "$(seconds "$bigInstallMs")" \
    "$(seconds "$bigUpdateMs")"

exitWithVerdicts
