# A terminal that does not know its window size (0 x 0, as on a serial console) is asked where
# its cursor goes at the far corner, and the program runs at once in the size it reports.
. "$(dirname "$0")/lib.sh"

start_program -s 100x30 -- sh -c 'stty rows 0 cols 0 && exec "$0"' "$VORTANEX_BIN"
wait_for_row 1 "╔$(printf '═%.0s' $(seq 78))╗"
wait_for_row 10 "    Required frequency of operation in MHz ?"
assert_equal "10 46" "$(cursor_position)" "cursor at the question"
quit_at_the_question
cursor_visible || fail "the cursor is hidden after the program"
pass "the size asked of the terminal"
