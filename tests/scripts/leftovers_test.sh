#!/usr/bin/env bash
# What a script starts ends with it, however it ends:
#   leftovers_test.sh SCRIPT   scripts/SCRIPT, a script that starts a virtual display, a browser
#                              or Wine's server, run to a pass, to a failure, cut off by Ctrl-C
#                              and by a termination of its process group (a CI timeout): after
#                              each, no process it started is left
#   leftovers_test.sh --traps  no script sets an EXIT trap of its own: one would replace the list
#                              of clean-ups (scripts/cleanup.sh) that the display's and Wine's
#                              clean-ups are on
#
# The script runs in a tree of its own: the real script, the real files it sources, and
# stand-ins for everything slow it calls (the builds, the other scripts, cmake, ctest, Wine,
# the programs it times). The stand-ins on the display pass, fail or wait as the case asks;
# the Python ones start a helper in a session of its own, as the browser is started, and end
# it as the browser is ended. A process is the run's when it is in the run's session or carries
# the run's mark in its environment, so that one that left the session (the browser, Wine's
# server) is still found.
set -u
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

if [ "${1:-}" = --traps ]; then
  found=$(cd "$source_dir" && grep -nE '^[^#]*\btrap\b' scripts/* | grep -v '^scripts/cleanup\.sh:')
  if [ -n "$found" ]; then
    echo "FAILED: scripts that set a trap of their own (use on_exit from scripts/cleanup.sh):" >&2
    echo "$found" >&2
    echo "0 passed, 1 failed"
    exit 1
  fi
  echo "1 passed, 0 failed"
  exit 0
fi

script=${1:?usage: leftovers_test.sh SCRIPT | --traps}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
tree=$dir/tree
bin=$dir/bin
mkdir -p "$tree/scripts" "$bin"

# A stand-in that always passes, and one that does as the case asks.
passes() {
  for f in "$@"; do
    mkdir -p "$(dirname "$f")"
    printf '#!/bin/sh\nexit 0\n' >"$f"
    chmod +x "$f"
  done
}
as_asked() {
  for f in "$@"; do
    mkdir -p "$(dirname "$f")"
    cat >"$f" <<'SH'
#!/bin/sh
case "$LEFTOVERS_MODE" in
  pass) echo "100% tests passed"; exit 0 ;;
  fail) exit 1 ;;
  wait) : >"$LEFTOVERS_READY"; exec sleep 600 ;;
esac
SH
    chmod +x "$f"
  done
}

# Every script a pass, then the real one and the files scripts source.
for f in "$source_dir"/scripts/*; do passes "$tree/scripts/$(basename "$f")"; done
cp "$source_dir/scripts/$script" "$source_dir"/scripts/*.sh "$tree/scripts/"
passes "$bin/cmake" "$bin/emcmake" "$bin/clang++" "$bin/wine" "$bin/wineboot"
as_asked "$bin/ctest"
# Wine's server leaves its caller's session, as the real one does.
cat >"$bin/wineserver" <<'SH'
#!/bin/sh
pidfile=$WINEPREFIX/stand-in-server.pid
case "$1" in
  -p) setsid sleep 600 </dev/null >/dev/null 2>&1 & echo $! >"$pidfile" ;;
  -k) [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null; rm -f "$pidfile" ;;
esac
exit 0
SH
chmod +x "$bin/wineserver"

# The browser's stand-in: started and ended as tests/web/browser.py starts and ends Chromium,
# with the same handling of a termination.
mkdir -p "$tree/tests/web" "$tree/bench"
cp "$source_dir/tests/web/browser.py" "$tree/tests/web/"
cat >"$tree/tests/web/helper.py" <<'PY'
import os, subprocess, sys, time
import browser
class Helper:
    def __enter__(self):
        browser.end_on_termination()
        self.proc = subprocess.Popen(["sleep", "600"], start_new_session=True)
        return self
    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait()
def run():
    with Helper():
        mode = os.environ["LEFTOVERS_MODE"]
        if mode == "wait":
            open(os.environ["LEFTOVERS_READY"], "w").close()
            time.sleep(600)
        return mode == "pass"
PY
cat >"$tree/tests/web/test_pass.py" <<'PY'
import unittest, helper
class Page(unittest.TestCase):
    def test_runs(self):
        self.assertTrue(helper.run())
PY
for f in web_frame_time.py web_title_cpu.py; do
  cat >"$tree/bench/$f" <<'PY'
import os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import helper
sys.exit(0 if helper.run() else 1)
PY
done

# What each script finds of the builds it would have made, and its programs on the display.
case "$script" in
  bench)
    as_asked "$tree/build-bench-gles3/bench/floor_gles3_check"
    passes "$tree/build-bench-gl1/bench/game_bench" "$tree/build-bench-gles3/bench/game_bench" ;;
  bench-web)
    mkdir -p "$tree/dist/web" "$tree/build-web/bench/bench"
    touch "$tree/dist/web/index.html" "$tree"/build-web/bench/bench/stone-drift.{js,wasm,data}
    passes "$tree/build-bench-gles3/bench/frame_time" ;;
  fuzz) as_asked "$tree/tests/sanitizer/rerun_after_tracer_fault" ;;
  package-test)
    passes "$tree/build/game"
    mkdir -p "$tree/build-package"
    echo 'deb=x.deb version=1 app_id=x' >"$tree/build-package/package-facts.sh" ;;
  windows-test)
    passes "$tree/build/game" "$tree/tests/windows/wine/game" "$tree/build-windows/game/stone-drift.exe"
    mkdir -p "$tree/build-windows/prefix/bin" "$tree/assets"
    touch "$tree/build-windows/prefix/bin/SDL2.dll" ;;
  web-test)
    mkdir -p "$tree/build-web/stone-drift-web"
    touch "$tree/build-web/stone-drift-web/index.html"
    passes "$tree/build-gles3/game" ;;
  linux-test)
    passes "$tree/build/game"
    mkdir -p "$tree/build-linux"
    # The Debian systems it would make (mmdebstrap) and the SDL sources: none here.
    printf 'system_ready() { system_root=%s; }\n' "$dir/no-system" >"$tree/scripts/debian-system.sh"
    : >"$tree/scripts/sdl-deps.sh" ;;
  test) ;;
  *) echo "leftovers_test.sh: no case for scripts/$script" >&2; exit 2 ;;
esac

failed=0
runs=0
# Runs the script in a session of its own, without a display, in MODE; with a signal, sends it
# once a stand-in waits, to the run's process group, or with "alone" to the script alone. Then waits (up to 20 s) for every process
# of the run to end, and names and ends what is left.
check() {
  local what=$1 mode=$2 signal=$3 want=$4 whom=${5:-group}
  runs=$((runs + 1))
  local ready=$dir/ready mark="$$-$runs-run"
  rm -f "$ready"
  (
    unset DISPLAY
    export PATH="$bin:$PATH" LEFTOVERS_MODE=$mode LEFTOVERS_READY=$ready LEFTOVERS_MARK=$mark
    exec setsid "$tree/scripts/$script"
  ) >"$dir/out" 2>&1 &
  local pid=$!
  local target=-$pid
  [ "$whom" = alone ] && target=$pid
  if [ -n "$signal" ]; then
    local i
    for i in $(seq 600); do [ -e "$ready" ] && break; sleep 0.1; done
    [ -e "$ready" ] || echo "FAILED: $what: no stand-in was ever waiting" >&2
    kill -"$signal" -- "$target" 2>/dev/null
  fi
  wait "$pid"
  local status=$?
  local left=""
  for _ in $(seq 200); do
    left=$({
      grep -lsaF -- "LEFTOVERS_MARK=$mark" /proc/[0-9]*/environ | cut -d/ -f3
      ps -e -o sid=,pid= | awk -v s="$pid" '$1 == s { print $2 }'
    } | sort -u)
    [ -z "$left" ] && break
    sleep 0.1
  done
  if [ -n "$left" ]; then
    echo "FAILED: $what left processes running:" >&2
    ps -o pid=,sid=,args= -p "$(echo $left | tr ' ' ',')" >&2
    failed=$((failed + 1))
    kill -9 $left 2>/dev/null
  fi
  if { [ "$want" = 0 ] && [ "$status" -ne 0 ]; } || { [ "$want" = nonzero ] && [ "$status" -eq 0 ]; }; then
    echo "FAILED: $what ended with status $status:" >&2
    cat "$dir/out" >&2
    failed=$((failed + 1))
  fi
}
check "scripts/$script, a run that passes" pass "" 0
check "scripts/$script, a run that fails" fail "" nonzero
check "scripts/$script, a run cut off by Ctrl-C" wait INT nonzero
check "scripts/$script, a run whose process group is terminated" wait TERM nonzero
# A script that waits for jobs of its own is ended at once by a termination of the script
# alone (another script waits for its foreground program first), and ends its jobs.
[ "$script" != fuzz ] ||
  check "scripts/$script, a run whose script alone is terminated" wait TERM nonzero alone

if [ "$failed" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
[ "$failed" -eq 0 ]
