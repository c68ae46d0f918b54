#!/usr/bin/env bash
# The Windows program's console under wine: a console smaller than the screen gets the message
# that says so; the editing keys arrive as their PC key pairs. Home and End (wine turns tmux's
# forms into key code 0) and Esc (wine does not pass a lone ESC from the terminal on) are left to
# the unit tests.
#
#   VORTANEX_BIN=vortanex.exe WINEPREFIX=DIR bash tests/e2e/windows/test_console.sh
. "$(dirname "$0")/../lib.sh"

start_program -s 70x20 -- wine "$VORTANEX_BIN"
wait_for_row 1 "Please enlarge the terminal to 80 x 25 or press Q to quit"
end_session

start_program -- wine "$VORTANEX_BIN"
wait_for_row 10 "    Required frequency of operation in MHz ?"
send_text 296; send_keys Left Left Left IC; send_text 1   # insert in front: 1296
wait_for_row 10 "    Required frequency of operation in MHz ? 1296"
send_keys Enter
wait_for_row 13 "    How many elements are required in total?"
send_text "2x"; send_keys BSpace; send_text 0; send_keys Enter
wait_for_row 16 "    Where do you want output to go         ?"
send_text "px"; send_keys C-Left DC Right; send_text "yz"  # from the word's start: x, yz
wait_for_row 16 "    Where do you want output to go         ? xyz"
send_keys C-u  # clears the answer, as Esc does
wait_for_row 16 "    Where do you want output to go         ?"
send_text s; send_keys Enter
wait_for_row 25 "    Press (2) for Page 2 of information, (R) to restart, or (Q) to quit"
expect_screen page1_1296_20.txt
send_text q
assert_equal 0 "$(wait_for_exit)" "exit status of q on page 1"

pass "the console under wine"
