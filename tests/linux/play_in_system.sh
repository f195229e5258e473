#!/bin/bash
# Runs inside a Debian system made by scripts/linux-test, as root: unpacks the Linux archive as a
# player would, into a folder whose name has a space and a letter outside ASCII, and tries it.
#   play_in_system.sh ARCHIVE OUT KEYS SNAPSHOTS
# Writes into OUT: ldd.txt (what every program and library of the archive finds), version.txt,
# help.txt and help-err.txt (the answers, without a display), and of a scripted game (buttons
# from KEYS, QE_SNAPSHOT's FRAME:NAME.png list SNAPSHOTS) the pictures twice, started from
# another folder by its path (direct/), by the archive's desktop entry as a desktop starts it
# (entry/) and by the entry install-desktop-entry makes (installed/, the entry itself as
# installed.desktop); status.txt: one line "WHAT STATUS" for each step.
set -u
archive=$1 out=$2 keys=$3 snapshots=$4
dir="/tmp/Stone Drift ä"
mkdir -p "$dir" "$out/direct"
tar -xzf "$archive" -C "$dir"
top=$(echo "$dir"/stone-drift-*/)
top=${top%/}
: >"$out/status.txt"

# Every ELF file of the archive, and what the system's loader makes of its needs.
: >"$out/ldd.txt"
for f in "$top/stone-drift" "$top"/lib/*; do
  { echo "== ${f#"$top/"}"; ldd "$f" 2>&1; } >>"$out/ldd.txt"
done

# The answers, with no display at all.
env -u DISPLAY "$top/stone-drift" --version >"$out/version.txt" 2>&1
echo "version $?" >>"$out/status.txt"
env -u DISPLAY -u XDG_RUNTIME_DIR "$top/stone-drift" --help >"$out/help.txt" 2>"$out/help-err.txt"
echo "help $?" >>"$out/status.txt"

# The screen of scripts/display.sh, where the native pictures are made: the window takes its
# size from the screen.
Xvfb :5 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -S /tmp/.X11-unix/X5 ] && break; sleep 0.1; done
export DISPLAY=:5 SDL_AUDIODRIVER=dummy QE_FIXED_STEP=0.0166667 QE_INPUT=$keys
frames=$(printf '%s' "$snapshots" | tr ',' '\n' | cut -d: -f1 | sort -n | tail -n1)
export QE_EXIT_AFTER=$frames
list() { printf '%s' "$snapshots" | sed "s|:|:$1/|g"; }

(cd / && QE_SNAPSHOT=$(list "$out/direct") "$top/stone-drift" >"$out/direct/out.txt" 2>&1)
echo "direct $?" >>"$out/status.txt"

# Starts a desktop entry as the rules for desktop entries have a launcher start one: the Exec
# value's escapes undone (\s \n \t \r \\), the command line split into words by its quoting (in
# double quotes, \ takes " ` $ \ literally), %k the entry's own path, %c its name, %% a %, the
# file and URL codes dropped, and started from the root folder, as a desktop does. A minimal
# system has no desktop's launcher (and GLib's leaves %k empty).
start_entry() {
  local entry=$1 line name text="" words=() word="" inword=0 quoted=0 i c n
  line=$(sed -n 's/^Exec=//p' "$entry" | head -n1)
  name=$(sed -n 's/^Name=//p' "$entry" | head -n1)
  for ((i = 0; i < ${#line}; i++)); do
    c=${line:i:1}
    if [ "$c" = '\' ]; then
      n=${line:i+1:1}
      i=$((i + 1))
      case "$n" in
        s) c=' ' ;; n) c=$'\n' ;; t) c=$'\t' ;; r) c=$'\r' ;; '\') c='\' ;; *) c="\\$n" ;;
      esac
    fi
    text+=$c
  done
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    if [ "$quoted" = 1 ]; then
      n=${text:i+1:1}
      if [ "$c" = '\' ] && [[ "$n" == [\"\`\$\\] ]]; then
        word+=$n
        i=$((i + 1))
      elif [ "$c" = '"' ]; then
        quoted=0
      else
        word+=$c
      fi
    elif [ "$c" = '"' ]; then
      quoted=1 inword=1
    elif [ "$c" = ' ' ]; then
      [ "$inword" = 1 ] && words+=("$word")
      word="" inword=0
    elif [ "$c" = % ]; then
      n=${text:i+1:1}
      i=$((i + 1))
      case "$n" in
        k) word+=$entry inword=1 ;; c) word+=$name inword=1 ;; %) word+=% inword=1 ;;
      esac
    else
      word+=$c inword=1
    fi
  done
  [ "$inword" = 1 ] && words+=("$word")
  (cd / && exec "${words[@]}")
}
launch() {
  local what=$1 entry=$2
  mkdir -p "$out/$what"
  QE_SNAPSHOT=$(list "$out/$what") start_entry "$entry" >"$out/$what/out.txt" 2>&1
  echo "$what $?" >>"$out/status.txt"
}
# The archive's entry, double-clicked in the folder; and the one its script installs into the
# player's menu.
launch entry "$top/stone-drift.desktop"
export XDG_DATA_HOME=/tmp/data
"$top/install-desktop-entry" >"$out/install.txt" 2>&1
echo "install $?" >>"$out/status.txt"
cp /tmp/data/applications/stone-drift-archive.desktop "$out/installed.desktop"
launch installed /tmp/data/applications/stone-drift-archive.desktop
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit 0
