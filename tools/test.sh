#!/usr/bin/env bash
# Installs what Fixwatch needs on Debian 12, builds it, and runs every test:
# the GPS link under ASan and UBSan with short fuzzing runs, the whole
# program, the Debian package on a clean system, the README's commands in a
# fresh copy of the tree, the arm64 build under emulation with its package,
# the threads under ThreadSanitizer, and the Windows build under Wine with
# its installer.
#
# Two lanes share the machine. The stages that test use pseudo-terminals and
# virtual displays, and two tests side by side have been seen to meet on one
# pseudo-terminal's name: those stages run one after the other in this shell.
# The builds use neither: they run one after the other in a lane beside them,
# in the order the tests need them, and each test stage waits for its build.
# The package stage needs only the normal build, so it runs while the arm64
# build compiles; the arm64 tests come next because the emulator keeps one
# core busy for minutes, and the builds after it use the other. The README
# stage is mostly two more builds, in fresh copies of the tree, and takes a
# display of its own: it ends the build lane. Each stage prints its wall time
# at its end; all of them are listed again at the end of the run.
#
# FIXWATCH_SKIP_WINDOWS=1 and FIXWATCH_SKIP_ARM64=1 leave out those stages for
# quick local runs; CI runs every stage.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
install_packages "${fixwatch_run_packages[@]}" "${fixwatch_test_packages[@]}"
with_windows=$([ "${FIXWATCH_SKIP_WINDOWS:-}" = 1 ] && echo no || echo yes)
with_arm64=$([ "${FIXWATCH_SKIP_ARM64:-}" = 1 ] && echo no || echo yes)
if [ "$with_arm64" = yes ]; then
  install_arm64_packages
fi

jobs=$(nproc)
logs=build-logs
rm -rf "$logs"
mkdir -p "$logs"
started=$SECONDS

minutes_seconds() { echo "$(($1 / 60)) min $(($1 % 60)) s"; }

# Runs a stage, then prints and keeps its wall time.
timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  local line
  line="Stage $name: $(minutes_seconds $((SECONDS - start))), ended $(minutes_seconds $((SECONDS - started))) into the run"
  echo "$line"
  echo "$line" >>"$logs/times"
}

build_native() {
  cmake -S . -B build -DFIXWATCH_DEVELOPMENT=ON >/dev/null
  cmake --build build -j"$jobs"
}
build_tsan() {
  CC=clang CXX=clang++ cmake -S . -B build-tsan -DFIXWATCH_TSAN=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build-tsan -j"$jobs"
}
build_arm64() { bash tools/test-arm64.sh build; }
build_windows() { bash tools/test-windows.sh build; }

builds=(native)
[ "$with_arm64" = no ] || builds+=(arm64)
builds+=(tsan)
[ "$with_windows" = no ] || builds+=(windows)

# The build lane, in a process group of its own so that a failing run ends
# it; each build leaves a mark when it is done. Its output is shown at the
# end, or when a build fails.
set -m
(
  for build in "${builds[@]}"; do
    timed "$build build" "build_$build"
    touch "$logs/$build.built"
  done
  # The README's commands one after the other in a fresh copy of the tree.
  timed "README commands" bash tools/test-readme.sh
) >"$logs/builds.log" 2>&1 &
lane=$!
set +m
end_lane() { kill -- -"$lane" 2>/dev/null || true; }
trap end_lane EXIT

await_build() {
  until [ -e "$logs/$1.built" ]; do
    if ! kill -0 "$lane" 2>/dev/null; then
      cat "$logs/builds.log"
      echo "The $1 build failed." >&2
      exit 1
    fi
    sleep 2
  done
}

sanitize_stage() {
  CC=clang CXX=clang++ cmake -S . -B build-sanitize -DFIXWATCH_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
    >/dev/null
  cmake --build build-sanitize -j"$jobs"
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
}
timed "sanitizer build and tests" sanitize_stage

await_build native
timed "native tests" ctest --test-dir build --output-on-failure -j"$jobs"

# The Debian package installed, run and purged on a minimal Debian 12.
timed "Debian package" bash tools/test-package.sh

# arm64 Linux: the program cross-built and tested under emulation.
if [ "$with_arm64" = yes ]; then
  await_build arm64
  timed "arm64 tests and package" bash tools/test-arm64.sh test
else
  echo "arm64 stage skipped (FIXWATCH_SKIP_ARM64=1)"
fi

# The tests that run threads under ThreadSanitizer; the build's tests read
# tests/tsan.supp.
await_build tsan
timed "ThreadSanitizer tests" ctest --test-dir build-tsan --output-on-failure -j"$jobs"

# Windows: the program cross-built with MinGW-w64 and tested under Wine.
if [ "$with_windows" = yes ]; then
  await_build windows
  timed "Windows tests and installer" bash tools/test-windows.sh test
else
  echo "Windows stage skipped (FIXWATCH_SKIP_WINDOWS=1)"
fi

lane_status=0
wait "$lane" || lane_status=$?
echo "--- The build lane ---"
cat "$logs/builds.log"
if [ "$lane_status" != 0 ]; then
  echo "The build lane failed." >&2
  exit 1
fi
echo "--- Wall times (two lanes: builds beside the test stages) ---"
cat "$logs/times"
echo "The whole run: $(minutes_seconds $((SECONDS - started)))"
