# Sourced by the scripts that run Windows programs under Wine (scripts/windows-test, and by
# hand): a Wine prefix of the project's own in build-windows/wine, made once (about 14 s and
# 700 MB the first time), and a wineserver for the length of the calling script, ended with it.
#
# Wine's helper processes inherit the standard streams of whatever starts them and can keep a
# reader of a pipe waiting for ever, so the server and wineboot start here with all three
# pointed away, before any program whose output is read.
export WINEPREFIX=${WINEPREFIX:-$PWD/build-windows/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No prompts to install Wine's .NET and browser engine: the game needs neither.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
# The servers end with the calling script, before the display it may have started
# (scripts/cleanup.sh runs the last added first): asked before anything may start one.
source "$(dirname "${BASH_SOURCE[0]}")/cleanup.sh"
on_exit 'wineserver -k </dev/null >/dev/null 2>&1
  [ -z "${WINE_NODISPLAY_PREFIX:-}" ] ||
    WINEPREFIX=$WINE_NODISPLAY_PREFIX wineserver -k </dev/null >/dev/null 2>&1'
if [ ! -f "$WINEPREFIX/.stone-drift-ready" ]; then
  wineboot -i </dev/null >/dev/null 2>&1
  # Without a window manager Wine waits 2 s for one whenever a window closes, unless its
  # windows are its own to manage.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  wineserver -k </dev/null >/dev/null 2>&1 || true  # writes the registry out
  wineserver -w </dev/null >/dev/null 2>&1 || true
  touch "$WINEPREFIX/.stone-drift-ready"
fi
# A program started without a display gets a Wine of its own: in a shared one it would start
# Wine's desktop process without a display when none runs, and a program starting beside it
# would find no desktop (status 1 before its first line) or no screens. Its prefix is a copy of
# this one in hard links, made in a moment: Wine replaces the files it changes, never writes
# into them.
export WINE_NODISPLAY_PREFIX=$WINEPREFIX-nodisplay
if [ ! -f "$WINE_NODISPLAY_PREFIX/.stone-drift-ready" ] ||
  [ "$WINEPREFIX/.stone-drift-ready" -nt "$WINE_NODISPLAY_PREFIX/.stone-drift-ready" ]; then
  rm -rf "$WINE_NODISPLAY_PREFIX"
  cp -al "$WINEPREFIX" "$WINE_NODISPLAY_PREFIX"
fi
wineserver -p </dev/null >/dev/null 2>&1
wineboot </dev/null >/dev/null 2>&1
