# The waits of the network printer's tests (sourced after ipp_stand_ins.sh).
title_row="    Required frequency of operation in MHz ?"
warning_row="║              PRINTER IS NOT READY - PLEASE CHECK THE FOLLOWING               ║"
please_wait="P L E A S E   W A I T    W H I L E   P R I N T I N G"
printf '\337' >"$VX_DIR/ready"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# within_ms LIMIT WHAT COMMAND...: COMMAND (a wait) succeeds within LIMIT ms.
within_ms() {
  local limit=$1 what=$2 started elapsed
  shift 2
  started=$(now_ms)
  "$@"
  elapsed=$(($(now_ms) - started))
  echo "$what: $elapsed ms"
  [ "$elapsed" -le "$limit" ] || fail "$what took $elapsed ms (at most $limit ms)"
}

# waits_give_way NAME [-e SETTING]... [-- COMMAND...]: with the service, the warning screen comes
# at once and stays, Q gives up at once, and SIGTERM ends the run at the warning screen; with the
# status taken as ready, the job times out within the printer time-out.
waits_give_way() {
  local name=$1
  shift
  start_program -e VORTANEX_LPT1_TIMEOUT=1 "$@"
  answer_questions 1296 20 p
  within_ms 700 "$name: the warning screen after P" wait_for_row 8 "$warning_row" 2
  sleep 0.3
  send_text Q
  within_ms 1000 "$name: the title screen after Q" wait_for_row 10 "$title_row" 2
  answer_questions 1296 20 p
  wait_for_row 8 "$warning_row" 2
  kill -TERM "$(program_pid)"
  within_ms 1000 "$name: the end after SIGTERM" wait_for_exit 2 >/dev/null
  assert_equal 143 "$(cat "$VX_DIR/status")" "$name: exit status after SIGTERM"
  assert_modes_restored "$name: terminal modes after SIGTERM"

  start_program -e VORTANEX_LPT1_TIMEOUT=1 -e "VORTANEX_LPT1_STATUS=$VX_DIR/ready" "$@"
  answer_questions 1296 20 p
  within_ms 2500 "$name: Device timeout with a 1 s time-out" wait_for_text "Device timeout in module" 3
  assert_equal 0 "$(press_until_exit x)" "$name: exit status after the time-out"
}

