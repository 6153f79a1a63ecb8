#!/usr/bin/env bash
# The Debian package as a user meets it. Builds fixwatch_<version>_<arch>.deb
# with CPack, checks it with lintian, desktop-file-validate and appstreamcli,
# then installs it into a clean minimal Debian 12 (debootstrap minbase, kept
# under /var/cache/fixwatch and copied afresh for each run) and checks there:
# - apt-get installs it with its dependencies alone, each of them provides a
#   library that a program links, and every library a program needs is found;
# - the programs say the build's version, with its commit;
# - fixwatch-snapshot draws the worked example exactly as the build tree does;
# - fixwatch, started the way its desktop entry starts it (in the home
#   folder), opens its window with the window icon and the window class its
#   entry names, on a virtual display fed by fixwatch-sim, and quits with
#   Escape and exit code 0;
# - fixwatch-check reads fixwatch-sim through its cold start and finds the fix;
# - the four manual pages open and describe every option that --help lists;
# - the receiver guide is where --help and the manual page say;
# - purging the package and what it pulled in leaves no file behind.
# Called by tools/test.sh after the normal build; runs on its own as well.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
source tools/clean-system.sh
install_packages "${fixwatch_run_packages[@]}" "${fixwatch_test_packages[@]}"

work=$PWD/build/package-test
root=$work/root
started=$SECONDS

# Configured only when it is not yet: configuring writes anew the lists of
# tests that CTest reads, and tools/test.sh runs the tests of this build
# meanwhile; a list read as it is written has been read empty.
if ! grep -qx 'FIXWATCH_DEVELOPMENT:BOOL=ON' build/CMakeCache.txt 2>/dev/null; then
  cmake -S . -B build -DFIXWATCH_DEVELOPMENT=ON >/dev/null
fi
cmake --build build -j"$(nproc)"
(cd build && rm -f fixwatch_*.deb && cpack -G DEB >/dev/null)
deb=$(echo build/fixwatch_*.deb)
echo "Package: $deb, $(stat -c %s "$deb") bytes"

lintian --fail-on error,warning "$deb"
desktop-file-validate build/packaging/fixwatch.desktop
# The component id is the plain program name, which appstreamcli warns about;
# the validation holds as long as it names no error.
metainfo_report=$(appstreamcli validate --no-net packaging/fixwatch.metainfo.xml || true)
echo "$metainfo_report"
if grep -q '^E:' <<<"$metainfo_report"; then
  exit 1
fi

in_root() { in_system "$root" "$@"; }

xvfb=
finish() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf --one-file-system "$root"
}
trap finish EXIT

mkdir -p "$work"
prepare_clean_system
copy_clean_system "$root"

# Files of the clean system, less the package manager's state and caches and
# the home folder, where running the programs leaves the user's GL shader
# cache.
system_files() {
  (cd "$root" && find . -xdev \
    -path ./var/cache -prune -o -path ./var/lib -prune -o -path ./var/log -prune -o \
    -path ./tmp -prune -o -path ./proc -prune -o -path ./dev -prune -o -path ./root -prune -o \
    -print) | sort
}
system_files >"$work/files-before"
installed_packages "$root" >"$work/packages-before"

cp "$deb" "$root/tmp/"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "/tmp/$(basename "$deb")" >/dev/null
keep_downloads "$root"
installed_packages "$root" >"$work/packages-after"
echo "apt-get installed $(comm -13 "$work/packages-before" "$work/packages-after" | wc -l) packages:" \
  "$(comm -13 "$work/packages-before" "$work/packages-after" | tr '\n' ' ')"

# The installed programs are the build's version, down to the commit.
for built in build/fixwatch build/tools/check/fixwatch-check build/tools/sim/fixwatch-sim \
             build/tools/snapshot/fixwatch-snapshot; do
  installed=$(in_root "$(basename "$built")" --version | head -n 1)
  echo "Installed: $installed"
  [ "$installed" = "$("$built" --version | head -n 1)" ]
done

programs=(/usr/bin/fixwatch /usr/bin/fixwatch-check /usr/bin/fixwatch-sim /usr/bin/fixwatch-snapshot)
if in_root ldd "${programs[@]}" | grep 'not found'; then
  echo "A library the programs need is missing." >&2
  exit 1
