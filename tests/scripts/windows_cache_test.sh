#!/usr/bin/env bash
# The Windows build's cache (scripts/sdl-deps.sh), in a cache folder of its own:
# - a library's key changes with its version, each option, the cross tools and what it was
#   built on, and only with them;
# - only a whole entry is used: one cut off before its checksums, or with a file changed since,
#   is not found, and is made again in its place;
# - two runs keeping the same entry at once leave one whole entry and nothing half-made;
# - with STONE_DRIFT_NO_CACHE=1 nothing is looked up or kept.
set -u
cd "$(dirname "$0")/../.."
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CACHE_HOME=$dir/xdg
unset STONE_DRIFT_NO_CACHE
source scripts/sdl-deps.sh
failed=0
check() {
  if ! eval "$2"; then
    echo "FAILED: $1" >&2
    failed=$((failed + 1))
  fi
}

# name, version, built on, tools; the options follow in key_of's call.
key_of() {
  local name=$1 version=$2 built_on=$3
  cache_tools=$4
  shift 4
  cache_key "$name" "$version" "$(cache_build_text "$built_on" "$@")"
}
base=$(key_of SDL2 2.26.5 "" "gcc 12" -DA=ON -DB=OFF)
check "the same inputs give the same key" '[ "$(key_of SDL2 2.26.5 "" "gcc 12" -DA=ON -DB=OFF)" = "$base" ]'
while read -r what args; do
  eval "other=\$(key_of $args)"
  check "the key changes with $what" '[ "$other" != "$base" ]'
done <<'EOF'
the-version      SDL2 2.26.6 "" "gcc 12" -DA=ON -DB=OFF
an-option        SDL2 2.26.5 "" "gcc 12" -DA=OFF -DB=OFF
an-added-option  SDL2 2.26.5 "" "gcc 12" -DA=ON -DB=OFF -DC=ON
the-tools        SDL2 2.26.5 "" "gcc 13" -DA=ON -DB=OFF
the-built-on     SDL2 2.26.5 "SDL2-x-1" "gcc 12" -DA=ON -DB=OFF
the-name         SDL2_mixer 2.26.5 "" "gcc 12" -DA=ON -DB=OFF
EOF

# What a build installs.
tree=$dir/tree
mkdir -p "$tree/bin" "$tree/lib/cmake"
echo dll >"$tree/bin/SDL2.dll"
echo config >"$tree/lib/cmake/sdl2-config.cmake"
key=SDL2-2.26.5-0123456789abcdef
entry=$cache_root/$key

cache_store "$key" "$tree" "text"
check "a whole entry is found with the files kept" \
  'found=$(cache_find "$key") && diff -r "$tree" "$found" >/dev/null'

rm "$entry/sha256sums"  # cut off before the checksums were written
check "an entry without its checksums is not used" '! cache_find "$key" >/dev/null'
check "and is thrown away" '[ ! -e "$entry" ]'
cache_store "$key" "$tree" "text"
check "and is made again" 'cache_find "$key" >/dev/null'

echo "dl" >"$entry/files/bin/SDL2.dll"  # a file cut short
check "an entry whose file changed is not used" '! cache_find "$key" >/dev/null'
rm -rf "$entry"
mkdir -p "$entry/files"  # a half entry of some other making, left in place
cache_store "$key" "$tree" "text"
check "a half entry in the way is replaced" \
  'found=$(cache_find "$key") && diff -r "$tree" "$found" >/dev/null'

rm -rf "$entry"
cache_store "$key" "$tree" "text" &
cache_store "$key" "$tree" "text" &
wait
check "two runs at once leave one whole entry" 'cache_find "$key" >/dev/null'
check "and no temporary folder" '[ -z "$(ls -A "$cache_root" | grep -v -x "$key")" ]'

(
  export STONE_DRIFT_NO_CACHE=1
  cache_store other "$tree" "text"
  [ ! -e "$cache_root/other" ] && ! cache_find "$key" >/dev/null
)
off=$?
check "with the cache off nothing is kept or found" '[ "$off" -eq 0 ]'

if [ "$failed" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
[ "$failed" -eq 0 ]
