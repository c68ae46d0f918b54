#!/usr/bin/env bash
# LPT1 through a print scheduler: a cupsd of the test's own (its configuration folder under
# $VX_DIR, listening on 127.0.0.1 only), whose default queue Office points at a real IPP printer
# (ippeveprinter), and its queue Lab at another. Without VORTANEX_LPT1, on a machine without a
# parallel port, LPT1 is the default queue; cups:Lab reaches its queue with CUPS_SERVER given as
# an address; with no default queue LPT1 stays /dev/lp0, and standard error says why it is not
# ready. A scheduler
# stopped (SIGSTOP) holds neither the warning screen, nor Q, nor SIGTERM, and the job times out.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/ipp_stand_ins.sh"
PATH="$PATH:/usr/sbin"

listing="$(dirname "$0")/../data/listing_1296_20.bin"
title_row="    Required frequency of operation in MHz ?"
warning_row="║              PRINTER IS NOT READY - PLEASE CHECK THE FOLLOWING               ║"
if [ -e /dev/parport0 ] || [ -e /dev/lp0 ]; then
  echo "SKIP: this machine has a parallel port, which the default rule takes before any queue"
  exit 0
fi
[ "$(id -u)" = 0 ] || { echo "SKIP: the private cupsd runs its backends as lp, which needs root"; exit 0; }

mkdir -p "$VX_DIR/home"
start_bus
start_scheduler
for queue in Office Lab; do
  start_printer "$queue"
  lpadmin -h "$scheduler" -p "$queue" -E -v "$printer_uri" -m raw 2>/dev/null || fail "lpadmin could not add $queue"
done
lpadmin -h "$scheduler" -d Office || fail "lpadmin could not make Office the default queue"

# print_and_expect WHAT QUEUE SETTING...: a run with the settings prints one listing, which
# reaches the printer of QUEUE, byte for byte.
print_and_expect() {
  local what=$1 queue=$2 start=$SECONDS document
  shift 2
  start_program -e "HOME=$VX_DIR/home" -e "CUPS_SERVER=$scheduler" "$@"
  answer_questions 1296 20 p
  wait_for_row 10 "$title_row" 10
  send_text q; send_keys Enter
  assert_equal 0 "$(wait_for_exit)" "$what: exit status"
  until [ -n "$(spooled "$queue")" ]; do
    [ $((SECONDS - start)) -lt 10 ] || fail "$what: the listing did not reach the printer"
    sleep 0.1
  done
  document=$(spooled "$queue")
  cmp "$listing" "$document" || fail "$what: the printer did not get the listing"
}

print_and_expect "the default queue without VORTANEX_LPT1" Office
print_and_expect "cups:Lab with CUPS_SERVER an address" Lab -e VORTANEX_LPT1=cups:Lab

# No default queue (no scheduler there): LPT1 is /dev/lp0 as before, not ready.
start_with_stderr -e "HOME=$VX_DIR/home" -e "CUPS_SERVER=127.0.0.1:$(free_port)"
answer_questions 1296 20 p
wait_for_row 8 "$warning_row" 2
send_text Q
wait_for_row 10 "$title_row" 1
send_text q; send_keys Enter
assert_equal 0 "$(wait_for_exit)" "no default queue: exit status"
stderr_says "vortanex: LPT1 is "

# The scheduler stopped.
kill -STOP "$scheduler_pid"
start_program -e "HOME=$VX_DIR/home" -e "CUPS_SERVER=$scheduler" -e VORTANEX_LPT1=cups:Office
answer_questions 1296 20 p
started=$(date +%s%N)
wait_for_row 8 "$warning_row" 2
elapsed=$((($(date +%s%N) - started) / 1000000))
[ "$elapsed" -le 700 ] || fail "the warning screen came $elapsed ms after P with the scheduler stopped"
send_text Q
wait_for_row 10 "$title_row" 1
answer_questions 1296 20 p
wait_for_row 8 "$warning_row" 2
kill -TERM "$(program_pid)"
assert_equal 143 "$(wait_for_exit 1)" "exit status after SIGTERM with the scheduler stopped"
assert_modes_restored "terminal modes after SIGTERM with the scheduler stopped"
printf '\337' >"$VX_DIR/ready"
start_program -e "HOME=$VX_DIR/home" -e "CUPS_SERVER=$scheduler" -e VORTANEX_LPT1=cups:Office \
  -e VORTANEX_LPT1_TIMEOUT=1 -e "VORTANEX_LPT1_STATUS=$VX_DIR/ready"
answer_questions 1296 20 p
expect_fatal_error "Device timeout" 3
kill -CONT "$scheduler_pid"

stop_started
pass "the default queue by the default rule, a queue by its name, no default queue, a stopped scheduler"
