# The title screen in a real terminal, with many and with eight colours; after a quit the screen
# stays, the cursor stands where the grid cursor is and is shown, and the terminal modes are as
# they were. Waiting for a key costs no processor time.
. "$(dirname "$0")/lib.sh"

top="╔$(printf '═%.0s' $(seq 78))╗"
bottom="╚$(printf '═%.0s' $(seq 78))╝"

write_calls() { # write system calls the program has made so far
  sed -n 's/^syscw: //p' "/proc/$1/io"
}

for term in tmux-256color screen; do
  start_program -t "$term"
  wait_for_row 1 "$top"
  wait_for_row 5 "$bottom"
  for row in 2 3 4; do
    line=$(capture_screen | sed -n "${row}p")
    [ "${line:0:1}" = "║" ] && [ "${line:79:1}" = "║" ] && [ ${#line} -eq 80 ] ||
      fail "$term: row $row is not a side of the frame: [$line]"
  done
  wait_for_text "Required frequency of operation in MHz ?"
  # The whole title screen, as the browser test expects it too.
  [ "$(capture_screen)" = "$(cat "$(dirname "$0")/../data/title_screen.txt")" ] ||
    fail "$term: the title screen is not tests/data/title_screen.txt"
  # Light green: a bright colour of its own, or bold green on eight colours.
  case $term in
    tmux-256color) frame_colour=$'\e[92m' ;;
    screen) frame_colour=$'\e[1m\e[32m' ;;
  esac
  [[ $(capture_screen -e | sed -n 1p) == "$frame_colour╔"* ]] ||
    fail "$term: the frame is not light green: $(capture_screen -e | sed -n 1p | cat -v | cut -c1-40)"
  assert_equal "10 46" "$(cursor_position)" "$term: cursor at the answer"
  cursor_visible || fail "$term: no cursor while a line is typed"

  if [ "$term" = tmux-256color ]; then
    pid=$(program_pid)
    # One write for the whole first screen, one for the echo of a typed key.
    assert_equal 1 "$(write_calls "$pid")" "writes for the first screen"
    send_text "4"
    wait_for_text "Required frequency of operation in MHz ? 4"
    assert_equal 2 "$(write_calls "$pid")" "writes after one typed key"
    send_keys BSpace
    wait_for_row 10 "    Required frequency of operation in MHz ?"

    assert_idle 2 "the question waits for a key"
  fi

  quit_at_the_question "$term"
  cursor_visible || fail "$term: cursor left hidden"
  assert_equal "25 1" "$(cursor_position)" "$term: cursor after the quit"
  assert_equal "$top" "$(screen_row 1)" "$term: the last screen stays"
  end_session
done
pass "title screen drawn and terminal restored with tmux-256color and screen"
