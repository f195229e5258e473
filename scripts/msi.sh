# Sourced by scripts/windows (and by the installer's test, for an older version to upgrade
# from): makes the Windows installer of a players' folder with wixl.
#   make_msi MSI VERSION FOLDER ICON    run from the folder that holds FOLDER; MSI, FOLDER and
#                                       ICON relative to it
# The same inputs make the same bytes: the product code is made from the version (each version
# its own, the upgrade code in dist/windows-installer.wxs the same for all), the package code
# from everything packed, and wixl runs with its clock stopped at SOURCE_DATE_EPOCH, which it
# writes as the package's dates (it has no setting of its own for them).

msi_wxs=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/dist/windows-installer.wxs

# A GUID made from a text (the form of a name-based one: version 5, RFC 4122 variant).
guid_of() {
  local h
  h=$(printf '%s' "$1" | sha256sum | cut -c1-32)
  h=${h:0:12}5${h:13:3}$(printf '%x' $((0x${h:16:1} & 3 | 8)))${h:17:15}
  h=${h^^}
  printf '%s-%s-%s-%s-%s\n' "${h:0:8}" "${h:8:4}" "${h:12:4}" "${h:16:4}" "${h:20:12}"
}

# An id for the installer's tables, of a path within the folder.
msi_id() { printf '%s%s\n' "$1" "$(printf '%s' "$2" | sha256sum | cut -c1-32)"; }

# The folder's files below INSTALLDIR, each its own component, in the byte order of their names,
# but for the program (its component, in the .wxs, carries the shortcut).
msi_listing() {
  local top=$1 refs=()
  msi_folder() {
    local rel=$1 path name
    while IFS= read -r -d '' path; do
      name=${path##*/}
      path=${path#./}
      [ "$path" = stone-drift.exe ] && continue
      printf '<Component Id="%s" Guid="*" Win64="yes"><File Id="%s" KeyPath="yes" Source="$(var.Pack)/%s"/></Component>\n' \
        "$(msi_id c "$path")" "$(msi_id f "$path")" "$path"
      refs+=("$(msi_id c "$path")")
    done < <(cd "$top" && find "$rel" -mindepth 1 -maxdepth 1 -type f -print0 | LC_ALL=C sort -z)
    while IFS= read -r -d '' path; do
      name=${path##*/}
      printf '<Directory Id="%s" Name="%s">\n' "$(msi_id d "${path#./}")" "$name"
      msi_folder "$path"
      printf '</Directory>\n'
    done < <(cd "$top" && find "$rel" -mindepth 1 -maxdepth 1 -type d -print0 | LC_ALL=C sort -z)
  }
  printf '<?xml version="1.0" encoding="utf-8"?>\n'
  printf '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi"><Fragment>\n'
  printf '<DirectoryRef Id="INSTALLDIR">\n'
  msi_folder .
  printf '</DirectoryRef>\n<ComponentGroup Id="Files">\n'
  printf '<ComponentRef Id="%s"/>\n' "${refs[@]}"
  printf '</ComponentGroup></Fragment></Wix>\n'
}

make_msi() {
  local msi=$1 version=$2 folder=$3 icon=$4 wxs=$msi_wxs listing stopped product package
  listing=${msi%.msi}-files.wxs
  msi_listing "$folder" >"$listing"
  product=$(guid_of "Stone Drift $version for x64")
  package=$(guid_of "$(cat "$wxs" "$listing"; echo "$version"
    (cd "$folder" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum))")
  stopped=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')
  rm -f "$msi"
  # wixl says "unimplemented" of the schema's parts it passes over; nothing here needs them.
  TZ=UTC faketime "$stopped" wixl -a x64 -D Win64=yes -D "Version=$version" \
    -D "ProductCode=$product" -D "Pack=$folder" -D "Icon=$icon" -o "$msi" "$wxs" "$listing" \
    2> >(grep -v 'unimplemented$' >&2) || return 1
  TZ=UTC faketime "$stopped" msibuild "$msi" -s "Stone Drift" "Stone Drift developers" \
    "x64;1033" "{$package}"
}
