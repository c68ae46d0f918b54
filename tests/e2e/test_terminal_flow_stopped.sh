# With the terminal's output stopped (Ctrl-S, or tcflow from outside), SIGTERM, SIGINT and SIGHUP
# still end the program within about a second, with the terminal's modes restored: no write on the
# way out waits for output to resume.
. "$(dirname "$0")/lib.sh"

flow="$VORTANEX_TOOLS/tty_flow"
[ -x "$flow" ] || fail "tty_flow is not built"

for signal in TERM INT HUP; do
  start_program
  wait_for_text "Required frequency of operation in MHz ?"
  pane_tty=$(vx_tmux display-message -p -t "$VX_SESSION" '#{pane_tty}')
  "$flow" off "$pane_tty" || fail "cannot stop the terminal's output"
  send_text "1234"  # echoing them needs output: the program's write waits
  sleep 0.3
  program_running || fail "SIG$signal: the program ended before the signal"
  kill -s "$signal" "$(program_pid)"
  sent=$(date +%s%N)
  while program_running; do
    [ $(($(date +%s%N) - sent)) -lt 1500000000 ] || fail "SIG$signal: the program did not end within 1.5 s"
    sleep 0.05
  done
  status=$(cat "$VX_DIR/status")
  number=$(kill -l "$signal")
  assert_equal $((128 + number)) "$status" "SIG$signal with output stopped: exit status"
  assert_modes_restored "SIG$signal with output stopped: terminal modes"
  "$flow" on "$pane_tty"
  end_session
done
pass "SIGTERM, SIGINT and SIGHUP end the program while its output is stopped"
