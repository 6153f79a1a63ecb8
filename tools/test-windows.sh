#!/usr/bin/env bash
# The Windows build and its tests under Wine. Cross-compiles Fixwatch with
# MinGW-w64, then, in a fresh Wine prefix:
# - the GPS link, image record, menu and window procedure tests, cross-built,
#   through CTest's cross-compiling emulator (Wine); the serial port and
#   receiver tests read COM ports that are links to host pseudo-terminals,
#   which wine_pty_service opens and feeds;
# - the program end to end: fixwatch.exe on private X servers with COM5
#   mapped to a pseudo-terminal, driven with xdotool, and the console check
#   fixwatch-check.exe on COM9 (wine_app_tests, a host program, labelled
#   "wine");
# - the installer (NSIS) in a fresh prefix of its own: a silent install with
#   the Start menu's links to the program and to the receiver guide, the
#   installed program started as its Start-menu shortcut starts it showing
#   the fed sentence, and a silent uninstall that leaves nothing behind.
# Called by tools/test.sh, which builds ("build") while other stages run and
# tests ("test") later; with neither, it does both.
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
step=${1:-all}

if [ "$step" != test ]; then
  cmake -S . -B "$cross" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    >/dev/null
  cmake --build "$cross" -j"$jobs"
  rm -f "$cross"/fixwatch-*-setup.exe
  cmake --build "$cross" --target installer
  (cd "$cross" && rm -f fixwatch-*.zip && cpack -G ZIP >/dev/null)
  cmake -S . -B "$host" -DFIXWATCH_WINDOWS_EXE="$PWD/$cross/fixwatch.exe" >/dev/null
  cmake --build "$host" -j"$jobs" --target wine_pty_service wine_app_tests
fi
[ "$step" != build ] || exit 0

# COM1 to COM4 of a prefix are the machine's own serial devices: the tests
# map COM5 (the program's port) and COM10 upwards only.
export WINEPREFIX=$PWD/$root/wineprefix
export WINEDEBUG=-all
# Without winemenubuilder, shortcuts stay in the prefix instead of becoming
# desktop entries in the home folder.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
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

# A test that fails is run once more: Wine's start-up shares the machine with
# the other stages of tools/test.sh, and a real fault fails both runs.
ctest --test-dir "$cross" --output-on-failure --timeout 150 --repeat until-pass:2 -j"$jobs"
# One COM5 for all end-to-end tests: one test at a time.
ctest --test-dir "$host" -L wine --output-on-failure --timeout 150 --repeat until-pass:2
echo "Screenshot of the dashboard under Wine: $host/tests/wine/wine-dashboard.png"

# The installer and the portable .zip.
installer=$(echo "$cross"/fixwatch-*-setup.exe)
portable=$(echo "$cross"/fixwatch-*.zip)
echo "Installer: $installer, $(stat -c %s "$installer") bytes"
echo "Portable: $portable, $(stat -c %s "$portable") bytes"
[ "$(cmake -E tar tf "$portable" | sed 's|^[^/]*/||' | grep . | LC_ALL=C sort | tr '\n' ' ')" = "LICENSE.txt fixwatch-check.exe fixwatch.exe receivers.txt tern.ico " ]

"$wineserver" -k 2>/dev/null || true
export WINEPREFIX=$PWD/$root/install-prefix
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
"$wine" wineboot --init </dev/null >/dev/null 2>&1
"$wineserver" -w
# The files of drive C:, less the users' temporary folders, where the
# uninstaller leaves the copy of itself that it ran from.
prefix_files() {
  (cd "$WINEPREFIX/drive_c" && find . -path './users/*/Temp' -prune -o -print) | sort
}
prefix_files >"$root/install-files-before"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Fixwatch'

"$wine" "$installer" /S
"$wineserver" -w
folder="$WINEPREFIX/drive_c/Program Files/Fixwatch"
[ "$(ls "$folder" | LC_ALL=C sort | tr '\n' ' ')" = "LICENSE.txt fixwatch-check.exe fixwatch.exe receivers.txt tern.ico uninstall.exe " ]
cmp docs/receivers.md "$folder/receivers.txt"
"$wine" reg query "$uninstall_key" /v UninstallString </dev/null | grep -q 'uninstall.exe'
# The Start menu's link to the receiver guide: a shortcut whose target is the
# installed receivers.txt (the link info keeps the target's local path).
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
grep -aqF 'C:\Program Files\Fixwatch\receivers.txt' "$start_menu/Fixwatch receiver guide.lnk"
"$wineserver" -w
# As above: a persistent server, and Wine's services started apart from the
# tests' output.
"$wineserver" -p >/dev/null 2>&1
"$wine" wineboot </dev/null >/dev/null 2>&1
FIXWATCH_SHORTCUT="$start_menu/Fixwatch.lnk" \
  ctest --test-dir "$host" -L wine -R ShowsTheFedFix --output-on-failure --timeout 150
"$wineserver" -k 2>/dev/null || true

"$wine" "$folder/uninstall.exe" /S
"$wineserver" -w
if "$wine" reg query "$uninstall_key" </dev/null >/dev/null 2>&1; then
  echo "The uninstaller left its entry in Add/Remove Programs." >&2
  exit 1
fi
prefix_files >"$root/install-files-after"
if ! diff "$root/install-files-before" "$root/install-files-after"; then
  echo "The uninstaller left files behind." >&2
  exit 1
fi
echo "The installer installed, started and uninstalled Fixwatch cleanly under Wine."
