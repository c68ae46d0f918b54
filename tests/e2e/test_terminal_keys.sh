# Keys in a real terminal: raw mode (Ctrl-C and Ctrl-S are keys, nothing is echoed by the
# terminal), the cursor and editing keys, a typed a-umlaut, and Esc on its own.
. "$(dirname "$0")/lib.sh"

prompt="    Required frequency of operation in MHz ?"
start_program
wait_for_text "$prompt"

send_text "1300"
wait_for_row 10 "$prompt 1300"
send_keys Home DC
wait_for_row 10 "$prompt 300"
send_keys End Left Left IC
send_text "5"
wait_for_row 10 "$prompt 3500"
send_keys C-Left BSpace  # to the start of the word, where Backspace deletes forward
send_text "ä"
wait_for_row 10 "$prompt ä00"
send_keys Escape
wait_for_row 10 "$prompt"
send_text "x"
start_recording "$VX_DIR/bells"
send_keys M-q C-s F1 Up  # Alt-Q and Up ring the bell; Ctrl-S is a text key; F1 does nothing
send_text "y"
wait_for_row 10 "$prompt x"$'\u203C'"y"
stop_recording
assert_equal 2 "$(tr -cd '\a' <"$VX_DIR/bells" | wc -c)" "bells sent to the terminal"
send_keys Escape
wait_for_row 10 "$prompt"
quit_at_the_question
pass "editing keys decoded in the terminal"
