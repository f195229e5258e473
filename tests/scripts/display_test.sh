#!/usr/bin/env bash
# scripts/display.sh under the conditions that once broke the suite:
# - three scripts starting their virtual displays at the same moment each get a server of
#   their own, alive for as long as the script runs;
# - programs connecting while others leave always find the display (a server that resets when
#   its last client leaves drops the connections being set up at that moment).
set -u
cd "$(dirname "$0")/../.."
status=0

owner() {
  unset DISPLAY
  source scripts/display.sh
  echo "$DISPLAY $xvfb_pid" >"$1"
  sleep 2
  xdpyinfo >/dev/null 2>&1 || echo "display $DISPLAY went away under its script" >&2
}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for n in 1 2 3; do (owner "$dir/$n") 2>>"$dir/errors" & done
wait
if [ -s "$dir/errors" ]; then cat "$dir/errors" >&2; status=1; fi
if [ "$(cut -d' ' -f1 "$dir"/[123] | sort -u | wc -l)" -ne 3 ]; then
  echo "three scripts shared a display: $(cat "$dir"/[123] | tr '\n' ' ')" >&2
  status=1
fi

(
  unset DISPLAY
  source scripts/display.sh
  clients() { local n=0; for _ in $(seq 150); do xdpyinfo >/dev/null 2>&1 || n=$((n + 1)); done; echo "$n"; }
  clients >"$dir/a" & clients >"$dir/b" & wait %2 %3
  lost=$(($(cat "$dir/a") + $(cat "$dir/b")))
  if [ "$lost" -ne 0 ]; then echo "$lost of 300 connections found no display" >&2; exit 1; fi
) || status=1

[ "$status" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$status"