fi
# Each dependency owns a library that a program names as needed.
needed=$(for program in "${programs[@]}"; do
  readelf -d "$root$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
done | sort -u)
dependencies=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g')
for dependency in $dependencies; do
  owned=$(in_root dpkg-query -L "$dependency" | xargs -n1 basename | sort -u)
  if [ -z "$(comm -12 <(echo "$needed") <(echo "$owned"))" ]; then
    echo "The dependency $dependency holds no library that a program needs." >&2
    exit 1
  fi
done

# The worked example drawn by the installed program and by the build tree.
worked_example='$GPRMC,123519.000,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*74'
build/tools/snapshot/fixwatch-snapshot --out "$work/worked_example.png" "$worked_example"
in_root fixwatch-snapshot --out /tmp/worked_example.png "$worked_example"
cmp "$work/worked_example.png" "$root/tmp/worked_example.png"

# fixwatch as the desktop menu starts it, on a virtual display: in the
# user's home folder, since the entry names no working folder.
entry=$root/usr/share/applications/fixwatch.desktop
command=$(sed -n 's/^Exec=//p' "$entry")
if grep -q '^Path=' "$entry"; then
  echo "The desktop entry needs a working folder." >&2
  exit 1
fi
rm -f "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
until [ -s "$work/display" ]; do kill -0 "$xvfb"; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$work/display")
in_root env DISPLAY="$DISPLAY" command="$command" sh -c '
  fixwatch-sim >/dev/null &
  simulator=$!
  cd "$HOME" && FIXWATCH_COM5=/tmp/fixwatch-sim/COM5 $command
  status=$?
  kill $simulator
  exit $status' &
fixwatch=$!
window=$(timeout 60 xdotool search --sync --name '^Fixwatch$' | head -n 1)
# The window icon comes from tern.ico in the package's data folder.
xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)'
# Docks tie the window to its menu entry by the class the entry names.
window_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
xprop -id "$window" WM_CLASS | grep -q "\"$window_class\"\$"
# A few of the simulator's seconds on screen, for the picture.
sleep 3
import -display "$DISPLAY" -window root "$work/fixwatch.png"
# The window may close on the key's press, before xdotool sends its release;
# xdotool then fails on the window that is gone, which is no fault.
timeout 20 xdotool windowfocus --sync "$window" key Escape 2>"$work/xdotool.txt" ||
  grep -q BadWindow "$work/xdotool.txt"
timeout 30 tail --pid="$fixwatch" -f /dev/null
wait "$fixwatch"

# fixwatch-check from a terminal: the simulator starts without a fix for 8
# seconds, so a check that reads 12 seconds ends with one.
in_root sh -c '
  fixwatch-sim --link /tmp/fixwatch-check/COM5 >/dev/null &
  simulator=$!
  until [ -e /tmp/fixwatch-check/COM5 ]; do sleep 0.1; done
  fixwatch-check --port /tmp/fixwatch-check/COM5 --seconds 12
  status=$?
  kill $simulator
  exit $status' >"$work/fixwatch-check.txt"
grep -q '^Verdict: *the receiver has a fix$' "$work/fixwatch-check.txt"

for page in fixwatch fixwatch-check fixwatch-sim fixwatch-snapshot; do
  in_root env MANWIDTH=80 man "$page" 2>/dev/null >"$work/$page.txt"
  grep -q '^SYNOPSIS' "$work/$page.txt"
  grep -q '^EXIT STATUS' "$work/$page.txt"
  for option in $(in_root "$page" --help | grep -o '^  --[a-z-]*'); do
    if ! grep -q -- "^ *$option" "$work/$page.txt"; then
      echo "The manual page of $page does not describe $option." >&2
      exit 1
    fi
  done
done
grep -q 'FIXWATCH_COMn' "$work/fixwatch.txt"
guide=/usr/share/doc/fixwatch/receivers.md
in_root fixwatch --help | tr '\n' ' ' | grep -q "$guide"
grep -q "$guide" "$work/fixwatch.txt"
cmp docs/receivers.md "$root$guide"

in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq --autoremove fixwatch >/dev/null
system_files >"$work/files-after"
if ! diff "$work/files-before" "$work/files-after"; then
  echo "Purging the package left files behind (or took some away)." >&2
  exit 1
fi
echo "The package installed, ran and purged cleanly on a minimal Debian 12" \
  "in $((SECONDS - started)) s; the installed dashboard: $work/fixwatch.png"
