#!/usr/bin/env bash
# The three questions as a user types them: editing, retries, "Redo from start", the quit, the
# fatal error report and the break key, and no processor time while a question waits.
. "$(dirname "$0")/lib.sh"

freq_prompt="Required frequency of operation in MHz ?"
count_prompt="How many elements are required in total?"
dest_prompt="Where do you want output to go         ?"

# --- editing keys, retries of all three questions, then Ctrl-C at the destination question
start_program
wait_for_row 10 "    $freq_prompt"
send_text "2501"; send_keys Enter                      # out of range: asked again, no message
wait_for_row 10 "    $freq_prompt"
send_text "296"; send_keys Home IC; send_text "1"; send_keys End Enter   # insert in front: 1296
wait_for_row 13 "    $count_prompt"
send_text "5.9"; send_keys Enter                       # floor 5: asked again
wait_for_row 13 "    $count_prompt"
send_text "2x"; send_keys BSpace; send_text "0"; send_keys Enter
wait_for_row 16 "    $dest_prompt"
send_text "screen"; send_keys Enter                    # only S or P
wait_for_row 16 "    $dest_prompt"
assert_equal "    Range 6 - 99 elements" "$(screen_row 14)" "the element-count hint"
assert_equal "    (S) for screen or (P) for printer" "$(screen_row 17)" "the destination hint"
send_text "sp"; send_keys C-c
wait_for_text "Hit any key to return to system"
assert_equal "    $dest_prompt sp*Break*" "$(screen_row 16)" "*Break* after the typed text"
sleep 0.5
program_running || fail "the break ended the program before a key was pressed"
assert_equal 0 "$(press_until_exit x)" "exit status after the break"

# --- "Redo from start", then q with blanks around it quits and keeps the screen
start_program
wait_for_row 10 "    $freq_prompt"
send_text "435,5"; send_keys Enter
wait_for_row 12 "Redo from start"
wait_for_row 13 "$freq_prompt"
send_text "  q  "; send_keys Enter
assert_equal 0 "$(wait_for_exit)" "exit status of a quit"
assert_equal "$freq_prompt   q" "$(screen_row 13)" "the answer stays on the screen"
assert_equal "    Range 130 MHz - 2500 MHz or (Q) to Quit" "$(screen_row 11)" "the hint stays"
assert_equal "25 1" "$(cursor_position)" "the cursor below the last row of the screen"
cursor_visible || fail "the cursor is hidden after the program ended"

# --- a number beyond the double range ends the run with the Overflow report
start_program
wait_for_row 10 "    $freq_prompt"
send_text "1e400"; send_keys Enter
wait_for_text "Hit any key to return to system"
[[ $(capture_screen) =~ Overflow\ in\ module\ VORTANEX\ at\ address\ [0-9A-F]{4}:[0-9A-F]{4} ]] ||
  fail "no Overflow report"
assert_equal "Overflow in module VORTANEX at address" "$(screen_row 12 | cut -c1-38)" "report row"
assert_equal 0 "$(press_until_exit x)" "exit status after the fatal error"

# --- an idle question costs no processor time
start_program
wait_for_row 10 "    $freq_prompt"
assert_idle 5 "the frequency question waits"

pass "dialogue"
