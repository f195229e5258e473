# Sourced by the scripts that need a display: without one, starts a virtual X server for the
# length of the calling script and points DISPLAY at it.
#
# The server picks a free display number itself and writes it to us once it accepts
# connections (-displayfd). Picking the number here instead races every other program that
# starts a server at the same moment: both would pick the same number, one server would fail to
# start, and the loser would run on the winner's display until the winner ended.
# -noreset: by default the server resets itself whenever its last client leaves, and a reset
# drops every connection still being set up, so a program starting just as another one ends
# finds no display. On two cores that is one start in fifteen.
# The server is ended through the caller's list of clean-ups (scripts/cleanup.sh), beside the
# caller's own.
source "$(dirname "${BASH_SOURCE[0]}")/cleanup.sh"
if [ -z "${DISPLAY:-}" ]; then
  display_file=$(mktemp)
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" \
    >/dev/null 2>&1 &
  xvfb_pid=$!
  on_exit 'kill "$xvfb_pid" 2>/dev/null'
  for _ in $(seq 200); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  display=$(tr -dc '0-9' <"$display_file")
  rm -f "$display_file"
  if [ -z "$display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "$0: the virtual display did not start (is Xvfb installed?)" >&2
    exit 1
  fi
  export DISPLAY=":$display"
fi
