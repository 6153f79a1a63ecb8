#!/usr/bin/env bash
# Installs what Fixwatch needs on Debian 12, builds it, and runs every test:
# first the GPS link under ASan and UBSan with a short fuzzing run, then the
# whole program, then its Debian package on a clean system, then the README's
# commands in a fresh copy of the tree, then the Windows build under Wine with
# its installer, then the arm64 build under emulation with its package.
# FIXWATCH_SKIP_WINDOWS=1 and FIXWATCH_SKIP_ARM64=1 leave out those stages for
# quick local runs; CI runs every stage.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
install_packages "${fixwatch_run_packages[@]}" "${fixwatch_test_packages[@]}"

jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build-sanitize -DFIXWATCH_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

cmake -S . -B build -DFIXWATCH_DEVELOPMENT=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The Debian package installed, run and purged on a minimal Debian 12.
bash tools/test-package.sh

# The README's commands one after the other in a fresh copy of the tree.
bash tools/test-readme.sh

# Windows: the program cross-built with MinGW-w64 and tested under Wine.
if [ "${FIXWATCH_SKIP_WINDOWS:-}" = 1 ]; then
  echo "Windows stage skipped (FIXWATCH_SKIP_WINDOWS=1)"
else
  bash tools/test-windows.sh
fi

# arm64 Linux: the program cross-built and tested under emulation.
if [ "${FIXWATCH_SKIP_ARM64:-}" = 1 ]; then
  echo "arm64 stage skipped (FIXWATCH_SKIP_ARM64=1)"
else
  bash tools/test-arm64.sh
fi
