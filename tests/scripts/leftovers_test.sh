#!/usr/bin/env bash
# scripts/web-test ends what it started, however it ends: after a run that passes, one that
# fails, and one cut off by Ctrl-C or a termination of its process group (a CI timeout), no
# process of its session is left: neither its virtual display nor the browser-like helper its
# Python starts. Each run has a session of its own, so that other programs on the machine
# do not count.
# The script runs in a tree of its own with the real scripts/web-test and scripts/display.sh, a
# page and a desktop build that are placeholders, and Python tests that stand in for the
# browser tests (only test_pass.py is found by the whole run; the others are named): each starts a helper in a process group of its own, as the driver starts its
# browser, and ends it when its block ends.
set -u
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
tree=$dir/tree
mkdir -p "$tree/scripts" "$tree/tests/web" "$tree/build-web/stone-drift-web" "$tree/build-gles3"
cp "$source_dir/scripts/web-test" "$source_dir/scripts/display.sh" "$tree/scripts/"
printf '#!/bin/sh\n' >"$tree/scripts/deps"  # installs nothing here
printf '#!/bin/sh\n' >"$tree/build-gles3/game"
chmod +x "$tree/scripts/deps" "$tree/build-gles3/game"
: >"$tree/build-web/stone-drift-web/index.html"
cat >"$tree/tests/web/helper.py" <<'PY'
import os, subprocess, time
class Helper:
    def __enter__(self):
        self.proc = subprocess.Popen(["sleep", "600"], start_new_session=True)
        return self
    def __exit__(self, *exc):
        self.proc.kill()
        self.proc.wait()
def ready():
    # The display is up and the helper runs: the run may be cut off now.
    open(os.environ["LEFTOVERS_READY"], "w").close()
PY
cat >"$tree/tests/web/test_pass.py" <<'PY'
import os, unittest, helper
class Pass(unittest.TestCase):
    def test_has_a_display(self):
        with helper.Helper():
            self.assertTrue(os.environ.get("DISPLAY"))
PY
cat >"$tree/tests/web/failing.py" <<'PY'
import unittest, helper
class Fail(unittest.TestCase):
    def test_fails(self):
        with helper.Helper():
            self.fail("on purpose")
PY
cat >"$tree/tests/web/waiting.py" <<'PY'
import time, unittest, helper
class Wait(unittest.TestCase):
    def test_waits(self):
        with helper.Helper():
            helper.ready()
            time.sleep(600)
PY

failed=0
# Runs scripts/web-test ARGS in a session of its own without a display; with a signal, sends it
# to the run's process group once its test is under way. Then waits (up to 30 s) for the
# session to empty, and names what is left.
check() {
  local what=$1 signal=$2 want_status=$3
  shift 3
  local ready=$dir/ready
  rm -f "$ready"
  (unset DISPLAY; export LEFTOVERS_READY=$ready; exec setsid "$tree/scripts/web-test" "$@") \
    >"$dir/out" 2>&1 &
  local pid=$!
  if [ -n "$signal" ]; then
    for _ in $(seq 300); do [ -e "$ready" ] && break; sleep 0.1; done
    kill -"$signal" -- -"$pid" 2>/dev/null
  fi
  wait "$pid"
  local status=$?
  local left=""
  for _ in $(seq 300); do
    left=$(ps -e -o sid=,pid=,args= | awk -v s="$pid" '$1 == s')
    [ -z "$left" ] && break
    sleep 0.1
  done
  if [ -n "$left" ]; then
    echo "FAILED: $what left processes running:" >&2
    echo "$left" >&2
    failed=$((failed + 1))
    # Ends what this test started, its session only.
    ps -e -o sid=,pid= | awk -v s="$pid" '$1 == s { print $2 }' | xargs -r kill -9 2>/dev/null
  fi
  if [ "$want_status" = nonzero ] && [ "$status" -eq 0 ] || [ "$want_status" = 0 ] && [ "$status" -ne 0 ]; then
    echo "FAILED: $what ended with status $status:" >&2
    cat "$dir/out" >&2
    failed=$((failed + 1))
  fi
}
check "a run that passes" "" 0
check "a run that fails" "" nonzero failing
check "a run cut off by Ctrl-C" INT nonzero waiting
check "a run whose process group is terminated" TERM nonzero waiting

if [ "$failed" -eq 0 ]; then echo "1 passed, 0 failed"; else echo "0 passed, 1 failed"; fi
[ "$failed" -eq 0 ]
