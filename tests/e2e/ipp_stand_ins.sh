# Helpers for the network printer's tests (sourced after lib.sh): misbehaving print services of
# the test's own on 127.0.0.1 (tools/ipp_stand_in.py), stopped by their process ids at the end.
stand_in_tool="$(dirname "${BASH_SOURCE[0]}")/tools/ipp_stand_in.py"
started_pids=()
stop_started() {
  local index
  for ((index = ${#started_pids[@]} - 1; index >= 0; index--)); do
    kill -CONT "${started_pids[index]}" 2>/dev/null
    kill "${started_pids[index]}" 2>/dev/null
    wait "${started_pids[index]}" 2>/dev/null
  done
  started_pids=()
}
trap 'stop_started; vx_cleanup' EXIT

# stand_in NAME ROLE ARGS...: starts the stand-in and waits until it listens; sets $stand_in_port
# and $stand_in_pid (the printer's requests go to $VX_DIR/NAME.log).
stand_in() {
  local name=$1 role=$2; shift 2
  local portfile="$VX_DIR/$name.port" start=$SECONDS
  rm -f "$portfile" "$VX_DIR/$name.log" "$VX_DIR/$name.log.document"
  case $role in
    printer) python3 "$stand_in_tool" printer "$1" "$portfile" "$VX_DIR/$name.log" & ;;
    *) python3 "$stand_in_tool" "$role" "$@" "$portfile" & ;;
  esac
  stand_in_pid=$!
  started_pids+=("$stand_in_pid")
  until [ -s "$portfile" ]; do
    [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] || fail "the $role stand-in did not start"
    sleep 0.02
  done
  stand_in_port=$(cat "$portfile")
}

# start_with_stderr ARGS...: start_program, with the program's standard error in $VX_DIR/stderr.
start_with_stderr() {
  start_program "$@" -- sh -c 'exec "$@" 2>"$0"' "$VX_DIR/stderr" "$VORTANEX_BIN"
}

# stderr_says TEXT: the line on standard error at the end of the run holds TEXT.
stderr_says() {
  grep -qF -- "$1" "$VX_DIR/stderr" || fail "standard error does not say [$1]: $(cat "$VX_DIR/stderr")"
}
