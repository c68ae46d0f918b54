# Helpers for the end-to-end tests: the real program in a private tmux server.
#
# Source it at the top of a test:   . "$(dirname "$0")/lib.sh"
# Each test gets its own tmux socket (tmux -L vortanex-<pid>-<random>) and its own scratch
# directory $VX_DIR; both are removed by a trap when the test exits, however it exits.
#
# Starting and ending
#   start_program [-s COLSxROWS] [-t TERM] [-e NAME=VALUE]... [-r FILE] [-- COMMAND ARGS...]
#       Starts $VORTANEX_BIN (or COMMAND) in a detached tmux session of the given size (default
#       80x25, no status line) with TERM (default tmux-256color) and the extra environment.
#       -r FILE records every byte the program writes to the terminal into FILE from its very
#       first byte (see also start_recording). The program runs under a small wrapper shell
#       that writes `stty -a` of the terminal before and after it into $VX_DIR/stty_before and
#       $VX_DIR/stty_after, records its exit status, and then keeps the pane open, so the screen
#       stays exactly as the program left it.
#   wait_for_exit [SECONDS]      Waits until the program has ended (default 5 s, else fail);
#                                prints its exit status (128+N when ended by signal N).
#   press_until_exit KEY [SECONDS]  Presses KEY every 0.2 s until the program ends (a key wait
#                                that first drops keys typed ahead); prints the exit status.
#   program_pid                  Prints the process id of the running program.
#   program_running              True while the program has not ended.
#   resize_terminal COLS ROWS    Resizes the pane (the program gets SIGWINCH).
#   end_session                  Ends the tmux server and the program (start_program does it
#                                too when a program from earlier in the test is still there).
#
# Keys
#   send_text TEXT               Types TEXT literally (tmux send-keys -l).
#   send_keys KEY...             Sends tmux key names: Enter, Escape, BSpace, Tab, BTab, Up,
#                                Down, Left, Right, Home, End, IC, DC, PPage, NPage, F1..F12,
#                                C-c, M-q, C-Left...
#
# The dialogue
#   answer_questions FREQUENCY COUNT DESTINATION
#                                Waits for each of the three questions of the title screen and
#                                types its answer with Enter.
#   expect_fatal_error MESSAGE [SECONDS]
#                                Waits for the fatal error report of MESSAGE and its key wait,
#                                presses a key and checks that the run ends with exit status 0.
#
# Screen
#   capture_screen [-e]          Prints the visible screen, one line per row, trailing blanks
#                                removed (-e: with colour escapes).
#   screen_row N                 Prints row N (1-based) of the screen, trailing blanks removed.
#   cursor_position              Prints "ROW COLUMN" (1-based) of the terminal cursor.
#   cursor_visible               True when the terminal cursor is shown.
#   wait_for_text TEXT [SECONDS]           Waits until TEXT appears anywhere on the screen.
#   wait_for_row N TEXT [SECONDS]          Waits until row N equals TEXT (trailing blanks
#                                          removed from the row).
#   expect_screen FIXTURE        Fails unless the whole screen, row by row, is the picture in
#                                tests/data/FIXTURE (both shown on failure).
#   colour_map                   Prints, row by row, the PC colour (0-F) of each cell that is not
#                                blank, a blank as "."; the same on any terminal that shows the
#                                same colours, however it was sent them.
#   expect_colour_map FIXTURE    Fails unless colour_map is the content of tests/data/FIXTURE.
#   expect_screen_after_the_run FIXTURE
#                                After the program has ended on a terminal of 25 rows: fails
#                                unless the screen is the picture in tests/data/FIXTURE, scrolled
#                                up one row when its last row holds anything, and the cursor at
#                                column 1 of the row below its last row that holds anything.
#   Every wait polls with a deadline (default 5 s, or $VX_TIMEOUT) and on failure prints what was
#   expected and the screen as it was, then fails the test.
#
# Recording what the terminal receives
#   start_recording FILE         From now on, appends every byte the program writes to FILE.
#   stop_recording               Stops it (waits until the recorder has written everything).
#
# Processor time
#   assert_idle SECONDS WHAT     Fails unless the program, waiting (for WHAT, in the messages),
#                                uses at most $VX_IDLE_LIMIT_US microseconds of processor time per
#                                second over SECONDS whole seconds; prints the figure.
#
# Results
#   fail MESSAGE                 Prints MESSAGE and the current screen, ends the test with 1.
#   pass [MESSAGE]               Prints "PASS ..." and ends the test with 0.
#   assert_equal EXPECTED ACTUAL MESSAGE   Fails with both values shown when they differ.
#   assert_modes_restored [MESSAGE]        Fails unless `stty -a` after the program equals
#                                          `stty -a` before it (the window size aside).
#   assert_same_modes FILE1 FILE2 MESSAGE  The same for two files of `stty -a` output.
#   quit_at_the_question [WHAT]            Answers q at the frequency question; fails unless the
#                                          program ends with status 0 and the modes restored.

