#!/usr/bin/env bash
# A network printer that goes quiet or fails in the middle of a job: scripted IPP printers
# (tools/ipp_stand_in.py) that fall silent after Create-Job, part way through the document,
# close the connection part way, never answer the whole document, or answer it with an error.
# The listing counts as printed only when the printer has answered its document with success:
# otherwise the run ends with "Device timeout" (no answer) or "Device fault" (an error answer)
# within the printer time-out, and the job is cancelled, so that no cut listing prints later. A
# stop during the wait gives the terminal back and stops the process; continued, the screen is
# drawn again and the wait goes on, the time already waited counted. A link that stops carrying
# data part way times out the same way.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/ipp_stand_ins.sh"
. "$(dirname "$0")/ipp_waits.sh"

listing="$(dirname "$0")/../data/listing_1296_20.bin"
size=$(stat -c %s "$listing")


# A printer that does everything right: the listing, whole, and nothing cancelled.
stand_in well printer well
start_program -e "VORTANEX_LPT1=ipp://127.0.0.1:$stand_in_port/ipp/print"
answer_questions 1296 20 p
wait_for_row 10 "$title_row" 5
send_text q; send_keys Enter
assert_equal 0 "$(wait_for_exit)" "exit status"
cmp "$listing" "$VX_DIR/well.log.document" || fail "the well printer did not get the listing"
assert_equal "Create-Job"$'\n'"document-end $size" "$(cat "$VX_DIR/well.log")" "the well printer's requests"

# MODE MESSAGE WHAT-THE-PRINTER-LOGS-BEFORE-THE-CANCEL
cases=(
  "after-create|Device timeout|Create-Job"
  "mid-document|Device timeout|Create-Job document 300"
  "silent-final|Device timeout|Create-Job document-end $size"
  "error-final|Device fault|Create-Job document-end $size"
)
for case in "${cases[@]}"; do
  IFS='|' read -r mode message requests <<<"$case"
  stand_in "$mode" printer "$mode"
  start_with_stderr -e "VORTANEX_LPT1=ipp://127.0.0.1:$stand_in_port/ipp/print" -e VORTANEX_LPT1_TIMEOUT=1
  answer_questions 1296 20 p
  wait_for_text "P L E A S E   W A I T    W H I L E   P R I N T I N G" 3
  started=$(date +%s%N)
  wait_for_text "$message in module" 4
  elapsed_ms=$((($(date +%s%N) - started) / 1000000))
  [ "$elapsed_ms" -lt 2500 ] || fail "$mode: $message after $elapsed_ms ms with a 1 s time-out"
  assert_equal 0 "$(press_until_exit x)" "$mode: exit status"
  assert_equal "$requests Cancel-Job 7" "$(tr '\n' ' ' <"$VX_DIR/$mode.log" | sed 's/ $//')" "$mode: the printer's requests"
  stderr_says "vortanex: LPT1 is ipp://127.0.0.1:$stand_in_port/ipp/print: "
done

# A printer that closes the connection part way through the document: the write or the wait for
# the answer finds it gone, and the job is cancelled on a connection of its own.
stand_in closing printer close-document
start_program -e "VORTANEX_LPT1=ipp://127.0.0.1:$stand_in_port/ipp/print" -e VORTANEX_LPT1_TIMEOUT=1
answer_questions 1296 20 p
vx_wait "a device error" 4 eval 'vx_screen_has "Device timeout in module" || vx_screen_has "Device unavailable in module"'
assert_equal 0 "$(press_until_exit x)" "closing: exit status"
assert_equal "Create-Job document 300 Cancel-Job 7" "$(tr '\n' ' ' <"$VX_DIR/closing.log" | sed 's/ $//')" \
  "closing: the printer's requests"

# A link that stops carrying data part way through the document: "Device timeout"; the cancel
# finds no way through then, and is tried again when the run ends, once the link is back.
stand_in linked printer well
printer_port=$stand_in_port
stand_in link link "$printer_port"
link_pid=$stand_in_pid
start_program -e "VORTANEX_LPT1=ipp://127.0.0.1:$stand_in_port/ipp/print" -e VORTANEX_LPT1_TIMEOUT=1
answer_questions 1296 20 p
wait_for_text "Device timeout in module" 4
wait_for_text "Hit any key to return to system"
kill -USR1 "$link_pid"
assert_equal 0 "$(press_until_exit x)" "link: exit status"
# What the link held goes on once it is back (here the whole document: a printer that has
# printed it refuses the cancel); the cancel reaches the printer then.
grep -qx "Cancel-Job 7" "$VX_DIR/linked.log" || fail "link: no Cancel-Job after the link came back: $(cat "$VX_DIR/linked.log")"

# A stop during the wait for a printer that never answers, under an interactive shell (job control): the terminal given back
# and the process stopped; after fg, the please-wait screen drawn again and the wait resumed with
# the time already waited counted.
stand_in mute mute
start_program -e PS1='$ ' -e ENV= -e VORTANEX_LPT1_TIMEOUT=2 -e "VORTANEX_LPT1_STATUS=$VX_DIR/ready" \
  -e "VORTANEX_LPT1=ipp://127.0.0.1:$stand_in_port/ipp/print" -e "VX_DIR=$VX_DIR" -- dash -i
wait_for_row 1 '$'
send_text "stty -a >'$VX_DIR/modes_before'; sh -c 'echo \$\$ >\"\$VX_DIR/vx_pid\"; exec \"\$VORTANEX_BIN\"'"
send_keys Enter
answer_questions 1296 20 p
wait_for_text "$please_wait" 2
sleep 0.5
kill -TSTP "$(cat "$VX_DIR/vx_pid")"
wait_for_text "Stopped" 2
send_text "stty -a >'$VX_DIR/modes_stopped'; echo listed"
send_keys Enter
wait_for_text "listed"
assert_same_modes "$VX_DIR/modes_before" "$VX_DIR/modes_stopped" "terminal modes while stopped"
sleep 2
send_text "fg"
send_keys Enter
continued=$(now_ms)
wait_for_text "$please_wait" 2
wait_for_text "Device timeout in module" 3
after_continue=$(($(now_ms) - continued))
echo "Device timeout $after_continue ms after fg (about 1.5 s of the 2 s were left)"
[ "$after_continue" -ge 900 ] || fail "the time stopped was counted as waiting: Device timeout $after_continue ms after fg"
[ "$after_continue" -le 2500 ] || fail "the time waited before the stop was not counted: Device timeout $after_continue ms after fg"

stop_started
pass "a listing counts as printed only when its document is answered with success; every job given up is cancelled; a stop in the wait"
