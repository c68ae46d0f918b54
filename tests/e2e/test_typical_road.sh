#!/usr/bin/env bash
# The road of a typical use, screen by screen against the pictures of tests/data, glyphs and
# colours: the title screen, 1296 MHz, 20 elements, screen; page 2 and back to page 1; R gives
# the title screen with empty questions; q quits. Then Ctrl-C at a question gives "*Break*" and
# the key wait.
#
# The same road proves the builds for other systems: VORTANEX_RUNNER names what runs the program
# here (`wine` for the Windows build, `qemu-aarch64` for the aarch64 one).
. "$(dirname "$0")/lib.sh"

runner=()
[ -n "${VORTANEX_RUNNER:-}" ] && read -ra runner <<<"$VORTANEX_RUNNER"
freq_prompt="    Required frequency of operation in MHz ?"
page_prompt() { echo "    Press ($1) for Page $1 of information, (R) to restart, or (Q) to quit"; }

start_program -- "${runner[@]}" "$VORTANEX_BIN"
wait_for_row 10 "$freq_prompt"
expect_screen title_screen.txt
expect_colour_map title_screen_colour_map.txt
answer_questions 1296 20 s
wait_for_row 25 "$(page_prompt 2)"
expect_screen page1_1296_20.txt
expect_colour_map page1_1296_20_colour_map.txt

assert_idle 2 "page 1 waits for a key"
cursor_visible && fail "a cursor shows while the page waits"

send_text 2
wait_for_row 25 "$(page_prompt 1)"
expect_screen page2_1296_20.txt
expect_colour_map page2_1296_20_colour_map.txt
send_text 1
wait_for_row 25 "$(page_prompt 2)"
expect_screen page1_1296_20.txt
send_text R
wait_for_row 25 ""
wait_for_row 10 "$freq_prompt"
expect_screen title_screen.txt
send_text q; send_keys Enter
assert_equal 0 "$(wait_for_exit)" "exit status of the quit"
assert_equal "$freq_prompt q" "$(screen_row 10)" "the answer stays on the screen"
cursor_visible || fail "the cursor is hidden after the program ended"
assert_modes_restored "the terminal modes after the quit"

start_program -- "${runner[@]}" "$VORTANEX_BIN"
wait_for_row 10 "$freq_prompt"
send_text 12
# Under wine the terminal itself turns Ctrl-C into a signal and drops what is typed but not yet
# read: the 12 must have arrived first.
wait_for_row 10 "$freq_prompt 12"
send_keys C-c
wait_for_text "Hit any key to return to system"
assert_equal "$freq_prompt 12*Break*" "$(screen_row 10)" "*Break* after the typed text"
assert_equal "Hit any key to return to system" "$(screen_row 11 | cut -c1-31)" "the key wait after *Break*"
assert_equal 0 "$(press_until_exit x)" "exit status after the break"
assert_modes_restored "the terminal modes after the break"

pass "typical road${VORTANEX_RUNNER:+ under $VORTANEX_RUNNER}"
