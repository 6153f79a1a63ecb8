#!/usr/bin/env bash
# The README's commands as a newcomer types them, in an order that once
# failed: in a fresh copy of the source tree, the run command (its light build
# and its demo on a virtual display), then the commands that make the Debian
# package, then the command that redraws the README's picture, which must come
# out as it is committed. The package is made as someone who wants only the
# package makes it: in another fresh copy of the tree on a clean minimal
# Debian 12 (tools/clean-system.sh), which has only what those commands
# install; the test lists those packages and times the commands. The commands
# are read from the README itself, so the test follows it as it changes.
# Called by tools/test.sh; runs on its own as well.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
source tools/clean-system.sh
install_packages "${fixwatch_run_packages[@]}" "${fixwatch_test_packages[@]}"

copy=$PWD/build/readme-test
package_root=$PWD/build/readme-test-root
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

prepare_clean_system
copy_clean_system "$package_root"
mkdir "$package_root/root/fixwatch"
cp -a "$copy/." "$package_root/root/fixwatch/"
installed_packages "$package_root" >"$package_root.before"

in_copy() {
  echo "README: $1"
  (cd "$copy" && env -u DISPLAY bash -euo pipefail -c "$1")
}
in_copy "$run_command"

echo "README, on a clean Debian 12: $package_commands"
package_started=$SECONDS
in_system "$package_root" bash -euo pipefail -c "cd /root/fixwatch && $package_commands"
package_seconds=$((SECONDS - package_started))
keep_downloads "$package_root"
ls "$package_root"/root/fixwatch/build/fixwatch_*.deb
needed=$(installed_packages "$package_root" | comm -13 "$package_root.before" -)
echo "Making the package installed $(wc -l <<<"$needed") packages on a clean Debian 12 and took" \
  "$((package_seconds / 60)) min $((package_seconds % 60)) s: $(tr '\n' ' ' <<<"$needed")"
rm -rf --one-file-system "$package_root" "$package_root.before"

in_copy "$snapshot_commands"
cmp docs/dashboard.png "$copy/docs/dashboard.png"

rm -rf "$copy"
echo "The README's commands worked one after the other in $((SECONDS - started)) s."
