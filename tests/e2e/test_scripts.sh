# Vortanex in scripts: one design on standard output in each format, the NEC-2 deck run through
# the real nec2c, the analysis's table against what nec2c prints for that deck, and the
# analysis's ends: no nec2c, a time limit, SIGTERM and Ctrl-C, with nothing left behind; Ctrl-Z
# stops it and fg continues it.
. "$(dirname "$0")/lib.sh"
repo=$(cd "$(dirname "$0")/../.." && pwd)

# run ARGUMENT...: the program without a terminal; sets status, and out and err (the files).
run() {
  status=0
  timeout 60 setsid -w "$VORTANEX_BIN" "$@" </dev/null >"$VX_DIR/out" 2>"$VX_DIR/err" || status=$?
}

# The listing: the printer's bytes less the set-up line and the control bytes, every line ended.
run --frequency 1296 --elements 20
assert_equal 0 "$status" "exit status of the listing"
{ tail -c +7 "$repo/tests/data/listing_1296_20.bin" | tr -d '\r'; echo; } >"$VX_DIR/expected"
cmp -s "$VX_DIR/expected" "$VX_DIR/out" || fail "the listing differs: $(diff "$VX_DIR/expected" "$VX_DIR/out" | head)"
assert_equal 46 "$(wc -l <"$VX_DIR/out")" "lines of the listing"
assert_equal "" "$(cat "$VX_DIR/err")" "standard error of the listing"
# The same with "--" ending the options and with abbreviations.
run --freq=1296 --el 20 --form listing -- 2>/dev/null
[ "$status" = 2 ] || fail "--el should be ambiguous (--elements, --element-diameter)"
run --freq=1296 --elements 20 --form listing --
assert_equal 0 "$status" "exit status with abbreviations and --"
cmp -s "$VX_DIR/expected" "$VX_DIR/out" || fail "abbreviated options give another listing"

run --frequency 1296 --elements 20 --format json
assert_equal 0 "$status" "exit status of json"
python3 - "$VX_DIR/out" <<'PY' || fail "the JSON does not hold the design"
import json, sys
design = json.load(open(sys.argv[1]))
assert design["inputs"]["frequency_shown"] == "1296.000"
dimensions = {d["name"]: d for d in design["dimensions"]}
assert len(dimensions) == 16
assert dimensions["reflector_circumference"]["inches_shown"] == "9.67"
assert dimensions["boom_length"]["millimetres_shown"] == "1418.3"
assert dimensions["boom_length"]["inches"] == 55.839996859586854
PY
run --frequency 1296 --elements 20 --format csv
assert_equal 17 "$(wc -l <"$VX_DIR/out")" "lines of the csv"

