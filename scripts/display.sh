# Sourced by the scripts that need a display: without one, starts a virtual X server for the
# length of the calling script and points DISPLAY at it.
if [ -z "${DISPLAY:-}" ]; then
  display=99
  while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  if [ ! -e "/tmp/.X11-unix/X$display" ]; then
    echo "$0: the virtual display :$display did not start (is Xvfb installed?)" >&2
    exit 1
  fi
  export DISPLAY=":$display"
fi
