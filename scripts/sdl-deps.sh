# Sourced by scripts/windows and scripts/web: fetching SDL2, SDL2_mixer and SDL2_image as
# Debian's source packages, building them into a prefix, and the machine's own store of both,
# so that a fresh clone (CI's every run) finds SDL built already.
#
# The caller sets, before calling anything but the cache functions:
#   script      its name, for the messages          out     its build folder (src/, apt/ go there)
#   prefix      where the libraries are installed    log     the build log
#   cache_area  the store's folder (windows, web)    cache_tools  what every build depends on
#   configure   the command that configures a CMake project for the target, as an array
#   cmake_run   the command that builds and installs one (default: cmake), as an array
#
# The store is kept in the user's cache folder, one folder an entry:
#   ${XDG_CACHE_HOME:-~/.cache}/stone-drift/AREA/NAME-VERSION-HASH/
#     files/      what is kept (an install tree, or unpacked sources)
#     key.txt     what the hash is of: version, options, tools, what it was built on
#     sha256sums  every file's checksum, written last
# An entry is made in a temporary folder beside the others and renamed into place whole: a run
# cut off halfway, or two runs at once, leave at most a temporary folder, never an entry that a
# later run trusts. An entry whose files do not match its checksums is thrown away and made
# again. STONE_DRIFT_NO_CACHE=1 turns the store off (nothing looked up, nothing kept).

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/stone-drift/${cache_area:-windows}

cache_on() { [ "${STONE_DRIFT_NO_CACHE:-}" != 1 ]; }

# The entry's name for NAME at VERSION, given the text of all else its files depend on.
cache_key() {
  local hash
  hash=$(printf '%s\n' "$1" "$2" "$3" | sha256sum | cut -c1-16)
  printf '%s-%s-%s\n' "$1" "${2//[:\/]/_}" "$hash"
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
    echo "${cache_area:-windows} cache: cannot keep $key in $cache_root" >&2
    return 0
  fi
  if ! cp -a "$dir" "$tmp/files" || ! printf '%s\n' "$text" >"$tmp/key.txt" ||
    ! (cd "$tmp/files" && find . \( -type f -o -type l \) -print0 | sort -z |
      xargs -0 -r sha256sum) >"$tmp/sha256sums.part" ||
    ! mv "$tmp/sha256sums.part" "$tmp/sha256sums"; then
    echo "${cache_area:-windows} cache: cannot keep $key in $cache_root" >&2
    rm -rf "$tmp"
    return 0
  fi
  # A broken entry of the same key goes; a whole one, another run's meanwhile, stays (the
  # rename does not replace a folder that has files).
  cache_find "$key" >/dev/null || true
  mv -T "$tmp" "$entry" 2>/dev/null || rm -rf "$tmp"
}

# ---- fetching and building ----

step() { printf '== %s (at %d s)\n' "$*" "$SECONDS"; }
fail() {
  echo "$script: $1 (the last lines of $log:)" >&2
  tail -n 30 "$log" >&2
  exit 1
}

