#!/usr/bin/env bash
# Times the console fresh install and the console update of a generated package of 10,000 files
# (1 GiB, every fifth file with its CRC-32, three of 100 MiB) against `cp -a` of the same files,
# with the program's deliberate pauses taken out, and measures its peak resident memory, also for
# a package with one file of 3 GiB. Prints the figures and whether they hold the limits; the exit
# code is 1 when one does not. Needs 18 GiB of free disk in the work folder for the first run,
# which generates the packages, and 12 GiB after.
#
# Usage: bench/bench_install.sh [build folder] [rounds]
# The packages are generated once and kept in $ZQ_BENCH_INSTALL_FOLDER (default
# $TMPDIR/zqSetup-bench-install); everything else made there is removed at the end.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-${TMPDIR:-/tmp}/zqSetup-bench}"
rounds="${2:-5}"
work="${ZQ_BENCH_INSTALL_FOLDER:-${TMPDIR:-/tmp}/zqSetup-bench-install}"

installLimit=2.0
updateLimit=2.5
memoryLimitKiB=$((64 * 1024))

installedVersion=10.1.03
updateVersion=10.1.04
share='\\bench\zq'

zqSetup="$build/app/zqSetup"
farmServer="$build/tools/farmServer/farmServer"
packageMaker="$build/tools/packageMaker/packageMaker"

if [ ! -x /usr/bin/time ]; then
    echo "bench_install: needs /usr/bin/time (Debian package time, see tools/install-deps.sh)" >&2
    exit 1
fi
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZQ_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zqSetup farmServer packageMaker >/dev/null

mkdir -p "$work"
packages="$work/packages"
scratch="$work/scratch"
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
}
trap cleanUp EXIT

freeKiB()
{
    df -Pk "$work" | awk 'NR == 2 { print $4 }'
}

# A package is the example installation's skeleton (markers, version file, control scripts) and
# the generated files; its update twin shares the files through hard links and lists them anew.
makePackagePair()
{
    local name="$1" checksumEvery="$2"
    shift 2
    local install="$packages/$name-install" update="$packages/$name-update"
    rm -rf "$install" "$update"
    mkdir -p "$install/files" "$update"
    cp -a "$top/examples/package-install/files/." "$install/files/"
    "$packageMaker" generate "$install" "$@" --checksum-every "$checksumEvery" \
        --version "$installedVersion"
    cp -al "$install/files" "$update/files"
    "$packageMaker" list "$update" --update --version "$updateVersion" --from "$installedVersion" \
        --checksum-every "$checksumEvery"
}

makePackages()
{
    local shape
    shape="files 10000, 1G, 3:100M, CRC every 5; files 1, 3G, 1:3G, CRC every 1; skeleton $(
        md5sum <"$top/examples/package-install/zqs.dat")"
    if [ "$(cat "$packages/shape" 2>/dev/null)" = "$shape" ]; then
        return
    fi
    rm -rf "$packages"
    mkdir -p "$packages"
    if [ "$(freeKiB)" -lt $((18 * 1024 * 1024)) ]; then
        echo "bench_install: needs 18 GiB free in $work for its first run" >&2
        exit 1
    fi
    echo "bench_install: generating the packages in $packages (once)" >&2
    makePackagePair standard 5 --files 10000 --bytes 1G --big 3:100M
    makePackagePair oneBigFile 1 --files 1 --bytes 3G --big 1:3G
    echo "$shape" >"$packages/shape"
}

# Runs a command and sets elapsedMs (wall time), cpuMs (user and system time, which the pauses do
# not hold and a busy machine hardly changes) and peakKiB (peak resident set). A command that fails
# ends the benchmark with its output.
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

# Sets sleptMs to what the program reported having slept.
readSlept()
{
    sleptMs=$(awk '{ total += $1 } END { print total + 0 }' "$scratch/slept" 2>/dev/null || echo 0)
}

runSetup()
{
    local package="$1" log="$2"
    rm -f "$scratch/slept"
    measure "$log" env ZQSETUP_SLEEP_REPORT="$scratch/slept" \
        "$zqSetup" -console -zqRoot "$share" -db "$package"
    if ! grep -q "^Installation Done\.$" "$log"; then
        echo "bench_install: the run over $package did not end with Installation Done.:" >&2
        tail -n 20 "$log" >&2
        exit 1
    fi
    readSlept
}

freshInstall()
{
    rm -rf "$scratch/share"
    mkdir -p "$scratch/share"
    runSetup "$1" "$scratch/install.log"
}

# The farm's server keeps its command folder in the root whatever the package brings.
update()
{
    mkdir -p "$scratch/share/autoload"
    "$farmServer" "$share" --clients 1 --delay 0 >"$scratch/farmServer.log" 2>&1 &
    serverPid=$!
    runSetup "$1" "$scratch/update.log"
    stopServer
}

copyReference()
{
    rm -rf "$scratch/copy"
    measure "$scratch/copy.log" cp -a "$1/files" "$scratch/copy"
}

# The least any update over an installed tree does: every old file goes before its new version
# takes its place, and freeing a file's blocks costs what the file system makes it cost.
replaceReference()
{
    measure "$scratch/replace.log" cp -a --remove-destination "$1/files/." "$scratch/copy/"
}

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

verdict()
{
    awk -v value="$1" -v limit="$2" 'BEGIN { print (value <= limit ? "pass" : "FAIL") }'
}

seconds()
{
    awk -v ms="$1" 'BEGIN { printf "%.2f s", ms / 1000 }'
}

