#!/usr/bin/env bash
# A printer that stops taking bytes: a pty printer whose output is suspended once the first
# listing has arrived (as a serial printer holding CTS low). The second listing of the run waits
# on it without using the processor; after VORTANEX_LPT1_TIMEOUT seconds the run ends with
# "Device timeout", and SIGTERM, SIGINT or SIGHUP ends the wait at once. Either way the terminal
# and the printer's modes are as they were, and the printer has exactly the first listing.
# A stop (SIGTSTP) during the stall, also at a printer that trickles a byte now and then, gives
# the terminal back and stops the program at once; once continued it draws the screen again and
# waits on for what was left of the time-out.
. "$(dirname "$0")/lib.sh"
: "${VORTANEX_TOOLS:?VORTANEX_TOOLS must name the directory of the test tools}"

listing="$(dirname "$0")/../data/listing_1296_20.bin"
size=$(stat -c %s "$listing")
printer_pid=
trap '[ -n "$printer_pid" ] && kill $printer_pid 2>/dev/null; vx_cleanup' EXIT

# start_stalling_printer NAME [OPTION...]: a pty printer that stops after one listing (the
# options of pty_printer added); sets $printer.
start_stalling_printer() {
  local name=$1; shift
  [ -n "$printer_pid" ] && { kill $printer_pid 2>/dev/null; wait $printer_pid 2>/dev/null; }
  printed="$VX_DIR/$name.bin"
  start_pty_printer "$printed" --stop-after "$size" "$@"
  stty -a -F "$printer" >"$VX_DIR/$name.modes_before"
}

# print_until_stalled: one listing through, then the second one stalls.
print_until_stalled() {
  answer_questions 1296 20 p
  wait_for_row 10 "    Required frequency of operation in MHz ?"
  answer_questions 1296 20 p
}

expect_printer_left_as_found() {
  [ "${2:-}" = trickled ] && cmp -n "$size" "$listing" "$printed" ||
    cmp "$listing" "$printed" || fail "the printer did not get exactly the first listing"
  stty -a -F "$printer" | diff "$VX_DIR/$1.modes_before" - ||
    fail "the printer's modes were not given back"
}

# The time-out.
start_stalling_printer timeout
start_program -e "VORTANEX_LPT1=$printer" -e VORTANEX_LPT1_TIMEOUT=2
print_until_stalled
started=$(date +%s%N)
wait_for_text "Device timeout in module" 6
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
echo "Device timeout shown $elapsed_ms ms after the stalled listing began (limit 2 s)"
[ "$elapsed_ms" -ge 1500 ] || fail "the time-out came after $elapsed_ms ms, before 2 s"
expect_fatal_error "Device timeout"
assert_modes_restored "terminal modes after Device timeout"
expect_printer_left_as_found timeout

# A termination signal during the stall (with the default 30 s limit) ends the run at once.
for signal in TERM INT HUP; do
  start_stalling_printer "$signal"
  start_program -e "VORTANEX_LPT1=$printer"
  print_until_stalled
  sleep 0.5
  program_running || fail "the program ended before SIG$signal"
  [ "$signal" = TERM ] && assert_idle 1 "the write waits for the stalled printer"
  started=$(date +%s%N)
  kill -"$signal" "$(program_pid)"
  assert_equal $((128 + $(kill -l "$signal"))) "$(wait_for_exit 2)" "exit status after SIG$signal"
  echo "SIG$signal during the stall ended the run in $((($(date +%s%N) - started) / 1000000)) ms"
  assert_modes_restored "terminal modes after SIG$signal during the stall"
  expect_printer_left_as_found "$signal"
done

# The stops run under an interactive shell, as a user's would (a program that the pane runs
# directly belongs to an orphaned process group, whose stops the system discards).
export VX_DIR
shell_modes="$VX_DIR/shell_modes"

# start_under_a_shell OPTION...: dash in the pane (start_program's options), and in it the
# program, whose process id goes to $VX_DIR/vx_pid.
start_under_a_shell() {
  rm -f "$VX_DIR/vx_pid"
  start_program -e PS1='$ ' -e ENV= "$@" -- dash -i
  wait_for_row 1 '$'
  send_text "stty -a >'$shell_modes'; sh -c 'echo \$\$ >\"\$VX_DIR/vx_pid\"; exec \"\$VORTANEX_BIN\"'"
  send_keys Enter
}

