# Without a controlling terminal, or with a terminal type nobody knows, the program stops at once
# with a message on standard error and exit status 1, and touches nothing.
. "$(dirname "$0")/lib.sh"

status=0
timeout 10 setsid -w "$VORTANEX_BIN" </dev/null >"$VX_DIR/out" 2>"$VX_DIR/err" || status=$?
assert_equal 1 "$status" "exit status without a terminal"
[ ! -s "$VX_DIR/out" ] || fail "standard output got: $(cat "$VX_DIR/out")"
grep -q "terminal" "$VX_DIR/err" || fail "no clear message on standard error: [$(cat "$VX_DIR/err")]"
[ "$(wc -l <"$VX_DIR/err")" -le 2 ] || fail "the message is not short: $(cat "$VX_DIR/err")"

start_program -t no-such-terminal-type
assert_equal 1 "$(wait_for_exit)" "exit status with an unknown TERM"
wait_for_text "no-such-terminal-type"
assert_modes_restored
cursor_visible || fail "cursor hidden"
pass "no terminal and unknown terminal type reported"
