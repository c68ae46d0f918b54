# Job control under a real shell: a stop signal from outside gives the terminal back exactly as it
# was (modes, cursor shown, its shape reset) and stops the program; fg continues it in raw mode
# with the whole screen drawn again, and the dialogue goes on where it was. Ctrl-Z typed at the
# keyboard stays a text key. dash takes the terminal as the program leaves it; bash puts back its
# own modes, so there the raw mode taken again after fg is what shows.
. "$(dirname "$0")/lib.sh"

export VX_DIR
prompt="    Required frequency of operation in MHz ?"
count_prompt="    How many elements are required in total?"
cursor_style_reset=$'\e[2 q'  # Se of tmux-256color
cursor_style_set=$'\e[[0-9] q'

# stops_and_goes_on SIGNAL: the program waits at the first question with "12" typed.
stops_and_goes_on() {
  local signal=$1 before recording="$VX_DIR/while_stopping"
  before=$(capture_screen)
  start_recording "$recording"
  kill -s "$signal" "$(cat "$VX_DIR/vx_pid")"
  wait_for_text "Stopped"
  stop_recording
  send_text "stty -a >'$VX_DIR/modes_stopped'; echo listed"
  send_keys Enter
  wait_for_text "listed"
  assert_same_modes "$VX_DIR/modes_before" "$VX_DIR/modes_stopped" "$shell, SIG$signal: modes while stopped"
  cursor_visible || fail "$shell, SIG$signal: cursor hidden while stopped"
  if [ "$signal" != STOP ]; then
    local sent
    sent=$(cat "$recording")
    [[ $sent == *"$cursor_style_reset"* ]] || fail "$shell, SIG$signal: cursor shape not reset"
    [[ ${sent##*"$cursor_style_reset"} != *$cursor_style_set* ]] ||
      fail "$shell, SIG$signal: cursor shape set again after its reset"
  fi
  send_text "fg"
  send_keys Enter
  wait_for_row 10 "$prompt 12"
  assert_equal "$before" "$(capture_screen)" "$shell, SIG$signal: the screen drawn again after fg"
  assert_equal "10 48" "$(cursor_position)" "$shell, SIG$signal: cursor after fg"
}

# ends_with_the_modes_as_before PID WHAT: the program PID ends, and the shell then lists the
# terminal's modes as they were before it started.
ends_with_the_modes_as_before() {
  local pid=$1 what=$2 start=$SECONDS
  while kill -0 "$pid" 2>/dev/null; do
    [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] || fail "$shell: the program did not end"
    sleep 0.05
  done
  send_text "stty -a >'$VX_DIR/modes_after'; echo ended"
  send_keys Enter
  wait_for_text "ended"
  assert_same_modes "$VX_DIR/modes_before" "$VX_DIR/modes_after" "$shell: modes after $what"
}

# run_under NAME COMMAND...: starts the shell, and in it the program; stops and continues it
# once per signal of $signals, then finishes the first answer (Enter must arrive as Enter), types
# Ctrl-Z and ends with the break key.
run_under() {
  shell=$1
  shift
  start_program -e PS1='$ ' -e ENV= -- "$@"
  wait_for_row 1 '$'
  send_text "stty -a >'$VX_DIR/modes_before'; sh -c 'echo \$\$ >\"\$VX_DIR/vx_pid\"; exec \"\$VORTANEX_BIN\"'"
  send_keys Enter
  wait_for_text "$prompt"
  send_text "12"
  wait_for_row 10 "$prompt 12"
  for signal in "${signals[@]}"; do stops_and_goes_on "$signal"; done
  send_text "96"
  send_keys Enter
  wait_for_row 13 "$count_prompt"
  send_keys C-z
  wait_for_row 13 "$count_prompt →"
  send_keys C-c
  wait_for_text "Hit any key to return to system"
  sleep 0.4  # the report drops keys typed during its pause
  send_keys Space
  ends_with_the_modes_as_before "$(cat "$VX_DIR/vx_pid")" "the run"
  cursor_visible || fail "$shell: cursor hidden after the run"
  end_session
}

# starts_in_the_background NAME COMMAND...: the program started with & stops as soon as it
# would take the terminal, using no processor time, and fg brings it up at the first question.
starts_in_the_background() {
  shell=$1
  shift
  rm -f "$VX_DIR/vx_pid"
  start_program -e PS1='$ ' -e ENV= -- "$@"
  wait_for_row 1 '$'
  send_text "stty -a >'$VX_DIR/modes_before'; sh -c 'echo \$\$ >\"\$VX_DIR/vx_pid\"; exec \"\$VORTANEX_BIN\"' &"
  send_keys Enter
  local pid state before after start=$SECONDS
  until [ -s "$VX_DIR/vx_pid" ] && pid=$(cat "$VX_DIR/vx_pid") &&
    [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = T ]; do
    [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] || fail "$shell: the program started in the background did not stop"
    sleep 0.05
  done
  before=$(vx_run_time_ns "$pid")
  sleep 1
  after=$(vx_run_time_ns "$pid")
  state=$(awk '{print $3}' "/proc/$pid/stat")
  assert_equal "T" "$state" "$shell: the program started in the background stays stopped"
  [ $(((after - before) / 1000)) -le "$VX_IDLE_LIMIT_US" ] ||
    fail "$shell: the program started in the background used $(((after - before) / 1000)) us in 1 s"
  send_text "fg"
  send_keys Enter
  wait_for_text "$prompt"
  send_text "q"
  send_keys Enter
  ends_with_the_modes_as_before "$pid" "a run begun in the background"
  end_session
}

starts_in_the_background dash dash -i
starts_in_the_background bash bash --norc --noprofile -i

signals=(TSTP TTIN TTOU)
run_under dash dash -i
signals=(TSTP STOP)
run_under bash bash --norc --noprofile -i
pass "stopped and continued under dash and bash"
