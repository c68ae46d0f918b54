#!/usr/bin/env bash
# The start-up is short before its first screen:
# - at most 120 system calls from execve() to the write that ends the title screen (the handlers
#   of the rarer signals are set once it is out, their signals held back till then, and the
#   printer is looked for at its first use); about 30 of them are libtinfo's: loading the
#   library, its search of the terminfo directories and its read of the entry (the Linux build
#   makes about 108, the generic POSIX build about 114);
# - at most 400,000 instructions of the program's own (from main, counted by callgrind, which is
#   repeatable where a time is not) up to the write of the title screen: reading the terminal's
#   description and drawing the first screen. About 357,000 today, some 95,000 of them in
#   libtinfo's setupterm(); a first screen priced move by move, as it once was, or a description
#   read twice would show here.
# tools/measure-terminal times the same start-up against a C++ program that only writes the
# screen's bytes.
. "$(dirname "$0")/lib.sh"

start_program -- strace -qq -o "$VX_DIR/trace" -- "$VORTANEX_BIN"
wait_for_text "Required frequency of operation in MHz ?"
quit_at_the_question
# The calls up to the first write of the title screen's frame (its first glyph, in UTF-8).
calls=$(awk '!/^(---|\+\+\+)/ { count++ } /^write\([0-9]+, .*\\342\\225\\224/ { print count; exit }' "$VX_DIR/trace")
[ -n "$calls" ] || fail "no write of the title screen in the trace: $(head -c 2000 "$VX_DIR/trace")"
echo "system calls before the title screen: $calls"
# The printer is looked for when it is first used, not before the title screen.
before_title=$(awk '/^write\([0-9]+, .*\\342\\225\\224/ { exit } { print }' "$VX_DIR/trace")
if grep -q -e /dev/parport0 -e /dev/lp0 <<<"$before_title"; then
  fail "the printer is looked for before the title screen: $(grep -e /dev/parport0 -e /dev/lp0 <<<"$before_title")"
fi
[ "$calls" -le 120 ] || fail "$calls system calls before the title screen: $(grep -c rt_sigaction "$VX_DIR/trace") rt_sigaction"

# The title screen is the program's first write: the first part callgrind dumps holds all before it.
start_program -- valgrind -q --tool=callgrind --callgrind-out-file="$VX_DIR/callgrind.%p" --toggle-collect=main \
  --dump-before=write --dump-instr=no -- "$VORTANEX_BIN"
wait_for_text "Required frequency of operation in MHz ?" 30
quit_at_the_question
part=$(ls "$VX_DIR"/callgrind.*.1 2>/dev/null | head -n 1)
[ -n "$part" ] || fail "callgrind dumped nothing before the first write: $(ls "$VX_DIR")"
instructions=$(awk '/^summary:/ { print $2; exit }' "$part")
[ -n "$instructions" ] || fail "no instruction count in $part"
echo "instructions from main to the title screen: $instructions"
[ "$instructions" -le 400000 ] || fail "$instructions instructions from main to the title screen"
pass "at most 120 system calls and 400,000 instructions from main before the title screen"