set -u

: "${VORTANEX_BIN:?VORTANEX_BIN must name the program to test}"
VX_TIMEOUT=${VX_TIMEOUT:-5}
VX_SOCKET="vortanex-$$-$RANDOM"
VX_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vortanex-e2e.XXXXXX")
VX_SESSION=vx
VX_LAST_SCREEN=
# A waiting program sleeps in the kernel; 2 ms a second leaves room for a timed wake-up (the
# printer check reads the status five times a second) and none for a loop that polls.
VX_IDLE_LIMIT_US=2000
export LC_ALL=C.UTF-8
unset TMUX  # a developer's own tmux session has nothing to do with the test's

vx_cleanup() {
  tmux -L "$VX_SOCKET" kill-server >/dev/null 2>&1
  rm -rf "$VX_DIR"
}
trap vx_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

vx_tmux() { tmux -u -L "$VX_SOCKET" "$@"; }

fail() {
  echo "FAIL: $*" >&2
  if vx_tmux has-session -t "$VX_SESSION" 2>/dev/null; then
    echo "--- screen now ---" >&2
    capture_screen >&2
    echo "--- end of screen ---" >&2
  fi
  exit 1
}

pass() {
  echo "PASS${1:+: $1}"
  exit 0
}

assert_equal() {
  [ "$1" = "$2" ] || fail "$3: expected [$1], got [$2]"
}

assert_modes_restored() {
  [ -e "$VX_DIR/stty_after" ] || fail "${1:-terminal modes}: the program has not ended"
  assert_same_modes "$VX_DIR/stty_before" "$VX_DIR/stty_after" "${1:-terminal modes}"
}

quit_at_the_question() {
  local what=${1:+$1: }
  send_text "q"
  send_keys Enter
  assert_equal 0 "$(wait_for_exit)" "${what}exit status after the quit"
  assert_modes_restored "${what}terminal modes"
}

assert_same_modes() {
  local before after
  before=$(sed 's/rows [0-9]*; columns [0-9]*;//' "$1")
  after=$(sed 's/rows [0-9]*; columns [0-9]*;//' "$2")
  [ "$before" = "$after" ] || fail "$3 not restored:$(diff <(echo "$before") <(echo "$after"))"
}