# The source package and version of the package the Linux build uses, e.g. "libsdl2 2.26.5+dfsg-1":
# the installed one's, or, on a machine without it (the Windows or web build alone), the one apt
# would install.
source_of() {
  if dpkg-query -W -f '${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; then
    dpkg-query -W -f '${source:Package} ${source:Version}' "$1"
    return
  fi
  apt-cache show --no-all-versions "$1" | awk -v pkg="$1" '
    /^Version: / { version = $2 }
    /^Source: / { source = $2; if ($3 ~ /^\(/) { sub(/^\(/, "", $3); sub(/\)$/, "", $3); sv = $3 } }
    /^$/ { exit }
    END { if (version == "") exit 1; printf "%s %s", source ? source : pkg, sv ? sv : version }'
}

# The private list: the system's own Debian sources, with Types (or the leading "deb") made
# deb-src. Only enabled *.list and *.sources files count. The system's apt configuration is
# left alone.
apt_ready=no
private_apt_update() {
  [ "$apt_ready" = yes ] && return 0
  apt_dir=$out/apt
  apt_opts=(-o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$apt_dir/sources"
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
    -o APT::Sandbox::User=root)
  rm -rf "$apt_dir/sources"
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt_dir/sources/$(basename "$f" .list)-src.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources/$(basename "$f")"
  done
  apt-get "${apt_opts[@]}" update >>"$log" 2>&1 || fail "apt-get update of the private source list failed"
  apt_ready=yes
}

# Fetches and unpacks one source package at one version into $fetched, or finds it in the cache.
fetch_source() {
  local pkg=$1 version=$2 key dir
  key=$(cache_key "src-$pkg" "$version" "source package")
  if fetched=$(cache_find "$key"); then return 0; fi
  dir=$out/src/$pkg-$version
  if [ ! -f "$dir/.unpacked" ]; then
    private_apt_update
    rm -rf "$dir" "$out/src/dl-$pkg"
    mkdir -p "$out/src/dl-$pkg"
    (cd "$out/src/dl-$pkg" && apt-get "${apt_opts[@]}" source --download-only "$pkg=$version") \
      >>"$log" 2>&1 || fail "cannot download the source of $pkg $version"
    (cd "$out/src/dl-$pkg" && dpkg-source -x --skip-debianization ./*.dsc "$dir") >>"$log" 2>&1 ||
      fail "cannot unpack the source of $pkg $version"
    rm -rf "$out/src/dl-$pkg"
    touch "$dir/.unpacked"
  fi
  cache_store "$key" "$dir" "source package $pkg $version" 2>>"$log"
  fetched=$dir
}

# Configures, builds and installs one CMake project into the prefix, unless the stamp says this
# build is there already or the cache has it. SOURCE is a folder or a Debian source package as
# PACKAGE=VERSION, fetched only when it is built; BUILT_ON is the key of what it builds against.
cmake_install() {
  local name=$1 version=$2 source=$3 built_on=$4
  shift 4
  local stamp=$prefix/.stamp-$name text key files
  # The stamp holds the key, of the version, the options (the build type among them), the
  # tools and what it was built on: a change of any builds again.
  local opts=(-DCMAKE_BUILD_TYPE=Release "$@")
  # Built with the game's own prefix maps (no build path in the libraries), named in the key by
  # the file's contents, never by this clone's folder.
  local maps=$PWD/cmake/reproducible.cmake
  text="$(cache_build_text "$built_on" "${opts[@]}")
prefix maps $(sha256sum <"$maps" | cut -d' ' -f1)"
  key=$(cache_key "$name" "$version" "$text")
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
    step "$name $version: built already"
    return 0
  fi
  if files=$(cache_find "$key"); then
    step "$name $version: from the cache"
    cp -a "$files/." "$prefix/"
    echo "$key" >"$stamp"
    return 0
  fi
  local src=$source
  if [ "${source#/}" = "$source" ]; then
    fetch_source "${source%%=*}" "${source#*=}"
    src=$fetched
  fi
  step "$name $version: building"
  local build=$out/deps-build/$name stage=$out/deps-stage/$name
  rm -rf "$build" "$stage"
  "${configure[@]}" -S "$src" -B "$build" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PROJECT_INCLUDE="$maps" "${opts[@]}" >>"$log" 2>&1 ||
    fail "configuring $name failed"
  local run=("${cmake_run[@]:-cmake}")
  "${run[@]}" --build "$build" -j"$jobs" >>"$log" 2>&1 || fail "building $name failed"
  # Installed apart first: that tree alone is what the cache keeps of it.
  "${run[@]}" --install "$build" --prefix "$stage" >>"$log" 2>&1 || fail "installing $name failed"
  # Of what it installs only the pkg-config files name the prefix; they name it relative to
  # themselves, so that the same files serve any clone.
  find "$stage" -path '*/pkgconfig/*.pc' -exec sed -i 's|^prefix=.*|prefix=${pcfiledir}/../..|' {} +
  cache_store "$key" "$stage" "$name $version
$text" 2>>"$log"
  cp -a "$stage/." "$prefix/"
  rm -rf "$build" "$stage"
  echo "$key" >"$stamp"
}