# The deck runs through nec2c; the analysis's line at 1296 MHz has nec2c's figures for it.
run --frequency 1296 --elements 20 --format nec
assert_equal 0 "$status" "exit status of the deck"
cp "$VX_DIR/out" "$VX_DIR/design.nec"
(cd "$VX_DIR" && timeout 60 nec2c -idesign.nec -odesign.out) || fail "nec2c refused the deck"
read -r gain back < <(awk '/RADIATION PATTERNS/ { n++ } n == 1 && $1 == "90.00" && $2 == "0.00" { g = $5 }
  n == 1 && $1 == "90.00" && $2 == "180.00" { b = $5 } END { print g, b }' "$VX_DIR/design.out")
read -r resistance reactance < <(awk '/ANTENNA INPUT PARAMETERS/ { getline; getline; getline; print $7, $8 }' "$VX_DIR/design.out")
[ -n "$gain" ] && [ -n "$resistance" ] || fail "no figures in nec2c's output"
expected_line=$(awk -v g="$gain" -v b="$back" -v r="$resistance" -v x="$reactance" 'BEGIN {
  s = x < 0 ? "-" : "+"; if (x < 0) x = -x
  printf "1296.000 %.2f %.2f %.1f %s j%.1f\n", g, g - b, r, s, x }')
run --frequency 1296 --elements 20 --analyse --svg "$VX_DIR/picture.svg"
assert_equal 0 "$status" "exit status of the analysis"
assert_equal "" "$(cat "$VX_DIR/err")" "standard error of the analysis when it is not a terminal"
assert_equal 13 "$(grep -cE '^ *[0-9]+\.[0-9]{3} ' "$VX_DIR/out")" "steps of the sweep"
found_line=$(awk '$1 == "1296.000" { print $1, $2, $3, $4, $5, $6 }' "$VX_DIR/out")
assert_equal "$expected_line" "$found_line" "the design frequency's line against nec2c's own figures"
grep -q "beamwidth is [0-9.]* degrees in the E plane, [0-9.]* in the H plane" "$VX_DIR/out" || fail "no beamwidths"
grep -q "⣀\|⠉\|⡇" "$VX_DIR/out" || fail "no braille plot"
grep -q "</svg>" "$VX_DIR/picture.svg" || fail "no SVG picture"

# Without nec2c, and past the time limit: a clear message, nothing left in TMPDIR.
mkdir -p "$VX_DIR/empty" "$VX_DIR/tmp" "$VX_DIR/bin"
status=0
PATH="$VX_DIR/empty" "$VORTANEX_BIN" --frequency 1296 --elements 20 --analyse >"$VX_DIR/out" 2>"$VX_DIR/err" || status=$?
assert_equal 69 "$status" "exit status without nec2c"
assert_equal "vortanex: the analysis needs nec2c (Debian: apt-get install nec2c)" "$(cat "$VX_DIR/err")" "message without nec2c"
# A stand-in nec2c that notes its process id and waits.
cat >"$VX_DIR/bin/nec2c" <<SH
#!/bin/sh
echo \$\$ >>"$VX_DIR/pids"
exec sleep 60
SH
chmod +x "$VX_DIR/bin/nec2c"
status=0
TMPDIR="$VX_DIR/tmp" PATH="$VX_DIR/bin:$PATH" \
  "$VORTANEX_BIN" --frequency 1296 --elements 20 --analyse --time-limit 1 >"$VX_DIR/out" 2>"$VX_DIR/err" || status=$?
assert_equal 1 "$status" "exit status past the time limit"
assert_equal "vortanex: nec2c did not finish within 1 second (--time-limit SECONDS sets the limit)" "$(cat "$VX_DIR/err")" "message past the time limit"
assert_equal "" "$(ls -A "$VX_DIR/tmp")" "what the timed-out analysis left in TMPDIR"

# no_stand_in_left: every stand-in nec2c has ended and TMPDIR is empty.
no_stand_in_left() {
  local pid
  for pid in $(cat "$VX_DIR/pids"); do
    ! kill -0 "$pid" 2>/dev/null || fail "nec2c $pid still runs after $1"
  done
  assert_equal "" "$(ls -A "$VX_DIR/tmp")" "what the analysis left in TMPDIR after $1"
}
no_stand_in_left "the time limit"

: >"$VX_DIR/pids"
TMPDIR="$VX_DIR/tmp" PATH="$VX_DIR/bin:$PATH" "$VORTANEX_BIN" --frequency 1296 --elements 20 --analyse \
  >"$VX_DIR/out" 2>"$VX_DIR/err" &
program=$!
for _ in $(seq 50); do [ -s "$VX_DIR/pids" ] && break; sleep 0.1; done
[ -s "$VX_DIR/pids" ] || fail "the analysis started no nec2c"
kill -TERM "$program"
status=0
wait "$program" || status=$?
assert_equal 143 "$status" "exit status after SIGTERM (ended by the signal)"
no_stand_in_left "SIGTERM"

# In a terminal: the progress bar on standard error while it runs; Ctrl-C ends it all.
: >"$VX_DIR/pids"
start_program -e TMPDIR="$VX_DIR/tmp" -e PATH="$VX_DIR/bin:$PATH" -- \
  "$VORTANEX_BIN" --frequency 1296 --elements 20 --analyse
wait_for_text "nec2c [....."
wait_for_text "] 0/13 steps"
send_keys C-c
assert_equal 130 "$(wait_for_exit)" "exit status after Ctrl-C"
no_stand_in_left "Ctrl-C"

# Under a shell with job control: Ctrl-Z stops the analysis and gives the shell back, fg goes on.
: >"$VX_DIR/pids"
rm -f "$VX_DIR/vx_pid"
start_program -e PS1='$ ' -e ENV= -e TMPDIR="$VX_DIR/tmp" -e PATH="$VX_DIR/bin:$PATH" -- dash -i
wait_for_row 1 '$'
send_text "sh -c 'echo \$\$ >$VX_DIR/vx_pid; exec $VORTANEX_BIN --frequency 1296 --elements 20 --analyse'"
send_keys Enter
wait_for_text "] 0/13 steps"
send_keys C-z
wait_for_text "Stopped"
analysis=$(cat "$VX_DIR/vx_pid")
assert_equal T "$(awk '{print $3}' "/proc/$analysis/stat")" "the analysis after Ctrl-Z"
send_text "fg"
send_keys Enter
start=$SECONDS
while [ "$(awk '{print $3}' "/proc/$analysis/stat")" = T ]; do
  [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] || fail "fg did not continue the analysis"
  sleep 0.05
done
send_keys C-c
start=$SECONDS
while kill -0 "$analysis" 2>/dev/null; do
  [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] || fail "Ctrl-C after fg did not end the analysis"
  sleep 0.05
done
no_stand_in_left "Ctrl-Z, fg and Ctrl-C"
pass "scripts: listing, json, csv, the deck through nec2c, the analysis and its ends, stopped and continued"
