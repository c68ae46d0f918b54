#!/usr/bin/env bash
# At 80 x 24 (the default window of most terminals) the size message says what to do, and Q, q
# and Ctrl-C end the run at once with exit status 0, the modes restored and the message left
# with the shell's row below it. Other keys stay held for the dialogue. tmux takes no
# window-size control, so the program's request to grow changes nothing there.
. "$(dirname "$0")/lib.sh"

message="Please enlarge the terminal to 80 x 25 (it is 80 x 24) or press Q to quit"
for key in Q q C-c; do
  start_program -s 80x24
  wait_for_row 1 "$message"
  send_text "12"  # held: not a key that ends the run
  [ "$key" = C-c ] && send_keys C-c || send_text "$key"
  assert_equal 0 "$(wait_for_exit)" "$key: exit status"
  assert_modes_restored "$key: terminal modes"
  assert_equal "$message" "$(screen_row 1)" "$key: the message stays"
  assert_equal "2 1" "$(cursor_position)" "$key: the cursor below the message"
  cursor_visible || fail "$key: cursor left hidden"
  end_session
done

# The keys typed while the message showed reach the question once the window is large enough;
# Esc is held too, and does not end the run.
start_program -s 80x24
wait_for_row 1 "$message"
send_keys Escape
sleep 0.3  # a lone Esc, not the start of Alt-1
send_text "12"
sleep 0.2
program_running || fail "a key other than Q or Ctrl-C ended the run"
resize_terminal 80 25
wait_for_row 10 "    Required frequency of operation in MHz ? 12"
send_keys BSpace BSpace
wait_for_row 10 "    Required frequency of operation in MHz ?"
quit_at_the_question "after the resize"
pass "Q, q and Ctrl-C end the run from the size message"
