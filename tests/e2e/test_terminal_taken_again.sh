#!/usr/bin/env bash
# A terminal that cannot be put into raw mode again after a stop (here one that refuses raw mode
# from the moment the program is stopped) ends the run as a hang-up does (status 129), with a
# line saying why and the terminal as the shell had it: the program does not go on as if the
# terminal were raw.
. "$(dirname "$0")/lib.sh"

export VX_DIR
prompt="    Required frequency of operation in MHz ?"
start_program -e PS1='$ ' -e ENV= -e VX_REFUSE_RAW_MODES="$VX_DIR/refuse" -- dash -i
wait_for_row 1 '$'
send_text "stty -a >'$VX_DIR/modes_before'; sh -c 'echo \$\$ >\"\$VX_DIR/vx_pid\"; exec env LD_PRELOAD=\"\$VORTANEX_TOOLS/refuse_raw_modes.so\" \"\$VORTANEX_BIN\"'"
send_keys Enter
wait_for_text "$prompt"
pid=$(cat "$VX_DIR/vx_pid")
touch "$VX_DIR/refuse"
kill -s TSTP "$pid"
wait_for_text "Stopped"
send_text "fg; echo \"status \$?\"; stty -a >'$VX_DIR/modes_after'"
send_keys Enter
wait_for_text "status 129"
wait_for_text "vortanex: the terminal cannot be taken again: Input/output error"
kill -0 "$pid" 2>/dev/null && fail "the program is still running"
assert_same_modes "$VX_DIR/modes_before" "$VX_DIR/modes_after" "the terminal after the run"
pass "raw mode refused after fg ends the run as a hang-up"
