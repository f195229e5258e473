# Sourced by scripts/package, scripts/windows and scripts/web, from the top of the source tree:
# what makes two builds of one commit the same bytes, whatever folder the checkout is in and
# whenever it builds.
#
# SOURCE_DATE_EPOCH, the one date of everything built and packed: the caller's own when set,
# else the last commit's, else (a tree outside git) noon of the release date in CMakeLists.txt.
# Compilers and linkers are given it through the environment; archives get it as every
# member's date (pack_zip, and CPack for the Debian package).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$PWD" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  else
    SOURCE_DATE_EPOCH=$(date -u -d "$(sed -n 's/^set(GAME_RELEASE_DATE \(.*\))$/\1/p' \
      CMakeLists.txt) 12:00" +%s)
  fi
fi
export SOURCE_DATE_EPOCH

# The compilers' flag that writes FOLDER's paths as "." in what they make (file names of
# assertions, debugging information): no build path lands in a program.
prefix_map() { printf -- '-ffile-prefix-map=%s=.' "$1"; }

# Packs folder NAME of the current folder into NAME.zip: members in the byte order of their
# names, each dated SOURCE_DATE_EPOCH (zip keeps local time: UTC here), read and write for
# their owner alone and read for everyone else (programs and folders: and run), and neither
# owners nor extra time fields (-X).
pack_zip() {
  local name=$1
  rm -f "$name.zip"
  chmod -R u=rwX,go=rX "$name"
  find "$name" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  find "$name" -print | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$name.zip"
}
