#!/usr/bin/env bash
# When the run ends, the last screen stays and the shell's prompt starts on a row of its own:
# below the title screen's last line after a quit at the title, and, from page 1, whose last row
# is the terminal's last, on a new row that one line feed scrolls in.
. "$(dirname "$0")/lib.sh"

top="╔$(printf '═%.0s' $(seq 78))╗"
start_program -e PS1='$ ' -e ENV= -- dash -i
wait_for_row 1 '$'
send_text 'clear; "$VORTANEX_BIN"'
send_keys Enter
wait_for_row 10 "    Required frequency of operation in MHz ?"
send_text q
send_keys Enter
wait_for_row 25 "\$"
assert_equal "$top" "$(screen_row 1)" "the title screen stays"
assert_equal "and the ARRL handbook under LOOP YAGI's or Amateur Radio magazine April 1992." "$(screen_row 24)" \
  "the title screen's last line stays above the shell's"

send_text 'clear; "$VORTANEX_BIN"'
send_keys Enter
answer_questions 1296 20 s
wait_for_row 25 "    Press (2) for Page 2 of information, (R) to restart, or (Q) to quit"
send_text Q
wait_for_row 25 "\$"
assert_equal "    Press (2) for Page 2 of information, (R) to restart, or (Q) to quit" "$(screen_row 24)" \
  "page 1's last row, scrolled up by one"
assert_equal "$(sed -n 2p "$(dirname "$0")/../data/page1_1296_20.txt")" "$(screen_row 1)" "page 1 scrolled up by one"
pass "the shell's prompt on a row of its own after the run"
