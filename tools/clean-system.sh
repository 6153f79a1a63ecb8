# A clean minimal Debian 12 to run commands in as a newcomer's machine would:
# debootstrap minbase, made once and kept under /var/cache/fixwatch with the
# packages downloaded into its copies, which are made afresh for each run.
# Sourced by tools/test-package.sh and tools/test-readme.sh.

clean_system_cache=/var/cache/fixwatch
clean_system_base=$clean_system_cache/debian-12-minbase
clean_system_archives=$clean_system_cache/archives

# Runs a command inside a system root in a plain root login's environment,
# with /dev and /proc mounted in a mount namespace of its own, so that no
# mount outlives the command.
in_system() {
  unshare --mount --propagation private bash -c '
    system=$1; shift
    mount --rbind /dev "$system/dev"
    mount -t proc proc "$system/proc"
    exec chroot "$system" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
      PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"' in_system "$@"
}

# Makes the minimal system once, and renews its package lists on each run so
# that the archive's current versions are installed. The package and README
# stages may ask at the same time: one makes it while the other waits.
prepare_clean_system() {
  mkdir -p "$clean_system_cache"
  (
    flock 9
    if [ ! -d "$clean_system_base" ]; then
      rm -rf "$clean_system_base.new"
      debootstrap --variant=minbase --include=man-db bookworm "$clean_system_base.new" \
        http://deb.debian.org/debian >/dev/null
      rm -f "$clean_system_base.new"/var/cache/apt/archives/*.deb
      cat >"$clean_system_base.new/etc/apt/sources.list" <<'SOURCES'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
SOURCES
      mv "$clean_system_base.new" "$clean_system_base"
    fi
    in_system "$clean_system_base" apt-get update -qq
  ) 9>"$clean_system_cache/lock"
}

# A fresh copy of the minimal system at the given path, with the packages
# downloaded before.
copy_clean_system() {
  rm -rf --one-file-system "$1"
  mkdir -p "$(dirname "$1")" "$clean_system_archives"
  (flock 9 && cp -a "$clean_system_base" "$1") 9>"$clean_system_cache/lock"
  find "$clean_system_archives" -name '*.deb' -exec cp -l -t "$1/var/cache/apt/archives/" {} +
}

# Keeps the packages a copy downloaded for the next runs.
keep_downloads() {
  cp -n "$1"/var/cache/apt/archives/*.deb "$clean_system_archives/" 2>/dev/null || true
}

# The packages installed in a system root, one a line, sorted.
installed_packages() {
  dpkg-query --admindir="$1/var/lib/dpkg" -W -f='${Package}\n' | sort
}
