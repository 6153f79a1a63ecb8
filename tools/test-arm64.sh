#!/usr/bin/env bash
# The arm64 Linux build and its tests under emulation. Cross-compiles
# Fixwatch with g++-aarch64-linux-gnu against Debian's arm64 libraries into
# build-arm64 (the image converter is built natively) and runs every test of
# that build through CTest's cross-compiling emulator, qemu-aarch64-static:
# the GPS link over pseudo-terminals with the capture replay, the pictures,
# drawing and dashboard over OSMesa, the simulator's stream, the snapshot of
# the worked example against the README's picture, and the program itself on
# private X servers. No binfmt registration is needed: the emulator is named
# on every command line, and programs that a test starts go through launchers.
# Then makes fixwatch_<version>_arm64.deb with CPack, its dependencies read
# from the arm64 binaries by dpkg-shlibdeps, and checks it with lintian.
# Called by tools/test.sh, which builds ("build") while other stages run and
# tests ("test") later; with neither, it does both.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
install_packages "${fixwatch_run_packages[@]}" "${fixwatch_test_packages[@]}"
install_arm64_packages

jobs=$(nproc)
build=build-arm64
step=${1:-all}

if [ "$step" != test ]; then
  cmake -S . -B "$build" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
    >/dev/null
  cmake --build "$build" -j"$jobs"
fi
[ "$step" != build ] || exit 0

# One test at a time: emulated, the tests run ten to fifty times slower and
# keep a core busy, and the other stages of tools/test.sh run beside them. A
# test that fails is run once more: on a loaded machine a byte written to a
# pseudo-terminal has been seen to reach the reading side later than the
# port's 500 ms wait for it; a real fault fails both runs. A test that runs
# for five minutes has hung, and fails.
ctest --test-dir "$build" --output-on-failure --timeout 300 --repeat until-pass:2

(cd "$build" && rm -f fixwatch_*.deb && cpack -G DEB >/dev/null)
deb=$(echo "$build"/fixwatch_*_arm64.deb)
echo "Package: $deb, $(stat -c %s "$deb") bytes"
lintian --fail-on error,warning "$deb"
