#!/usr/bin/env bash
# The README's commands as a newcomer types them, in an order that once
# failed: in a fresh copy of the source tree, the run command (its light build
# and its demo on a virtual display), then the commands that make the Debian
# package, then the command that redraws the README's picture, which must come
# out as it is committed. The commands are read from the README itself, so the
# test follows it as it changes. Called by tools/test.sh; runs on its own as
# well.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
install_packages "${fixwatch_run_packages[@]}" "${fixwatch_test_packages[@]}"

copy=$PWD/build/readme-test
started=$SECONDS

# The README's sh block that holds the given text.
readme_block() {
  awk -v wanted="$1" '
    /^```sh$/ { inside = 1; block = ""; next }
    /^```$/ { if (inside && index(block, wanted)) printf "%s", block; inside = 0; next }
    inside { block = block $0 "\n" }' README.md
}

run_command=$(readme_block 'tools/run.sh' | grep '^bash tools/run.sh')
package_commands=$(readme_block 'cpack -G DEB')
snapshot_commands=$(readme_block 'fixwatch-snapshot --out docs/dashboard.png')
for commands in "$run_command" "$package_commands" "$snapshot_commands"; do
  [ -n "$commands" ] || { echo "A command is missing from the README." >&2; exit 1; }
done

# The files of the source tree, committed or not, without what git ignores.
rm -rf "$copy"
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard |
  tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$copy"

in_copy() {
  echo "README: $1"
  (cd "$copy" && env -u DISPLAY bash -euo pipefail -c "$1")
}
in_copy "$run_command"
in_copy "$package_commands"
ls "$copy"/build/fixwatch_*.deb
in_copy "$snapshot_commands"
cmp docs/dashboard.png "$copy/docs/dashboard.png"

rm -rf "$copy"
echo "The README's commands worked one after the other in $((SECONDS - started)) s."
