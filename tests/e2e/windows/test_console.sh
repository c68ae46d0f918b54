#!/usr/bin/env bash
# The Windows program's console under wine: a console smaller than the screen (wine grants no
# larger window) gets the message that says so, and Q or Ctrl-C there ends the run; the editing
# keys arrive as their PC key pairs; at the end the last screen stays with the cursor on a line
# of its own below it; the fatal report reaches the console when standard output fails; a key's
# echo and a flip cost wine's terminal little. Home and End (wine turns tmux's forms into key
# code 0) and Esc (wine does not pass a lone ESC from the terminal on) are left to the unit tests.
#
#   VORTANEX_BIN=vortanex.exe WINEPREFIX=DIR bash tests/e2e/windows/test_console.sh
. "$(dirname "$0")/../lib.sh"

for key in q C-c; do
  start_program -s 70x20 -- wine "$VORTANEX_BIN"
  wait_for_row 1 "Please enlarge the terminal to 80 x 25 or press Q to quit"
  send_text 1  # held for the dialogue
  sleep 0.3
  program_running || fail "a key other than Q ended the run at the size message"
  send_keys "$key"
  assert_equal 0 "$(wait_for_exit)" "exit status of $key at the size message"
  assert_modes_restored "modes after $key at the size message"
  assert_equal "2 1" "$(cursor_position)" "the cursor after $key at the size message"
done
start_program -s 79x30 -- wine "$VORTANEX_BIN"
wait_for_row 1 "Please enlarge the terminal to 80 x 25 (it is 79 x 30) or press Q to quit"
end_session

# bytes_on_terminal NAME KEYS WAIT...: sends KEYS, waits (the rest of the words, a wait_for_*),
# and prints the bytes that wine's console sent the terminal for it, the cursor's included.
bytes_on_terminal() {
  local record=$VX_DIR/$1.bin keys=$2
  shift 2
  start_recording "$record"
  send_text "$keys"
  "$@"
  sleep 0.5
  stop_recording
  stat -c %s "$record"
}
# What the terminal build sends the same terminal for the same step, times 1.2 (the console
# adds its own cursor hiding around every write: 12 bytes a key).
most_bytes_a_key=24
most_bytes_to_page_2=1129  # 1.2 x 941, the flip to page 2 from the terminal build in tmux
most_bytes_to_page_1=1640  # 1.2 x 1,367, the flip back

start_program -- wine "$VORTANEX_BIN"
wait_for_row 10 "    Required frequency of operation in MHz ?"
sleep 0.5
key_bytes=$(bytes_on_terminal key 2 wait_for_row 10 "    Required frequency of operation in MHz ? 2")
echo "a key's echo: $key_bytes bytes on the terminal (at most $most_bytes_a_key)"
[ "$key_bytes" -le "$most_bytes_a_key" ] || fail "a key's echo took $key_bytes bytes"
send_text 96; send_keys Left Left Left IC; send_text 1   # insert in front: 1296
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
sleep 0.5
flip_bytes=$(bytes_on_terminal flip 2 wait_for_text "Page 1")
echo "the flip to page 2: $flip_bytes bytes on the terminal (at most $most_bytes_to_page_2)"
[ "$flip_bytes" -le "$most_bytes_to_page_2" ] || fail "the flip to page 2 took $flip_bytes bytes"
flip_bytes=$(bytes_on_terminal flip_back 1 \
  wait_for_row 25 "    Press (2) for Page 2 of information, (R) to restart, or (Q) to quit")
echo "the flip to page 1: $flip_bytes bytes on the terminal (at most $most_bytes_to_page_1)"
[ "$flip_bytes" -le "$most_bytes_to_page_1" ] || fail "the flip to page 1 took $flip_bytes bytes"
send_text q
assert_equal 0 "$(wait_for_exit)" "exit status of q on page 1"
# The page stays, moved up a line by the line feed that puts the cursor below its last row.
assert_equal "25 1" "$(cursor_position)" "the cursor after q on page 1"
assert_equal "    Press (2) for Page 2 of information, (R) to restart, or (Q) to quit" "$(screen_row 24)" \
  "row 24 after q on page 1"
assert_equal "" "$(screen_row 25)" "row 25 after q on page 1"

# Quitting at the title screen: the cursor goes below the last row with text on it.
start_program -- wine "$VORTANEX_BIN"
wait_for_row 10 "    Required frequency of operation in MHz ?"
send_text q; send_keys Enter
assert_equal 0 "$(wait_for_exit)" "exit status of q at the title screen"
last_row=$(capture_screen | grep -n . | tail -1 | cut -d: -f1)
assert_equal "$((last_row + 1)) 1" "$(cursor_position)" "the cursor after q at the title screen"

# Standard output that takes nothing: the fatal error report goes to the console instead.
start_program -e "VORTANEX_LPT1=Z:$VX_DIR" -- sh -c "exec wine '$VORTANEX_BIN' >/dev/full"
answer_questions 1296 20 p
wait_for_text "Device unavailable in module VORTANEX at address"
assert_equal 0 "$(wait_for_exit)" "exit status of the report with standard output failing"

pass "the console under wine"
