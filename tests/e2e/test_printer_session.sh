#!/usr/bin/env bash
# One run at a pty printer: a pass that gives up at the warning screen, a pass that waits for
# the printer to come ready and prints, and a pass that prints at once. The printer receives
# exactly the set-up line and the listing each time, and nothing for the pass that gave up.
. "$(dirname "$0")/lib.sh"
: "${VORTANEX_TOOLS:?VORTANEX_TOOLS must name the directory of the test tools}"

listing="$(dirname "$0")/../data/listing_1296_20.bin"
printed="$VX_DIR/printed.bin"
status="$VX_DIR/status_register"

trap 'kill $printer_pid 2>/dev/null; vx_cleanup' EXIT
start_pty_printer "$printed"

# The status register, replaced whole so that the program never reads a half-written file.
set_status() {
  printf "\\$(printf %03o "$1")" >"$status.new"
  mv "$status.new" "$status"
}

printed_size() { stat -c %s "$printed"; }

# Waits until the printer has received SIZE bytes, then makes sure no more follow.
wait_for_printed_size() {
  local size=$1 start=$SECONDS
  while [ "$(printed_size)" -lt "$size" ]; do
    [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] ||
      fail "the printer received $(printed_size) bytes, expected $size"
    sleep 0.05
  done
  sleep 0.3
  assert_equal "$size" "$(printed_size)" "bytes received by the printer"
}

expect_warning_screen() {
  wait_for_row 8 "║              PRINTER IS NOT READY - PLEASE CHECK THE FOLLOWING               ║"
  wait_for_row 11 "║                          * Printer is turned on                              ║"
  wait_for_row 13 "║                          * Printer is online                                 ║"
  wait_for_row 15 "║                          * Printer has enough paper                          ║"
  wait_for_row 18 "║                PLEASE CORRECT THE PROBLEM or PRESS (Q) to QUIT               ║"
}

size=$(stat -c %s "$listing")
set_status 255  # paper out
stty -a -F "$printer" >"$VX_DIR/printer_modes_before"
start_program -e "VORTANEX_LPT1=$printer" -e "VORTANEX_LPT1_STATUS=$status"

# Pass 1: not ready, and the user gives up.
answer_questions 1296 20 p
expect_warning_screen
send_text x  # any other key is dropped
sleep 0.5
expect_warning_screen
send_text q
wait_for_row 10 "    Required frequency of operation in MHz ?"
assert_equal 0 "$(printed_size)" "bytes sent after giving up"

# Pass 2: not ready for a while (no processor time spent waiting), then ready.
answer_questions 1296 20 p
expect_warning_screen
set_status 95  # busy
assert_idle 3 "the warning screen waits"
expect_warning_screen
assert_equal 0 "$(printed_size)" "bytes sent while not ready"
set_status 223
wait_for_printed_size "$size"
cmp "$listing" "$printed" || fail "the set-up line and listing differ from $listing"
# Straight back to a fresh title screen, with empty questions: no key awaited.
wait_for_row 10 "    Required frequency of operation in MHz ?"
wait_for_text "Design program for Loop Yagi's operating between 130 MHz and 2.5 GHz"

# Pass 3: ready at once; the second listing follows the first directly.
answer_questions 1296 20 p
wait_for_printed_size $((2 * size))
cmp <(cat "$listing" "$listing") "$printed" ||
  fail "the second set-up line and listing do not follow the first listing directly"
wait_for_row 10 "    Required frequency of operation in MHz ?"

send_text q; send_keys Enter
assert_equal 0 "$(wait_for_exit)" "exit status"
# Raw while the program had it, the printer's own modes again now.
stty -a -F "$printer" | diff "$VX_DIR/printer_modes_before" - || fail "the printer's modes were not given back"
pass "gave up, waited and printed, printed again, the printer's modes given back"
