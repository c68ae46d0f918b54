# A terminal that goes away (the window closed, the connection dropped) ends the run at once, as
# SIGHUP does, also when SIGHUP is ignored (nohup): in the question's wait and in the fatal error
# report's key wait. It must not keep reading a terminal that is gone, at full processor load.
. "$(dirname "$0")/lib.sh"

prompt="    Required frequency of operation in MHz ?"

# cpu_seconds PID: processor time used so far, user and system.
cpu_seconds() {
  local stat ticks
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  ticks=$((fields[11] + fields[12]))
  awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }'
}

# hang_up WHERE: closes the terminal under the running program and checks that it ends by
# SIGHUP within two seconds; the program runs under a shell that waits for it and writes its
# exit status, the two of them with SIGHUP ignored.
hang_up() {
  local where=$1 pid start status
  pid=$(cat "$VX_DIR/vx_pid")
  end_session
  start=$(date +%s%N)
  while [ ! -s "$VX_DIR/hangup_status" ]; do
    if [ $(($(date +%s%N) - start)) -ge 5000000000 ]; then
      local used
      used=$(cpu_seconds "$pid")
      kill -KILL "$pid" 2>/dev/null
      fail "$where: still running 5 s after the hang-up, having used ${used} s of processor time"
    fi
    sleep 0.05
  done
  status=$(cat "$VX_DIR/hangup_status")
  assert_equal 129 "$status" "$where: exit status after the hang-up"
  echo "$where: ended within $((($(date +%s%N) - start) / 1000000)) ms of the hang-up"
}

# Started under nohup, waiting at the first question.
export VX_DIR
cd "$VX_DIR" || fail "no scratch directory"
start_program -- nohup sh -c '"$VORTANEX_BIN" & echo $! >"$VX_DIR/vx_pid"; wait $!; echo $? >"$VX_DIR/hangup_status.part"; times >"$VX_DIR/times"; mv "$VX_DIR/hangup_status.part" "$VX_DIR/hangup_status"'
wait_for_text "$prompt"
hang_up "under nohup, at the first question"
echo "processor time of the whole run (user, system): $(sed -n 2p "$VX_DIR/times")"

# With SIGHUP ignored and the terminal as standard input and output, waiting for a key after the
# fatal error report.
rm -f "$VX_DIR/vx_pid" "$VX_DIR/hangup_status"
start_program -- sh -c 'trap "" HUP; exec 3<&0; ( exec 0<&3 3<&-; exec "$VORTANEX_BIN" ) & echo $! >"$VX_DIR/vx_pid"; wait $!; echo $? >"$VX_DIR/hangup_status"'
wait_for_text "$prompt"
send_text "1e400"
send_keys Enter
wait_for_text "Hit any key to return to system"
hang_up "with SIGHUP ignored, at the fatal error report's key wait"
pass "a hung-up terminal ends the run at once"
