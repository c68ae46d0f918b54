# A termination signal from outside restores the terminal (modes, cursor shown and standing where
# the grid cursor is, the last screen visible), then ends the program by the signal's own action.
. "$(dirname "$0")/lib.sh"

ulimit -c 0  # SIGQUIT's default action would leave a core file
top="╔$(printf '═%.0s' $(seq 78))╗"

for signal in TERM HUP INT QUIT; do
  start_program
  wait_for_text "Required frequency of operation in MHz ?"
  send_text "12"
  wait_for_text "Required frequency of operation in MHz ? 12"
  kill -s "$signal" "$(program_pid)"
  number=$(kill -l "$signal")
  assert_equal $((128 + number)) "$(wait_for_exit)" "SIG$signal: exit status"
  assert_modes_restored "SIG$signal: terminal modes"
  cursor_visible || fail "SIG$signal: cursor left hidden"
  assert_equal "10 48" "$(cursor_position)" "SIG$signal: cursor position"
  assert_equal "$top" "$(screen_row 1)" "SIG$signal: the last screen stays"
  assert_equal "    Required frequency of operation in MHz ? 12" "$(screen_row 10)" "SIG$signal: row 10"
  end_session
done
pass "SIGTERM, SIGHUP, SIGINT and SIGQUIT restore the terminal"
