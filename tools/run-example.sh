#!/usr/bin/env bash
# Installs what is needed, builds zqSetup and shows its main job on the example packages: a fresh
# install into a demo root that the stand-in maps as the network share \\demo\vantoq, then an
# update of it with a stand-in farm server answering, and the update report.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
echo "== Installing what the example needs (the first time this takes a few minutes)"
bash tools/install-deps.sh --example
echo "== Building zqSetup and the stand-in farm server in build/ (a few minutes the first time)"
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target zqSetup farmServer >/dev/null
echo

demo=${ZQ_DEMO_FOLDER:-/tmp/zq-demo}
share='\\demo\vantoq'
rm -rf "$demo" && mkdir -p "$demo/share"
export ZQSETUP_SHARES="$share=$demo/share"
zqsetup() { build/app/zqSetup -console -zqRoot "$share" "$@"; }

echo "== Fresh install of examples/package-install into $share ($demo/share)"
zqsetup -db "$top/examples/package-install"
echo
echo "== The root's control script now names its root:"
grep ZQ_ROOT "$demo/share/win__zqControl.bat"

echo
echo "== Meanwhile on the farm: an administrator tunes a render config, a client leaves a log"
echo "== file behind, and a stale library sits in the Mac client's bundle"
printf 'Threads=16\r\n' >>"$demo/share/render_apps/_config/E01__Maya.cfg"
mkdir -p "$demo/share/sub/log" && echo "render log" >"$demo/share/sub/log/client01.log"
echo "stale" >"$demo/share/bin/mac64/zqClient.app/Contents/MacOS/old.dylib"

echo
echo "== Update with examples/package-update; the stand-in farm server answers at once"
build/tools/farmServer/farmServer "$share" --clients 2 --delay 0 >"$demo/farmServer.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
zqsetup -db "$top/examples/package-update"
sleep 1 # the server takes the restart request at its next look
kill $server 2>/dev/null || true

echo
echo "== The farm server saw:"
cat "$demo/farmServer.log"
echo
report=$(ls "$demo/share"/UpdateInfo_*.htm | tail -n 1)
echo "== The update report: $report"
sed -e 's/<[^>]*>//g' -e '/^\s*$/d' "$report"
