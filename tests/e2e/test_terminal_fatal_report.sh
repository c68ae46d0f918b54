# The fatal error report is plain console text: on the terminal it starts at the grid cursor and
# waits for a key; with standard output redirected the file gets the text and nobody is asked;
# with standard output gone the terminal gets it.
. "$(dirname "$0")/lib.sh"

report='^Overflow in module VORTANEX at address [0-9A-F]{4}:[0-9A-F]{4}$'
prompt="    Required frequency of operation in MHz ?"

start_program
wait_for_text "$prompt"
send_text "1e400"
send_keys Enter
wait_for_row 14 "Hit any key to return to system"
[[ $(screen_row 12) =~ $report ]] || fail "row 12 is not the report: [$(screen_row 12)]"
assert_equal "$prompt 1e400" "$(screen_row 10)" "the screen stays as it was above the report"
assert_equal 0 "$(press_until_exit Space)" "exit status after the report"
assert_modes_restored
cursor_visible || fail "cursor hidden after the report"
assert_equal "15 1" "$(cursor_position)" "cursor after the report"
end_session

export VX_REPORT_FILE="$VX_DIR/report.txt"
start_program -- sh -c 'exec "$VORTANEX_BIN" >"$VX_REPORT_FILE"'
wait_for_text "$prompt"
send_text "1e400"
send_keys Enter
assert_equal 0 "$(wait_for_exit)" "exit status with standard output redirected"
assert_modes_restored "terminal modes with standard output redirected"
[ "$(head -c 1 "$VX_REPORT_FILE")" = "" ] && [ "$(sed -n 1p "$VX_REPORT_FILE")" = "" ] ||
  fail "the report does not begin with a line end: $(od -c "$VX_REPORT_FILE" | head -3)"
[[ $(sed -n 2p "$VX_REPORT_FILE") =~ $report ]] || fail "the file does not hold the report: $(cat "$VX_REPORT_FILE")"
[ "$(wc -l <"$VX_REPORT_FILE")" -eq 2 ] || fail "the file holds more than the report: $(cat "$VX_REPORT_FILE")"
if [[ $VX_LAST_SCREEN == *"Hit any key"* ]] || [[ $(capture_screen) == *"Overflow"* ]]; then
  fail "the report reached the terminal"
fi
end_session

# Standard output gone (a reader that has gone away, a full device, a closed descriptor): the run
# still ends with exit status 0, and the report comes to the terminal instead of being lost.
for redirection in '| true' '>/dev/full' '>&-'; do
  start_program -- bash -c 'set -o pipefail; "$VORTANEX_BIN" '"$redirection"
  wait_for_text "$prompt"
  send_text "1e400"
  send_keys Enter
  assert_equal 0 "$(wait_for_exit)" "exit status with standard output $redirection"
  [[ $(screen_row 12) =~ $report ]] || fail "standard output $redirection: row 12 is not the report"
  [[ $(capture_screen) != *"Hit any key"* ]] || fail "standard output $redirection: a key wait"
  assert_modes_restored "terminal modes with standard output $redirection"
  cursor_visible || fail "cursor hidden with standard output $redirection"
  end_session
done
pass "fatal error report on the terminal, in a file, and with standard output gone"
