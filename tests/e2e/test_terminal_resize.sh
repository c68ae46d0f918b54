# A terminal smaller than 80 x 25 gets a message with both sizes (what to do alone where the
# terminal is too narrow for both); the program waits, and draws the whole screen as soon as the
# terminal is large enough. Keys typed meanwhile wait for it too.
. "$(dirname "$0")/lib.sh"

start_program -s 60x20
wait_for_row 1 "Please enlarge the terminal to 80 x 25 or press Q to quit"
[ "$(capture_screen | grep -c .)" -eq 1 ] || fail "the message is not a single line"
send_text "1296"

resize_terminal 80 25
wait_for_row 1 "╔$(printf '═%.0s' $(seq 78))╗"
wait_for_text "Required frequency of operation in MHz ? 1296"

resize_terminal 79 30
wait_for_row 1 "Please enlarge the terminal to 80 x 25 (it is 79 x 30) or press Q to quit"
resize_terminal 100 30
wait_for_text "Required frequency of operation in MHz ? 1296"
wait_for_text "Range 130 MHz - 2500 MHz or (Q) to Quit"
assert_equal "10 50" "$(cursor_position)" "cursor after the redraw"

send_keys Enter
wait_for_text "How many elements are required in total?"
send_text "q"
send_keys C-c
wait_for_text "*Break*"
wait_for_row 14 "Hit any key to return to system"
assert_equal 0 "$(press_until_exit x)" "exit status after the break"
assert_modes_restored
pass "size message, then the whole screen after the resize"
