#!/usr/bin/env bash
# A printer that cannot take the listing ends the run with the fatal error report of its cause,
# written over the screen that was showing, and exit status 0.
. "$(dirname "$0")/lib.sh"

# print_to PATH: answers the three questions for the printer, with LPT1 redirected to PATH.
print_to() {
  start_program -e "VORTANEX_LPT1=$1"
  answer_questions 1296 20 p
}

# expect_fatal_error MESSAGE: the report, the key wait, and the end of the run.
expect_fatal_error() {
  wait_for_text "$1 in module"
  wait_for_text "Hit any key to return to system"
  program_running || fail "the program ended before the key wait"
  assert_equal 0 "$(press_until_exit x)" "exit status after \"$1\""
}

# Each case in a fresh tmux server of its own.
run_case() {
  ( VX_SOCKET="$VX_SOCKET-$1"; VX_DIR="$VX_DIR/$1"; mkdir -p "$VX_DIR"
    trap 'tmux -L "$VX_SOCKET" kill-server >/dev/null 2>&1' EXIT
    print_to "$2"
    expect_fatal_error "$3" ) || exit 1
}

# A device that is always full: paper out at the first byte.
run_case full /dev/full "Out of paper"

# Not a character device: the channel cannot be opened.
regular_file="$VX_DIR/not_a_printer"
: >"$regular_file"
run_case regular "$regular_file" "Device unavailable"
[ -s "$regular_file" ] && fail "bytes were written into a regular file"

run_case missing "$VX_DIR/no_such_printer" "Device unavailable"

pass "Out of paper and Device unavailable"
