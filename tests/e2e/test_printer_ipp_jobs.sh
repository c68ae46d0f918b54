#!/usr/bin/env bash
# A network printer that goes quiet or fails in the middle of a job: scripted IPP printers
# (tools/ipp_stand_in.py) that fall silent after Create-Job, part way through the document,
# close the connection part way, never answer the whole document, or answer it with an error.
# The listing counts as printed only when the printer has answered its document with success:
# otherwise the run ends with "Device timeout" (no answer) or "Device fault" (an error answer)
# within the printer time-out, and the job is cancelled, so that no cut listing prints later.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/ipp_stand_ins.sh"

listing="$(dirname "$0")/../data/listing_1296_20.bin"
size=$(stat -c %s "$listing")
title_row="    Required frequency of operation in MHz ?"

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

stop_started
pass "a listing counts as printed only when its document is answered with success; every job given up is cancelled"
