#!/usr/bin/env bash
# The start-up makes few system calls before its first screen: at most 100 from execve() to the
# write that ends the title screen (the handlers of the rarer signals are set once it is out,
# their signals held back till then). tools/measure-terminal times the same start-up against a
# C++ program that only writes the screen's bytes.
. "$(dirname "$0")/lib.sh"

start_program -- strace -qq -o "$VX_DIR/trace" -- "$VORTANEX_BIN"
wait_for_text "Required frequency of operation in MHz ?"
quit_at_the_question
# The calls up to the first write of the title screen's frame (its first glyph, in UTF-8).
calls=$(awk '!/^(---|\+\+\+)/ { count++ } /^write\([0-9]+, .*\\342\\225\\224/ { print count; exit }' "$VX_DIR/trace")
[ -n "$calls" ] || fail "no write of the title screen in the trace: $(head -c 2000 "$VX_DIR/trace")"
echo "system calls before the title screen: $calls"
[ "$calls" -le 100 ] || fail "$calls system calls before the title screen: $(grep -c rt_sigaction "$VX_DIR/trace") rt_sigaction"
pass "at most 100 system calls before the title screen"
