# Every signal whose default action ends the process, sent from outside, restores the terminal
# (modes, cursor shown at the start of the row below the last screen, which stays visible), then ends
# the program by the signal's own action, so the shell sees the usual status. The faults among
# them (SEGV, BUS, FPE, ILL, TRAP, SYS, ABRT) are restored from within their handler.
. "$(dirname "$0")/lib.sh"

ulimit -c 0  # the default action of SIGQUIT and of the faults would leave a core file
top="╔$(printf '═%.0s' $(seq 78))╗"

signals=(TERM HUP INT QUIT PIPE USR1 USR2 ALRM VTALRM PROF IO PWR XCPU XFSZ STKFLT SYS ABRT SEGV BUS
  FPE ILL TRAP RTMIN RTMIN+5 RTMAX)
for signal in "${signals[@]}"; do
  start_program
  wait_for_text "Required frequency of operation in MHz ?"
  send_text "12"
  wait_for_text "Required frequency of operation in MHz ? 12"
  kill -s "$signal" "$(program_pid)"
  number=$(kill -l "$signal")
  assert_equal $((128 + number)) "$(wait_for_exit)" "SIG$signal: exit status"
  assert_modes_restored "SIG$signal: terminal modes"
  cursor_visible || fail "SIG$signal: cursor left hidden"
  assert_equal "25 1" "$(cursor_position)" "SIG$signal: cursor position"
  assert_equal "$top" "$(screen_row 1)" "SIG$signal: the last screen stays"
  assert_equal "    Required frequency of operation in MHz ? 12" "$(screen_row 10)" "SIG$signal: row 10"
  end_session
done
# A fault after the terminal was handed back and taken again (a stop that the system discards:
# nobody in the wrapper's process group could continue it), and a fault on a terminal type with
# no bytes to send back (adm3a: no sgr0, no cnorm), still give the modes back.
for case in "tmux-256color SIGTSTP" "adm3a no-stop"; do
  read -r term stop <<<"$case"
  start_program -t "$term"
  # adm3a's cursor moves are not tmux's, but the text of the title screen arrives all the same.
  wait_for_text "Range 130 MHz - 2500 MHz"
  if [ "$stop" != no-stop ]; then
    kill -s "${stop#SIG}" "$(program_pid)"
    send_text "12"  # echoed once the terminal is taken again
    wait_for_text "Required frequency of operation in MHz ? 12"
  fi
  kill -s SEGV "$(program_pid)"
  assert_equal $((128 + $(kill -l SEGV))) "$(wait_for_exit)" "TERM=$term, $stop, SIGSEGV: exit status"
  assert_modes_restored "TERM=$term, $stop, SIGSEGV: terminal modes"
  end_session
done
pass "${#signals[@]} signals restore the terminal, also after a stop and on a terminal type without sgr0 and cnorm"
