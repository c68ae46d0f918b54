#!/usr/bin/env bash
# A printer that cannot take the listing ends the run with the fatal error report of its cause,
# written over the screen that was showing, and exit status 0. Why LPT1 failed, or why it was
# not ready, is one line on standard error once the terminal has been given back (also when a
# signal ends the run).
. "$(dirname "$0")/lib.sh"
: "${VORTANEX_TOOLS:?VORTANEX_TOOLS must name the directory of the test tools}"

listing="$(dirname "$0")/../data/listing_1296_20.bin"

# Each case in a fresh tmux server of its own: run_case NAME MESSAGE -e NAME=VALUE... [-- COMMAND]
run_case() {
  local name=$1 message=$2; shift 2
  ( VX_SOCKET="$VX_SOCKET-$name"; VX_DIR="$VX_DIR/$name"; mkdir -p "$VX_DIR"
    trap 'tmux -L "$VX_SOCKET" kill-server >/dev/null 2>&1' EXIT
    start_program "$@"
    answer_questions 1296 20 p
    expect_fatal_error "$message"
    assert_modes_restored "terminal modes after \"$message\"" ) || exit 1
}

# A device that is always full: paper out at the first byte.
run_case full "Out of paper" -e VORTANEX_LPT1=/dev/full

expect_line() { # expect_line FILE LINE: standard error held exactly LINE
  assert_equal "$2" "$(cat "$1")" "standard error"
}

# Not a character device: the channel cannot be opened.
regular_file="$VX_DIR/not_a_printer"
: >"$regular_file"
run_case regular "Device unavailable" -e "VORTANEX_LPT1=$regular_file" -- \
  sh -c 'exec "$0" 2>"$1"' "$VORTANEX_BIN" "$VX_DIR/regular.err"
[ -s "$regular_file" ] && fail "bytes were written into a regular file"
expect_line "$VX_DIR/regular.err" "vortanex: LPT1 is $regular_file: a plain file, not a printer device (file:PATH prints into a file); see VORTANEX_LPT1 in vortanex(1)"

run_case missing "Device unavailable" -e "VORTANEX_LPT1=$VX_DIR/no_such_printer" -- \
  sh -c 'exec "$0" 2>"$1"' "$VORTANEX_BIN" "$VX_DIR/missing.err"
expect_line "$VX_DIR/missing.err" "vortanex: LPT1 is $VX_DIR/no_such_printer: No such file or directory; see VORTANEX_LPT1 in vortanex(1)"

# No parallel port (the default LPT1): the warning screen stays up; Q, then Q at the question,
# and the line says why. The same when SIGTERM ends the run at the warning screen. No print
# service answers (a scheduler's socket that is not there), so the machine's own default queue,
# if it has one, is not asked.
if [ ! -e /dev/lp0 ]; then
  for ending in quit TERM; do
    ( VX_SOCKET="$VX_SOCKET-$ending"; VX_DIR="$VX_DIR/$ending"; mkdir -p "$VX_DIR"
      trap 'tmux -L "$VX_SOCKET" kill-server >/dev/null 2>&1' EXIT
      start_program -e "HOME=$VX_DIR" -e "CUPS_SERVER=$VX_DIR/no-scheduler" -- \
        sh -c 'exec "$0" 2>"$1"' "$VORTANEX_BIN" "$VX_DIR/stderr"
      answer_questions 1296 20 p
      wait_for_text "PRINTER IS NOT READY - PLEASE CHECK THE FOLLOWING"
      if [ $ending = quit ]; then
        send_text q
        quit_at_the_question "after the warning screen"
      else
        kill -TERM "$(program_pid)"
        assert_equal 143 "$(wait_for_exit 2)" "exit status after SIGTERM at the warning screen"
        assert_modes_restored "terminal modes after SIGTERM at the warning screen"
      fi
      expect_line "$VX_DIR/stderr" \
        "vortanex: LPT1 is /dev/lp0: No such file or directory; see VORTANEX_LPT1 in vortanex(1)" ) || exit 1
  done
fi

# The program's own terminal is no printer: the listing would be written over the screen. By
# /dev/tty (whose device number is not the terminal's own), and by the path `tty` prints.
run_case own_terminal "Device unavailable" -e VORTANEX_LPT1=/dev/tty
run_case own_terminal_path "Device unavailable" -- \
  bash -c 'VORTANEX_LPT1=$(tty) exec "$0"' "$VORTANEX_BIN"

# A pty printer whose other side goes away once the first listing has arrived: the second
# listing of the run ends it at its first byte, and the printer has exactly the first.
size=$(stat -c %s "$listing")
printed="$VX_DIR/hung_up.bin"
trap 'kill $printer_pid 2>/dev/null; vx_cleanup' EXIT
start_pty_printer "$printed" --hang-up-after "$size"
start_program -e "VORTANEX_LPT1=$printer"
answer_questions 1296 20 p
wait $printer_pid  # gone once it has the first listing
answer_questions 1296 20 p
expect_fatal_error "Device unavailable"
assert_modes_restored "terminal modes after a printer went away"
cmp "$listing" "$printed" || fail "the printer did not get exactly the first listing"

pass "Out of paper; Device unavailable: no device, the own terminal, a printer gone; the reasons on standard error"