mebibytes()
{
    awk -v kib="$1" 'BEGIN { printf "%.1f MiB", kib / 1024 }'
}

makePackages
rm -rf "$scratch"
mkdir -p "$scratch"
if [ "$(freeKiB)" -lt $((12 * 1024 * 1024)) ]; then
    echo "bench_install: needs 12 GiB free in $work" >&2
    exit 1
fi
export ZQSETUP_SHARES="$share=$scratch/share"
unset ZQSETUP_SLEEP_REPORT

standardInstall="$packages/standard-install"
standardUpdate="$packages/standard-update"
installRatios=()
updateRatios=()
installCpuRatios=()
updateCpuRatios=()
copyTimes=()
replaceRatios=()
installTimes=()
updateTimes=()
installSlept=()
updateSlept=()
peakStandard=0

# Round 0 only warms the page cache, so that every measured round reads from it on both sides.
for ((round = 0; round <= rounds; ++round)); do
    copyReference "$standardInstall"
    copyMs=$elapsedMs
    copyCpuMs=$cpuMs
    replaceReference "$standardInstall"
    replaceMs=$elapsedMs
    freshInstall "$standardInstall"
    installMs=$((elapsedMs - sleptMs))
    installSleptMs=$sleptMs
    installCpuMs=$cpuMs
    peakStandard=$(larger "$peakKiB" "$peakStandard")
    update "$standardUpdate"
    updateMs=$((elapsedMs - sleptMs))
    updateSleptMs=$sleptMs
    updateCpuMs=$cpuMs
    peakStandard=$(larger "$peakKiB" "$peakStandard")
    printf 'bench_install: round %d: cp -a %s (CPU %s), over it %s; install %s + %s paused (CPU %s);' \
        "$round" "$(seconds "$copyMs")" "$(seconds "$copyCpuMs")" "$(seconds "$replaceMs")" \
        "$(seconds "$installMs")" \
        "$(seconds "$installSleptMs")" "$(seconds "$installCpuMs")" >&2
    printf ' update %s + %s paused (CPU %s)\n' "$(seconds "$updateMs")" \
        "$(seconds "$updateSleptMs")" "$(seconds "$updateCpuMs")" >&2
    if ((round == 0)); then
        continue
    fi
    copyTimes+=("$copyMs")
    replaceRatios+=("$(ratio "$replaceMs" "$copyMs")")
    installTimes+=("$installMs")
    updateTimes+=("$updateMs")
    installSlept+=("$installSleptMs")
    updateSlept+=("$updateSleptMs")
    installRatios+=("$(ratio "$installMs" "$copyMs")")
    updateRatios+=("$(ratio "$updateMs" "$copyMs")")
    installCpuRatios+=("$(ratio "$installCpuMs" "$copyCpuMs")")
    updateCpuRatios+=("$(ratio "$updateCpuMs" "$copyCpuMs")")
done
rm -rf "$scratch/copy"

freshInstall "$packages/oneBigFile-install"
peakBig=$peakKiB
bigInstallMs=$((elapsedMs - sleptMs))
update "$packages/oneBigFile-update"
peakBig=$(larger "$peakKiB" "$peakBig")
bigUpdateMs=$((elapsedMs - sleptMs))
rm -rf "$scratch/share"

installRatio=$(printf '%s\n' "${installRatios[@]}" | median)
updateRatio=$(printf '%s\n' "${updateRatios[@]}" | median)
installCpuRatio=$(printf '%s\n' "${installCpuRatios[@]}" | median)
updateCpuRatio=$(printf '%s\n' "${updateCpuRatios[@]}" | median)
peak=$(larger "$peakStandard" "$peakBig")
installVerdict=$(verdict "$installRatio" "$installLimit")
updateVerdict=$(verdict "$updateRatio" "$updateLimit")
memoryVerdict=$(verdict "$peak" "$memoryLimitKiB")

printf 'bench_install (%d rounds, medians; times without the pauses the program slept):\n' "$rounds"
printf '  cp -a of 10,000 files, 1 GiB: %s\n' \
    "$(seconds "$(printf '%s\n' "${copyTimes[@]}" | median)")"
printf '  cp -a --remove-destination over that copy / cp -a: %.2fx (for comparison)\n' \
    "$(printf '%s\n' "${replaceRatios[@]}" | median)"
printf '  fresh install / cp -a: %.2fx (limit %sx) %s  [%s, paused %s; CPU time %.2fx]\n' \
    "$installRatio" "$installLimit" "$installVerdict" \
    "$(seconds "$(printf '%s\n' "${installTimes[@]}" | median)")" \
    "$(seconds "$(printf '%s\n' "${installSlept[@]}" | median)")" "$installCpuRatio"
printf '  update / cp -a: %.2fx (limit %sx) %s  [%s, paused %s; CPU time %.2fx]\n' \
    "$updateRatio" "$updateLimit" "$updateVerdict" \
    "$(seconds "$(printf '%s\n' "${updateTimes[@]}" | median)")" \
    "$(seconds "$(printf '%s\n' "${updateSlept[@]}" | median)")" "$updateCpuRatio"
printf '  peak resident memory: %s; with one 3 GiB file %s (install %s, update %s);' \
    "$(mebibytes "$peakStandard")" "$(mebibytes "$peakBig")" "$(seconds "$bigInstallMs")" \
    "$(seconds "$bigUpdateMs")"
printf ' limit %s %s\n' "$(mebibytes "$memoryLimitKiB")" "$memoryVerdict"

[ "$installVerdict" = pass ] && [ "$updateVerdict" = pass ] && [ "$memoryVerdict" = pass ]
