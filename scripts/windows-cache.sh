# Sourced by scripts/windows: the machine's own store of what the Windows build fetches and
# cross-builds, so that a fresh clone (CI's every run) finds SDL built already. It is kept in
# the user's cache folder, one folder an entry:
#   ${XDG_CACHE_HOME:-~/.cache}/stone-drift/windows/NAME-VERSION-HASH/
#     files/      what is kept (an install tree, or unpacked sources)
#     key.txt     what the hash is of: version, options, cross tools, what it was built on
#     sha256sums  every file's checksum, written last
# An entry is made in a temporary folder beside the others and renamed into place whole: a run
# cut off halfway, or two runs at once, leave at most a temporary folder, never an entry that a
# later run trusts. An entry whose files do not match its checksums is thrown away and made
# again. STONE_DRIFT_NO_CACHE=1 turns the store off (nothing looked up, nothing kept).

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/stone-drift/windows

cache_on() { [ "${STONE_DRIFT_NO_CACHE:-}" != 1 ]; }

# The entry's name for NAME at VERSION, given the text of all else its files depend on.
cache_key() {
  local hash
  hash=$(printf '%s\n' "$1" "$2" "$3" | sha256sum | cut -c1-16)
  printf '%s-%s-%s\n' "$1" "${2//[:\/]/_}" "$hash"
}

# What every library cross-built depends on besides its own version and options, given the
# toolchain file: the cross compilers (whose --version says only "12-posix", so their packages'
# versions too), the mingw-w64 runtime, CMake and the toolchain file itself.
cache_tools_of() {
  x86_64-w64-mingw32-g++-posix --version | head -n1
  dpkg-query -W -f '${Package} ${Version}\n' g++-mingw-w64-x86-64-posix \
    gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  cmake --version | head -n1
  echo "toolchain $(sha256sum <"$1" | cut -d' ' -f1)"
}

# The key text of a library: BUILT_ON (the key of what it builds against, or empty), its
# options, and $cache_tools.
cache_build_text() {
  local built_on=$1
  shift
  printf 'options %s\n%s\nbuilt on %s\n' "$*" "$cache_tools" "${built_on:-nothing}"
}

# Moves a folder out of the way at once, then removes it: a run checking it meanwhile sees it
# whole or not at all.
cache_discard() {
  local old
  old=$(mktemp -u "$cache_root/.old-XXXXXX")
  if mv -T "$1" "$old" 2>/dev/null; then rm -rf "$old"; fi
}

# Prints the folder of entry KEY's files when the entry is whole; else fails, having thrown
# away a broken one.
cache_find() {
  local entry=$cache_root/$1
  cache_on && [ -d "$entry" ] || return 1
  if [ -f "$entry/sha256sums" ] &&
    (cd "$entry/files" && sha256sum --quiet --strict -c ../sha256sums) >/dev/null 2>&1; then
    echo "$entry/files"
    return 0
  fi
  cache_discard "$entry"
  return 1
}

# Keeps a copy of folder DIR as entry KEY, with TEXT as its key.txt. A failure to keep it (a
# full disk) is reported and does not stop the build.
cache_store() {
  local key=$1 dir=$2 text=$3 entry=$cache_root/$1 tmp
  cache_on || return 0
  # Temporary folders of runs cut off a day or more ago go.
  find "$cache_root" -mindepth 1 -maxdepth 1 -name '.new-*' -mmin +1440 -exec rm -rf {} + \
    2>/dev/null || true
  if ! mkdir -p "$cache_root" || ! tmp=$(mktemp -d "$cache_root/.new-XXXXXX"); then
    echo "windows cache: cannot keep $key in $cache_root" >&2
    return 0
  fi
  if ! cp -a "$dir" "$tmp/files" || ! printf '%s\n' "$text" >"$tmp/key.txt" ||
    ! (cd "$tmp/files" && find . \( -type f -o -type l \) -print0 | sort -z |
      xargs -0 -r sha256sum) >"$tmp/sha256sums.part" ||
    ! mv "$tmp/sha256sums.part" "$tmp/sha256sums"; then
    echo "windows cache: cannot keep $key in $cache_root" >&2
    rm -rf "$tmp"
    return 0
  fi
  # A broken entry of the same key goes; a whole one, another run's meanwhile, stays (the
  # rename does not replace a folder that has files).
  cache_find "$key" >/dev/null || true
  mv -T "$tmp" "$entry" 2>/dev/null || rm -rf "$tmp"
}
