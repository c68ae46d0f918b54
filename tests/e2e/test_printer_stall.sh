#!/usr/bin/env bash
# A printer that stops taking bytes: a pty printer whose output is suspended once the first
# listing has arrived (as a serial printer holding CTS low). The second listing of the run waits
# on it without using the processor; after VORTANEX_LPT1_TIMEOUT seconds the run ends with
# "Device timeout", and SIGTERM, SIGINT or SIGHUP ends the wait at once. Either way the terminal
# and the printer's modes are as they were, and the printer has exactly the first listing.
. "$(dirname "$0")/lib.sh"
: "${VORTANEX_TOOLS:?VORTANEX_TOOLS must name the directory of the test tools}"

listing="$(dirname "$0")/../data/listing_1296_20.bin"
size=$(stat -c %s "$listing")
printer_pid=
trap '[ -n "$printer_pid" ] && kill $printer_pid 2>/dev/null; vx_cleanup' EXIT

# start_stalling_printer NAME: a pty printer that stops after one listing; sets $printer.
start_stalling_printer() {
  [ -n "$printer_pid" ] && { kill $printer_pid 2>/dev/null; wait $printer_pid 2>/dev/null; }
  printed="$VX_DIR/$1.bin"
  start_pty_printer "$printed" --stop-after "$size"
  stty -a -F "$printer" >"$VX_DIR/$1.modes_before"
}

# print_until_stalled: one listing through, then the second one stalls.
print_until_stalled() {
  answer_questions 1296 20 p
  wait_for_row 10 "    Required frequency of operation in MHz ?"
  answer_questions 1296 20 p
}

expect_printer_left_as_found() {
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

pass "Device timeout after 2 s; SIGTERM, SIGINT and SIGHUP at once; modes given back; nothing sent twice"
