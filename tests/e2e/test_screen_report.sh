#!/usr/bin/env bash
# The two report pages as a user reaches them: the road 1296 MHz, 20 elements, screen; the flip
# to page 2 and what the terminal is sent for it; restart and quit on either page; keys that do
# nothing; a flip typed ahead; no processor time while a page waits; and the pages with the
# escape sequences of other terminal types.
#
# Each road runs in its own invocation of this script, so each program has its own terminal.
if [ $# -eq 0 ]; then
  for road in road largest type_ahead other_terminals; do
    echo "=== $road"
    bash "$0" "$road" || exit 1
  done
  echo "PASS: screen report"
  exit 0
fi
. "$(dirname "$0")/lib.sh"

freq_prompt="    Required frequency of operation in MHz ?"
page_title() {
  echo "║                        Loop Yagi Construction Details              PAGE $1    ║"
}

# wait_for_page N FIXTURE: page N is drawn, then the whole screen is checked.
wait_for_page() {
  local other=$((3 - $1))
  wait_for_row 2 "$(page_title "$1")"
  wait_for_row 25 "    Press ($other) for Page $other of information, (R) to restart, or (Q) to quit"
  expect_screen "$2"
}

# recorded_has FILE TEXT: the bytes recorded in FILE contain TEXT.
recorded_has() { LC_ALL=C grep -qF -- "$2" "$1"; }

# wait_for_recorded FILE TEXT: the program has written TEXT since the recording began.
wait_for_recorded() {
  local start=$SECONDS
  until recorded_has "$1" "$2"; do
    [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] || fail "the terminal was never sent [$2]"
    sleep 0.05
  done
}

# The road of a typical use: 1296, 20, s; page 1 waits idle; 2; R; q at the frequency question.
road() {
  start_program
  answer_questions 1296 20 s
  wait_for_page 1 page1_1296_20.txt
  assert_equal "║       Circumference of Reflector .......  9.67 inches or  245.6 mm           ║" \
    "$(screen_row 8)" "the reflector circumference in inches and millimetres"

  assert_idle 3 "page 1 waits"
  cursor_visible && fail "a cursor shows while the page waits"

  # A resize makes the terminal layer forget what it showed: page 1 is drawn again from a cleared
  # terminal, which gives the size of a whole page to set against the flip.
  start_recording "$VX_DIR/full_page_1"
  resize_terminal 80 26
  wait_for_recorded "$VX_DIR/full_page_1" "(Q) to quit"
  sleep 0.2
  stop_recording
  resize_terminal 80 25
  sleep 0.2
  wait_for_page 1 page1_1296_20.txt
  full_bytes=$(wc -c <"$VX_DIR/full_page_1")
  echo "bytes sent to draw page 1 on a cleared terminal: $full_bytes"

  start_recording "$VX_DIR/flip_to_2"
  send_text 2
  wait_for_page 2 page2_1296_20.txt
  assert_equal "║ * Boom length for 20 elements is   55.84 inches or  1418.3 mm.               ║" \
    "$(screen_row 8)" "the boom length in inches and millimetres"
  sleep 0.2
  stop_recording
  flip_bytes=$(wc -c <"$VX_DIR/flip_to_2")
  echo "bytes sent for the flip from page 1 to page 2: $flip_bytes"
  # Only the cells that differ travel: nothing the two pages share is sent again.
  for shared in "Loop Yagi" "Construction Details" "Designed operating frequency" \
    "Total number of elements" "of information, (R) to restart" "══════"; do
    recorded_has "$VX_DIR/flip_to_2" "$shared" && fail "the flip sent [$shared] again"
  done
  recorded_has "$VX_DIR/flip_to_2" "Boom length" || fail "the flip did not send the boom line"
  [ "$flip_bytes" -lt "$full_bytes" ] || fail "the flip sent $flip_bytes bytes, a whole page $full_bytes"

  send_text R
  wait_for_row 10 "$freq_prompt"
  wait_for_text "Design program for Loop Yagi's operating between 130 MHz and 2.5 GHz"
  assert_equal "" "$(screen_row 13)" "no element-count question yet after the restart"
  assert_equal "" "$(screen_row 16)" "no destination question yet after the restart"
  assert_equal "" "$(screen_row 25)" "the page prompt is gone after the restart"
  send_text q; send_keys Enter
  assert_equal 0 "$(wait_for_exit)" "exit status of the quit after the restart"
}

# The largest values; keys that do nothing; q on page 2 leaves page 2 on the screen.
largest() {
  start_program
  answer_questions 130 99 S
  wait_for_page 1 page1_130_99.txt
  send_text 1x
  send_keys Escape Enter Space Up F1
  sleep 0.5
  expect_screen page1_130_99.txt
  send_text 2
  wait_for_page 2 page2_130_99.txt
  send_text 2
  send_keys Down F5
  sleep 0.5
  expect_screen page2_130_99.txt
  send_text q
  assert_equal 0 "$(wait_for_exit)" "exit status of q on page 2"
  expect_screen_after_the_run page2_130_99.txt
  cursor_visible || fail "the cursor is hidden after the program ended"
}

# 2 and 1 typed ahead show page 2 and then page 1 again; r on page 1; Q on page 1.
type_ahead() {
  start_program
  answer_questions 2500 6 s
  wait_for_page 1 page1_2500_6.txt
  start_recording "$VX_DIR/flip_and_back"
  send_text 21
  wait_for_recorded "$VX_DIR/flip_and_back" "Circumference"
  wait_for_page 1 page1_2500_6.txt
  stop_recording
  recorded_has "$VX_DIR/flip_and_back" "Boom length" || fail "page 2 was never shown"
  send_text r
  wait_for_row 10 "$freq_prompt"
  answer_questions 2500 6 s
  wait_for_page 1 page1_2500_6.txt
  send_text Q
  assert_equal 0 "$(wait_for_exit)" "exit status of Q on page 1"
  expect_screen_after_the_run page1_2500_6.txt
}

# The same pages through the escape sequences of other terminal types: erases and relative moves
# of xterm, the Linux console's eight colours with bold.
other_terminals() {
  for term in xterm-256color linux; do
    start_program -t "$term"
    answer_questions 1296 20 s
    wait_for_page 1 page1_1296_20.txt
    send_text 2
    wait_for_page 2 page2_1296_20.txt
    send_text 1
    wait_for_page 1 page1_1296_20.txt
    send_text q
    assert_equal 0 "$(wait_for_exit)" "$term: exit status of q on page 1"
    end_session
  done
}

"$1"
pass "$1"
