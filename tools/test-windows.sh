#!/usr/bin/env bash
# The Windows build and its tests under Wine. Cross-compiles Fixwatch with
# MinGW-w64, then, in a fresh Wine prefix:
# - the GPS link, image record, menu and window procedure tests, cross-built,
#   through CTest's cross-compiling emulator (Wine); the serial port and
#   receiver tests read COM ports that are links to host pseudo-terminals,
#   which wine_pty_service opens and feeds;
# - the program end to end: fixwatch.exe on private X servers with COM5
#   mapped to a pseudo-terminal, driven with xdotool (wine_app_tests, a host
#   program, labelled "wine").
# Called by tools/test.sh; runs on its own as well.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
install_packages "${fixwatch_run_packages[@]}" "${fixwatch_test_packages[@]}"

jobs=$(nproc)
root=build-windows
cross=$root/cross
host=$root/host
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

cmake -S . -B "$cross" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build "$cross" -j"$jobs"
cmake -S . -B "$host" -DFIXWATCH_WINDOWS_EXE="$PWD/$cross/fixwatch.exe" >/dev/null
cmake --build "$host" -j"$jobs" --target wine_pty_service wine_app_tests

# COM1 to COM4 of a prefix are the machine's own serial devices: the tests
# map COM5 (the program's port) and COM10 upwards only.
export WINEPREFIX=$PWD/$root/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY
"$wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"

service_pid=
finish() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
  fi
  "$wineserver" -k 2>/dev/null || true
}
trap finish EXIT

# A persistent wineserver: without it every test would wait for the server
# and Wine's helper processes to wind down, holding CTest's output pipes.
# Its output is dropped: a test's serial line hanging up makes it dump its
# object table (megabytes per run).
"$wineserver" -p >/dev/null 2>&1
"$wine" wineboot --init </dev/null >/dev/null 2>&1

rm -f "$root/pty_service.port"
"$host/tests/wine/wine_pty_service" "$WINEPREFIX/dosdevices" 10 >"$root/pty_service.port" \
  2>"$root/pty_service.log" &
service_pid=$!
until [ -s "$root/pty_service.port" ]; do
  kill -0 "$service_pid"
  sleep 0.1
done
FIXWATCH_PTY_SERVICE=$(head -n 1 "$root/pty_service.port")
export FIXWATCH_PTY_SERVICE

ctest --test-dir "$cross" --output-on-failure -j"$jobs"
# One COM5 for all end-to-end tests: one test at a time.
ctest --test-dir "$host" -L wine --output-on-failure
echo "Screenshot of the dashboard under Wine: $host/tests/wine/wine-dashboard.png"
