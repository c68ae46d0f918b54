# Alt with a key gives its Alt pair (Alt-Backspace and Alt-Enter change nothing), and what the
# terminal sends on its own (a title string, a mouse report) is never typed or rung.
. "$(dirname "$0")/lib.sh"

prompt="    Required frequency of operation in MHz ?"
start_program
wait_for_text "$prompt"
send_text "123"
wait_for_row 10 "$prompt 123"
start_recording "$VX_DIR/sent"
send_keys M-BSpace M-Enter M-Escape M-,
vx_tmux send-keys -t "$VX_SESSION" -H 1b 5d 30 3b 74 69 74 6c 65 07  # ESC ] 0;title BEL
vx_tmux send-keys -t "$VX_SESSION" -H 1b 5b 4d 20 21 21              # a mouse report: ESC [ M and three codes
send_text "4"
wait_for_row 10 "$prompt 1234"
stop_recording
assert_equal 0 "$(tr -cd '\a' <"$VX_DIR/sent" | wc -c)" "bells sent to the terminal"
send_keys Escape
wait_for_row 10 "$prompt"
quit_at_the_question
cursor_visible || fail "the cursor is hidden after the program"
pass "Alt keys and terminal replies"
