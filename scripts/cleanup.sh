# Sourced by every script that starts something it must end, or leaves a scratch folder: one
# list of clean-ups and the one EXIT trap that runs it, so that a script's clean-up and those of
# what it sources (scripts/display.sh, scripts/wine.sh) all run, however the script ends.
#   on_exit CMD...   adds CMD (one shell command, run with eval at the end) to the list
# The list runs last added first, as nested things end: Wine's server before the display it
# draws on. No script sets an EXIT trap of its own (tests/scripts/leftovers_test.sh checks).
#
# Sourcing again in the same shell keeps the list; a subshell that sources it starts a list of
# its own, since bash gives a subshell none of its parent's traps. A trap the main shell set
# before the first sourcing is kept as the list's first entry (in a subshell, trap -p shows the
# parent's traps, which are not the subshell's to run).
if [ "${cleanup_shell:-}" != "$BASHPID" ]; then
  cleanup_shell=$BASHPID
  cleanup_list=()
  cleanup_before=$(trap -p EXIT)
  # "trap -- 'CMD' EXIT": the quoted word in the middle is the command.
  if [ -n "$cleanup_before" ] && [ "$BASHPID" = "$$" ]; then
    cleanup_before=${cleanup_before#trap -- }
    eval "cleanup_list+=(${cleanup_before% EXIT})"
  fi
  unset cleanup_before
  on_exit() { cleanup_list+=("$*"); }
  cleanup_run() {
    local i
    for ((i = ${#cleanup_list[@]} - 1; i >= 0; i--)); do
      eval "${cleanup_list[$i]}" || true
    done
    cleanup_list=()
  }
  trap cleanup_run EXIT
fi
