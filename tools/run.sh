#!/usr/bin/env bash
# Installs what building and running Fixwatch need on Debian 12 (not what the
# tests need), builds the program and the simulated receiver, and starts
# Fixwatch fed by the simulated receiver. Without a display it runs the demo on
# a virtual one for a while and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
install_packages "${fixwatch_run_packages[@]}"

# A light build where there is none yet, without the tests and the developers'
# tools and the packages they need. A build folder made by the test command
# or the packaging commands is kept as it is: it holds the program and the
# simulator too, and the commands that need the rest configure it themselves.
echo "Building Fixwatch and the simulated receiver in build/ ..."
if [ -f build/CMakeCache.txt ]; then
  cmake -S . -B build >/dev/null
else
  cmake -S . -B build -DFIXWATCH_DEVELOPMENT=OFF >/dev/null
fi
cmake --build build -j"$(nproc)" --target fixwatch fixwatch-sim

link=/tmp/fixwatch-sim/COM5
build/tools/sim/fixwatch-sim --link "$link" >/dev/null &
simulator=$!
xvfb=""
stop() {
  kill "$simulator" 2>/dev/null || true
  wait "$simulator" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
}
trap stop EXIT

if [ -n "${DISPLAY:-}" ]; then
  echo "Fixwatch is fed by the simulated receiver on $link; Escape quits."
  (cd build && ./fixwatch --port "$link")
  exit 0
fi

# No display: a virtual one, a short voyage, and a screenshot of it.
# Xvfb takes a free display number and writes it once it is ready, so that
# the demo never lands on another server's display.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
display=:$(head -n 1 "$display_file")
rm -f "$display_file"
[ "$display" != : ] || { echo "The virtual display did not start." >&2; exit 1; }
export DISPLAY=$display
(cd build && exec ./fixwatch --port "$link") &
fixwatch=$!
seconds=20
echo "No display here: Fixwatch runs on the virtual display $display for $seconds seconds."
sleep "$seconds"
kill -0 "$fixwatch" 2>/dev/null || { echo "Fixwatch ended before its screenshot." >&2; exit 1; }
screenshot=$PWD/build/fixwatch-demo.png
import -display "$display" -window root "$screenshot"
# Escape, as a user quits. The window may close on the key's press, before
# xdotool sends its release, and xdotool then fails: what counts is that
# Fixwatch ends.
xdotool search --name '^Fixwatch$' key Escape >/dev/null 2>&1 || true
timeout 10 tail --pid="$fixwatch" -f /dev/null || kill "$fixwatch" 2>/dev/null || true
wait "$fixwatch" || true
echo "Screenshot of the dashboard: $screenshot"
echo "On a machine with a display, the same command opens the window."