start_program() {
  local size=80x25 term=tmux-256color record=
  local -a environment=()
  while [ $# -gt 0 ]; do
    case $1 in
      -s) size=$2; shift 2 ;;
      -t) term=$2; shift 2 ;;
      -e) environment+=("$2"); shift 2 ;;
      -r) record=$2; shift 2 ;;
      --) shift; break ;;
      *) fail "start_program: unknown option $1" ;;
    esac
  done
  local -a command=("$@")
  [ ${#command[@]} -gt 0 ] || command=("$VORTANEX_BIN")
  vx_tmux has-session -t "$VX_SESSION" 2>/dev/null && end_session

  printf 'set -g status off\nset -g remain-on-exit off\nset -g history-limit 0\n' >"$VX_DIR/tmux.conf"
  mkfifo "$VX_DIR/go"
  cat >"$VX_DIR/wrapper.sh" <<'WRAPPER'
dir=$1; shift
read -r _ <"$dir/go"
stty -a >"$dir/stty_before" 2>&1
# The shell's own word on a program ended by a signal ("Terminated") must not reach the screen,
# so the program runs as an asynchronous list (given back the terminal as its input; env gives it
# back SIGINT and SIGQUIT, which such a list starts with ignored) and the shell waits for it with
# its own messages sent nowhere.
exec 3>&2 4<&0 2>/dev/null
# A program that leaves the terminal's signal keys on (wine does) has Ctrl-C sent to the whole
# foreground group, this shell included: the shell ignores it and waits on.
trap '' INT QUIT
( exec 0<&4 2>&3 3>&- 4<&-; exec "$@" ) &
echo $! >"$dir/pid"
wait $!
echo $? >"$dir/status.part"
stty -a >"$dir/stty_after" 2>&1
mv "$dir/status.part" "$dir/status"
exec sleep 1000000
WRAPPER
  # A server of the same socket that is still shutting down can refuse a new session for a
  # moment, so the start is tried a few times.
  local attempt
  for attempt in 1 2 3 4 5; do
    vx_tmux -f "$VX_DIR/tmux.conf" new-session -d -s "$VX_SESSION" -x "${size%x*}" -y "${size#*x}" \
      sh "$VX_DIR/wrapper.sh" "$VX_DIR" env --default-signal=INT,QUIT TERM="$term" "${environment[@]}" "${command[@]}" &&
      break
    [ "$attempt" -lt 5 ] || fail "could not start tmux"
    sleep 0.2
  done
  [ -n "$record" ] && start_recording "$record"
  echo go >"$VX_DIR/go"
}

end_session() {
  stop_recording
  vx_tmux kill-server >/dev/null 2>&1
  rm -f "$VX_DIR/go" "$VX_DIR/pid" "$VX_DIR/status" "$VX_DIR/status.part" "$VX_DIR/stty_before" "$VX_DIR/stty_after"
}

vx_wrapper_pid() { vx_tmux display-message -p -t "$VX_SESSION" '#{pane_pid}'; }

program_pid() {
  local start=$SECONDS
  while [ ! -s "$VX_DIR/pid" ]; do
    [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] || fail "the program did not start"
    sleep 0.05
  done
  cat "$VX_DIR/pid"
}

program_running() { [ ! -e "$VX_DIR/status" ]; }

wait_for_exit() {
  local limit=${1:-$VX_TIMEOUT} start=$SECONDS
  while program_running; do
    [ $((SECONDS - start)) -lt "$limit" ] || fail "the program did not end within ${limit} s"
    sleep 0.05
  done
  cat "$VX_DIR/status"
}

resize_terminal() { vx_tmux resize-window -t "$VX_SESSION" -x "$1" -y "$2"; }

send_text() { vx_tmux send-keys -t "$VX_SESSION" -l -- "$1"; }
send_keys() { vx_tmux send-keys -t "$VX_SESSION" -- "$@"; }

capture_screen() {
  if [ "${1:-}" = -e ]; then
    vx_tmux capture-pane -p -e -t "$VX_SESSION"
  else
    vx_tmux capture-pane -p -t "$VX_SESSION"
  fi
}

screen_row() {
  local line
  line=$(capture_screen | sed -n "${1}p")
  printf '%s\n' "${line%"${line##*[! ]}"}"
}

cursor_position() {
  local xy
  xy=$(vx_tmux display-message -p -t "$VX_SESSION" '#{cursor_y} #{cursor_x}')
  echo "$((${xy% *} + 1)) $((${xy#* } + 1))"
}

cursor_visible() {
  [ "$(vx_tmux display-message -p -t "$VX_SESSION" '#{cursor_flag}')" = 1 ]
}

# vx_wait DESCRIPTION SECONDS TEST-COMMAND...: polls until the test command succeeds.
vx_wait() {
  local description=$1 limit=$2 start=$SECONDS
  shift 2
  while :; do
    VX_LAST_SCREEN=$(capture_screen)
    "$@" && return 0
    if [ $((SECONDS - start)) -ge "$limit" ]; then
      echo "--- expected: $description ---" >&2
      printf '%s\n' "$VX_LAST_SCREEN" >&2
      fail "timed out after ${limit} s waiting for $description"
    fi
    sleep 0.05
  done
}

vx_screen_has() { [[ $VX_LAST_SCREEN == *"$1"* ]]; }
vx_row_is() {
  local line
  line=$(printf '%s\n' "$VX_LAST_SCREEN" | sed -n "${1}p")
  [ "${line%"${line##*[! ]}"}" = "$2" ]
}

# vx_expect_fixture FIXTURE SHOWN: fails unless SHOWN is the content of tests/data/FIXTURE.
vx_expect_fixture() {
  local expected
  expected=$(cat "$(dirname "${BASH_SOURCE[0]}")/../data/$1")
  if [ "$2" != "$expected" ]; then
    echo "--- expected ($1) ---" >&2
    printf '%s\n' "$expected" >&2
    echo "--- shown ---" >&2
    printf '%s\n' "$2" >&2
    fail "the screen is not $1"
  fi
}
expect_screen() { vx_expect_fixture "$1" "$(capture_screen)"; }
expect_colour_map() { vx_expect_fixture "$1" "$(colour_map)"; }

expect_screen_after_the_run() {
  local file last expected row
  file="$(dirname "${BASH_SOURCE[0]}")/../data/$1"
  last=$(grep -n '[^ ]' "$file" | tail -1 | cut -d: -f1)
  if [ "$last" -ge 25 ]; then
    expected=$(tail -n +2 "$file")
    row=25
  else
    expected=$(cat "$file")
    row=$((last + 1))
  fi
  if [ "$(capture_screen)" != "$expected" ]; then
    echo "--- expected ($1, as the run leaves it) ---" >&2
    printf '%s\n' "$expected" >&2
    fail "the screen after the run is not $1"
  fi
  assert_equal "$row 1" "$(cursor_position)" "the cursor after the run (below $1)"
}

colour_map() {
  capture_screen -e | perl -e '
    binmode STDIN, ":utf8"; binmode STDOUT, ":utf8";
    my $colour = 7;  # the terminal default: light grey
    while (my $line = <STDIN>) {
      chomp $line;
      my $row = "";
      while ($line =~ /\G(?:\e\[([0-9;]*)m|(.))/gcs) {
        if (!defined $1) { $row .= $2 eq " " ? "." : sprintf("%X", $colour); next; }
        my @codes = split /;/, ($1 eq "" ? "0" : $1);
        while (@codes) {
          my $code = shift @codes;
          # The terminal numbers red 1 and blue 4, the PC blue 1 and red 4.
          my $pc = sub { my $n = shift; ($n & 2) | (($n & 1) << 2) | (($n & 4) >> 2) };
          if ($code == 0 || $code == 39) { $colour = 7; }
          elsif ($code >= 30 && $code <= 37) { $colour = $pc->($code - 30); }
          elsif ($code >= 90 && $code <= 97) { $colour = 8 + $pc->($code - 90); }
          elsif ($code == 38 && @codes >= 2 && $codes[0] == 5) {
            shift @codes; my $n = shift @codes;
            $colour = $n < 16 ? ($n & 8) + $pc->($n & 7) : $colour;
          }
        }
      }
      $row =~ s/\.+$//;
      print "$row\n";
    }'
}

wait_for_text() { vx_wait "text [$1]" "${2:-$VX_TIMEOUT}" vx_screen_has "$1"; }
wait_for_row() { vx_wait "row $1 = [$2]" "${3:-$VX_TIMEOUT}" vx_row_is "$1" "$2"; }

vx_run_time_ns() {
  local run_time _
  read -r run_time _ <"/proc/$1/schedstat"
  echo "$run_time"
}

assert_idle() {
  local seconds=$1 what=$2 pid before after used limit
  pid=$(program_pid)
  before=$(vx_run_time_ns "$pid")
  sleep "$seconds"
  after=$(vx_run_time_ns "$pid")
  used=$(((after - before) / 1000))
  limit=$((VX_IDLE_LIMIT_US * seconds))
  echo "processor time while $what, over $seconds s: $used us (at most $limit us)"
  [ "$used" -le "$limit" ] || fail "$what used $used us of processor time in $seconds s"
}

VX_RECORDING=

start_recording() {
  : >"$1"
  rm -f "$1.done"
  VX_RECORDING=$1
  vx_tmux pipe-pane -O -t "$VX_SESSION" "cat >>'$1'; : >'$1.done'"
}

stop_recording() {
  [ -n "$VX_RECORDING" ] || return 0
  vx_tmux pipe-pane -t "$VX_SESSION"
  # tmux closes the recorder's pipe; the recorder marks when it has written out what it held.
  local start=$SECONDS
  while [ ! -e "$VX_RECORDING.done" ]; do
    [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] || fail "the recorder did not finish"
    sleep 0.05
  done
  rm -f "$VX_RECORDING.done"
  VX_RECORDING=
}

# press_until_exit KEY [SECONDS]: presses KEY every fifth of a second until the program ends
# (for a key wait that first drops what was typed ahead); prints the exit status.
press_until_exit() {
  local start=$SECONDS
  while program_running; do
    [ $((SECONDS - start)) -lt "${2:-$VX_TIMEOUT}" ] || fail "the program did not end on $1"
    send_keys "$1"
    sleep 0.2
  done
  cat "$VX_DIR/status"
}

# start_pty_printer OUTPUT [OPTION...]: a pty standing in for the printer (pty_printer of
# $VORTANEX_TOOLS, given the options), which writes what it receives to OUTPUT; sets $printer,
# its device, and $printer_pid, which the test's EXIT trap ends.
start_pty_printer() {
  local output=$1
  shift
  "$VORTANEX_TOOLS/pty_printer" "$@" "$output" >"$output.path" &
  printer_pid=$!
  for _ in $(seq 100); do [ -s "$output.path" ] && break; sleep 0.05; done
  printer=$(cat "$output.path")
  [ -c "$printer" ] || fail "the pty printer did not start"
}

answer_questions() {
  wait_for_row 10 "    Required frequency of operation in MHz ?"
  send_text "$1"; send_keys Enter
  wait_for_row 13 "    How many elements are required in total?"
  send_text "$2"; send_keys Enter
  wait_for_row 16 "    Where do you want output to go         ?"
  send_text "$3"; send_keys Enter
}

expect_fatal_error() {
  wait_for_text "$1 in module" "${2:-$VX_TIMEOUT}"
  wait_for_text "Hit any key to return to system"
  program_running || fail "the program ended before the key wait"
  assert_equal 0 "$(press_until_exit x)" "exit status after \"$1\""
}
