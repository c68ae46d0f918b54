#!/usr/bin/env bash
# Keys cost no needless system calls: a paste of 10,000 characters at the frequency question is
# taken in with at most 1,000 read() calls (about one per chunk the terminal delivers) and written
# with at most one write() per read plus one per screen update (the answer takes 255 characters,
# 16 groups of typed-ahead keys; the bells of the groups that do not fit go with them), and each
# pass of the printer warning screen makes at most 4 system calls: the status read (open, read,
# close of the status file) and the wait.
. "$(dirname "$0")/lib.sh"

reads_so_far() { sed -n 's/^syscr: //p' "/proc/$1/io"; }
writes_so_far() { sed -n 's/^syscw: //p' "/proc/$1/io"; }

# Waits until the program has made no read() for half a second.
wait_until_reads_settle() {
  local last now start=$SECONDS
  last=$(reads_so_far "$1")
  while :; do
    sleep 0.5
    now=$(reads_so_far "$1")
    [ "$now" = "$last" ] && return 0
    last=$now
    [ $((SECONDS - start)) -lt 20 ] || fail "the program kept reading"
  done
}

start_program
wait_for_text "Required frequency of operation in MHz ?"
pid=$(program_pid)
wait_until_reads_settle "$pid"
before=$(reads_so_far "$pid")
writes_before=$(writes_so_far "$pid")
for _ in $(seq 1000); do printf '1234567890'; done >"$VX_DIR/paste"
vx_tmux load-buffer -b paste "$VX_DIR/paste"
vx_tmux paste-buffer -b paste -t "$VX_SESSION"
wait_for_text "Required frequency of operation in MHz ? 1234567890"
wait_until_reads_settle "$pid"
reads=$(($(reads_so_far "$pid") - before))
writes=$(($(writes_so_far "$pid") - writes_before))
echo "read() and write() calls for a paste of 10,000 characters: $reads, $writes"
[ "$reads" -le 1000 ] || fail "the paste took $reads reads"
[ "$writes" -le $((reads + 16)) ] || fail "the paste took $writes writes for $reads reads"
end_session

printf '\0' >"$VX_DIR/lpt1.status"  # a printer that is not ready
start_program -e VORTANEX_LPT1_STATUS="$VX_DIR/lpt1.status" -- strace -qq -o "$VX_DIR/trace" -- "$VORTANEX_BIN"
answer_questions 1296 20 p
wait_for_text "PRINTER IS NOT READY - PLEASE CHECK THE FOLLOWING"
sleep 1.5
send_text q
wait_for_text "Required frequency of operation in MHz ?"
# The calls of each pass: from one 200 ms wait to the next, taking the steady passes. The wait is
# poll(), or select() in the generic POSIX build (pselect6 to the kernel).
calls=$(awk '/^(poll\(.*, 200\)|pselect6\(.*tv_nsec=200000000\}, NULL\)) = 0 \(Timeout\)/ { if (started) print count; started = 1; count = 0; next }
             started { count++ }' "$VX_DIR/trace" | sed -n '2,4p' | sort -n | tail -1)
[ -n "$calls" ] || fail "no passes of the warning screen in the trace"
echo "system calls per pass of the printer warning screen: $((calls + 1))"
[ $((calls + 1)) -le 4 ] || fail "a pass made $((calls + 1)) system calls: $(tail -12 "$VX_DIR/trace")"
send_text q
send_keys Enter
assert_equal 0 "$(wait_for_exit)" "exit status after the quit"
pass "no needless system calls while keys and the printer are awaited"
