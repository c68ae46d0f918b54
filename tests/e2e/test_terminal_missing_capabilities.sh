# A terminal type with sixteen colours or more but no ANSI colour setting (hpterm-color): the
# program runs with what the description has, and hands the terminal back as it was.
. "$(dirname "$0")/lib.sh"

infocmp hpterm-color >/dev/null 2>&1 || fail "the terminfo entry hpterm-color is not installed (Debian: ncurses-term)"
start_program -t hpterm-color
# tmux does not follow HP cursor motions, but the text arrives whole.
wait_for_text "Required frequency of operation in MHz ?"
quit_at_the_question
cursor_visible || fail "the cursor is hidden after the program"
pass "hpterm-color drawn without setaf"
