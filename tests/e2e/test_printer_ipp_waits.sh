#!/usr/bin/env bash
# Print services that never answer, of the test's own on 127.0.0.1: a network printer that
# accepts and never answers, a TLS listener that never completes the handshake (ipps://), a
# scheduler (CUPS_SERVER) that never answers, and a name server that never answers (in a mount
# namespace of the test's own, with a resolv.conf of its own). With each, P shows the warning
# screen at once and Q gives up at once; SIGTERM ends the run within a second with the terminal
# restored; with the status taken as ready, the job ends with "Device timeout" within the printer
# time-out. A stop during such a job gives the terminal back and stops the process; continued,
# the screen is drawn again and the wait goes on, the time already waited counted.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/ipp_stand_ins.sh"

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

stand_in mute mute
mute_port=$stand_in_port
waits_give_way "a printer that never answers" -e "VORTANEX_LPT1=ipp://127.0.0.1:$mute_port/ipp/print"
waits_give_way "a TLS handshake that never ends" -e "VORTANEX_LPT1=ipps://127.0.0.1:$mute_port/ipp/print"
waits_give_way "a scheduler that never answers" -e "VORTANEX_LPT1=cups:Office" -e "CUPS_SERVER=127.0.0.1:$mute_port"

# The name server: the program runs in a mount namespace whose resolv.conf names a server that
# reads and never answers.
if unshare -m true 2>/dev/null; then
  stand_in dns dns
  printf 'nameserver 127.0.0.1\noptions port:%s\n' "$stand_in_port" >"$VX_DIR/resolv.conf"
  # glibc takes no port from resolv.conf: the server listens on 53 of an address of its own.
  python3 - "$VX_DIR/dns53.port" <<'PY' &
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.53" if False else "127.8.53.1", 53))
open(sys.argv[1], "w").write("53")
while True:
    s.recvfrom(4096)
PY
  started_pids+=($!)
  for _ in $(seq 100); do [ -s "$VX_DIR/dns53.port" ] && break; sleep 0.02; done
  printf 'nameserver 127.8.53.1\noptions timeout:5 attempts:2\n' >"$VX_DIR/resolv.conf"
  printf 'hosts: dns\n' >"$VX_DIR/nsswitch.conf"
  waits_give_way "a name server that never answers" -e "VORTANEX_LPT1=ipp://printer.vortanex.test/ipp/print" -- \
    unshare -m sh -c 'mount --bind "$0/resolv.conf" /etc/resolv.conf && mount --bind "$0/nsswitch.conf" /etc/nsswitch.conf && exec "$1"' \
    "$VX_DIR" "$VORTANEX_BIN"
else
  echo "SKIP: the name server that never answers (unshare -m is not allowed here)"
fi

# A stop during the job's wait, under an interactive shell (job control): the terminal given back
# and the process stopped; after fg, the please-wait screen drawn again and the wait resumed with
# the time already waited counted.
start_program -e PS1='$ ' -e ENV= -e VORTANEX_LPT1_TIMEOUT=2 -e "VORTANEX_LPT1_STATUS=$VX_DIR/ready" \
  -e "VORTANEX_LPT1=ipp://127.0.0.1:$mute_port/ipp/print" -e "VX_DIR=$VX_DIR" -- dash -i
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
pass "silent print services: the warning screen, Q and SIGTERM at once; time-outs kept; a stop in the job's wait"
