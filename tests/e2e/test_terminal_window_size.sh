#!/usr/bin/env bash
# A terminal that takes xterm's window-size control (a stand-in on a pty, answering each request
# by resizing the pty) is asked once, at the start, to grow from 80 x 24 to 80 x 25; the program
# then draws its title screen, and when the run ends it asks for the old size back. A terminal
# that ignores the request gets the size message, and only the one request. A window large
# enough is never asked.
. "$(dirname "$0")/lib.sh"

terminal="$VORTANEX_TOOLS/window_size_terminal"
prompt="Required frequency of operation in MHz ?"
run() { TERM=xterm-256color "$terminal" "$@" 2>&1; }

expected=$'request 25 80\nrequest 24 80\nexit 0\nsize 24 80'
assert_equal "$expected" "$(run 24x80 "$prompt" $'q\r' "$VORTANEX_BIN")" "a terminal that grows"
expected=$'request 30 80\nrequest 30 70\nexit 0\nsize 30 70'
assert_equal "$expected" "$(run 30x70 "$prompt" $'q\r' "$VORTANEX_BIN")" "too narrow, rows enough"
expected=$'request 25 80\nexit 0\nsize 24 80'
assert_equal "$expected" "$(run --ignore 24x80 "or press Q to quit" q "$VORTANEX_BIN")" "a terminal that ignores it"
expected=$'exit 0\nsize 25 80'
assert_equal "$expected" "$(run 25x80 "$prompt" $'q\r' "$VORTANEX_BIN")" "a window large enough"
pass "the window asked to grow once, and its old size given back"