in_shell() { # in_shell COMMAND: types COMMAND at the shell's prompt and waits for it to finish
  send_text "$1; echo done\$((6 * 7))"
  send_keys Enter
  wait_for_text "done42"
}

process_state() { awk '{print $3}' "/proc/$(cat "$VX_DIR/vx_pid")/stat"; }

# stop_during_the_stall WHAT SECONDS: SIGTSTP stops the program within a second, with the
# terminal's modes given back; after SECONDS, fg continues it, and the screen is drawn again.
stop_during_the_stall() {
  local what=$1 pause=$2 started state= before
  before=$(capture_screen)
  started=$(date +%s%N)
  kill -TSTP "$(cat "$VX_DIR/vx_pid")"
  for _ in $(seq 100); do
    state=$(process_state)
    [ "$state" = T ] && break
    sleep 0.01
  done
  [ "$state" = T ] || fail "$what: still running (state $state) 1 s after SIGTSTP"
  echo "$what: stopped $((($(date +%s%N) - started) / 1000000)) ms after SIGTSTP"
  wait_for_text "Stopped"
  in_shell "stty -a >'$VX_DIR/modes_stopped'"
  assert_same_modes "$shell_modes" "$VX_DIR/modes_stopped" "$what: terminal modes while stopped"
  sleep "$pause"
  send_text "fg"
  send_keys Enter
  for _ in $(seq 100); do [ "$(capture_screen)" = "$before" ] && break; sleep 0.02; done
  assert_equal "$before" "$(capture_screen)" "$what: the screen drawn again after fg"
  [ "$(process_state)" != T ] || fail "$what: still stopped after fg"
}

# ended_with STATUS WHAT: the program ends with STATUS (as the shell reports it), and the
# terminal's modes are those the shell had before it.
ended_with() {
  local pid start=$SECONDS
  pid=$(cat "$VX_DIR/vx_pid")
  while kill -0 "$pid" 2>/dev/null; do
    [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] || fail "the program did not end after $2"
    sleep 0.05
  done
  in_shell "echo status \$?"
  wait_for_text "status $1"
  in_shell "stty -a >'$VX_DIR/modes_after'"
  assert_same_modes "$shell_modes" "$VX_DIR/modes_after" "terminal modes after $2"
}

# A stop during the stall: the 3 s time-out counts only the time the program waited. Stopped
# after 1 s for 2 s, the run ends about 2 s after it is continued, not at once.
start_stalling_printer stop
start_under_a_shell -e "VORTANEX_LPT1=$printer" -e VORTANEX_LPT1_TIMEOUT=3
print_until_stalled
sleep 1
stop_during_the_stall "a printer that takes nothing" 2
continued=$(date +%s%N)
wait_for_text "Device timeout in module" 6
elapsed_ms=$((($(date +%s%N) - continued) / 1000000))
echo "Device timeout $elapsed_ms ms after fg (about 2 s of the 3 s time-out were left)"
[ "$elapsed_ms" -ge 1200 ] || fail "the time-out came $elapsed_ms ms after fg: the time stopped was counted"
wait_for_text "Hit any key to return to system"
sleep 0.4  # the report drops keys typed during its pause
send_keys Space
ended_with 0 "a stop during the stall and Device timeout"
expect_printer_left_as_found stop

# A printer that trickles: its output let go now and then must not put the stop off.
start_stalling_printer trickle --trickle-every 100
start_under_a_shell -e "VORTANEX_LPT1=$printer"
print_until_stalled
sleep 0.5
stop_during_the_stall "a printer that trickles" 0
sleep 0.3
kill -TERM "$(cat "$VX_DIR/vx_pid")"
ended_with 143 "SIGTERM at the trickling printer"
expect_printer_left_as_found trickle trickled

pass "Device timeout after 2 s; SIGTERM, SIGINT and SIGHUP at once; modes given back; nothing sent twice; SIGTSTP at once, SIGCONT redraws and waits on for the rest"
