# Sourced by scripts/linux and scripts/linux-test, after scripts/sdl-deps.sh (whose store keeps
# the systems): small Debian systems made with mmdebstrap from the same Debian registry as the
# machine's own packages, and commands run inside them.
#
#   system_ready NAME SUITE PACKAGE...   makes (or finds) the system and unpacks it into
#                                        $out/systems/NAME; sets system_root and system_key
#   in_system ROOT COMMAND...            runs COMMAND inside the system at ROOT
#
# A system is kept in the store as one tar file (a system's absolute symbolic links would point
# into the machine's own), keyed by its suite, its packages, the registry and mmdebstrap's
# version; each run unpacks it afresh (a second or two) unless the unpacked one is of the
# same key. Debian's registry changes a suite only by its point releases and security fixes;
# a system made before one stays in use until its packages are changed here.
#
# COMMAND runs as root in a mount namespace of its own (the mounts go with it), a network
# namespace of its own (no network; a virtual X server's socket is seen inside only) and a
# process namespace of its own (whatever it starts ends with it, however it ends): the system's
# /proc, a fresh /tmp and /dev/shm, and, at the same paths as outside, the folders named in
# system_binds (the source tree, the store), so that paths mean the same inside and out; and
# each folder of system_aliases (FOLDER PATH, two items each) also at PATH. Only PATH, HOME,
# LC_ALL, SOURCE_DATE_EPOCH and the variables named in system_env go in.

system_binds=()
system_aliases=()
system_env=()

# The machine's Debian registry: the first of its apt sources that serves Debian's own suites.
debian_mirror() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i ~ /\/debian\/?$/) { print $i; exit } }' "$f"
  done | head -n1 | grep . && return 0
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /\/debian\/?$/) { print $i; exit } }' "$f"
  done | head -n1 | grep . && return 0
  echo http://deb.debian.org/debian
}

system_ready() {
  local name=$1 suite=$2 mirror text files tar
  shift 2
  local packages=$*
  mirror=$(debian_mirror)
  text="debian system $suite
packages ${packages// /,}
mirror $mirror
$(dpkg-query -W -f '${Package} ${Version}\n' mmdebstrap)"
  system_key=$(cache_key "system-$name" "$suite" "$text")
  system_root=$out/systems/$name
  if [ -f "$system_root.stamp" ] && [ "$(cat "$system_root.stamp")" = "$system_key" ]; then
    step "system $name ($suite): made already"
    return 0
  fi
  rm -rf "$system_root" "$system_root.stamp"
  if files=$(cache_find "$system_key"); then
    step "system $name ($suite): from the cache"
    tar=$files/system.tar
  else
    step "system $name ($suite): making"
    mkdir -p "$out/systems/$name.new"
    tar=$out/systems/$name.new/system.tar
    # Documentation, manual pages and translations are left out: nothing here reads them.
    mmdebstrap --variant=apt --include="${packages// /,}" \
      --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
      --dpkgopt='path-exclude=/usr/share/locale/*' --dpkgopt='path-exclude=/usr/share/info/*' \
      "$suite" "$tar" "$mirror" >>"$log" 2>&1 || fail "making the $suite system failed"
    cache_store "$system_key" "$out/systems/$name.new" "$text" 2>>"$log"
  fi
  mkdir -p "$system_root"
  tar -xf "$tar" -C "$system_root" || fail "unpacking the $suite system failed"
  rm -rf "$out/systems/$name.new"
  echo "$system_key" >"$system_root.stamp"
}

in_system() {
  local root=$1 keep=() v d mounts=()
  shift
  for d in "${system_binds[@]}"; do mounts+=("$d" "$d"); done
  mounts+=("${system_aliases[@]}")
  for v in SOURCE_DATE_EPOCH "${system_env[@]}"; do
    [ -n "${!v+x}" ] && keep+=("$v=${!v}")
  done
  unshare --mount --net --pid --fork --propagation private -- bash -c '
    set -e
    root=$1 nmounts=$2
    shift 2
    mount -t proc proc "$root/proc"
    mount -t tmpfs tmpfs "$root/tmp"
    mkdir -p "$root/dev/shm" && mount -t tmpfs tmpfs "$root/dev/shm"
    while [ "$nmounts" -gt 0 ]; do
      mkdir -p "$root$2"
      mount --bind "$1" "$root$2"
      shift 2
      nmounts=$((nmounts - 2))
    done
    nkeep=$1
    shift
    keep=("${@:1:$nkeep}")
    shift "$nkeep"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
      LC_ALL=C.UTF-8 "${keep[@]}" "$@"
  ' bash "$root" "${#mounts[@]}" "${mounts[@]}" "${#keep[@]}" "${keep[@]}" "$@"
}
