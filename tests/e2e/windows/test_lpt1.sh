#!/usr/bin/env bash
# LPT1 of the Windows program under wine: \\.\LPT1 is wine's device lpt1, made here a raw pty
# printer, which receives exactly the set-up line and the listing; without the device the status
# reads 255, the warning screen waits until Q, and the reason goes to standard error at the end;
# a VORTANEX_LPT1 that names a plain file, a folder or the program's own console ends the run with
# "Device unavailable"; a printer that stops taking bytes ends it with "Device timeout" after
# VORTANEX_LPT1_TIMEOUT, one that goes away with "Device unavailable".
#
#   VORTANEX_BIN=vortanex.exe VORTANEX_TOOLS=DIR WINEPREFIX=DIR bash tests/e2e/windows/test_lpt1.sh
. "$(dirname "$0")/../lib.sh"
: "${VORTANEX_TOOLS:?VORTANEX_TOOLS must name the directory of pty_printer}"
: "${WINEPREFIX:?WINEPREFIX must name the wine prefix}"

listing="$(dirname "$0")/../../data/listing_1296_20.bin"
printed="$VX_DIR/printed.bin"
device=$WINEPREFIX/dosdevices/lpt1
freq_prompt="    Required frequency of operation in MHz ?"

trap 'kill $printer_pid 2>/dev/null; rm -f "$device"; vx_cleanup' EXIT
start_pty_printer "$printed" --raw

# No device behind LPT1: not ready, Q gives up, and the reason is on standard error at the end.
rm -f "$device"
start_program -- sh -c "exec wine '$VORTANEX_BIN' 2>'$VX_DIR/stderr'"
answer_questions 1296 20 p
wait_for_row 8 "║              PRINTER IS NOT READY - PLEASE CHECK THE FOLLOWING               ║"
send_text q
wait_for_row 10 "$freq_prompt"
send_text q; send_keys Enter
assert_equal 0 "$(wait_for_exit)" "exit status"
[[ $(tr -d '\r' <"$VX_DIR/stderr") =~ ^vortanex:\ LPT1\ is\ \\\\\.\\LPT1:\ .+\;\ see\ VORTANEX_LPT1\ in\ vortanex\(1\)$ ]] ||
  fail "standard error does not say why LPT1 is not ready: [$(cat "$VX_DIR/stderr")]"
echo "standard error: $(cat "$VX_DIR/stderr")"

start_program -- wine "$VORTANEX_BIN"

# The device appears: the warning screen is gone at the next status read, and the listing is
# printed byte for byte.
answer_questions 1296 20 p
wait_for_row 8 "║              PRINTER IS NOT READY - PLEASE CHECK THE FOLLOWING               ║"
ln -s "$printer" "$device"
size=$(stat -c %s "$listing")
start=$SECONDS
while [ "$(stat -c %s "$printed")" -lt "$size" ]; do
  [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] || fail "the printer received $(stat -c %s "$printed") of $size bytes"
  sleep 0.05
done
wait_for_row 10 "$freq_prompt"
sleep 0.3
cmp "$listing" "$printed" || fail "the set-up line and listing differ from $listing"
send_text q; send_keys Enter
assert_equal 0 "$(wait_for_exit)" "exit status"

# What is no printer: a plain file (also with a status that says ready), a folder, the
# program's own console. Each ends the run with "Device unavailable", nothing written to it.
: >"$VX_DIR/listing.txt"
printf '\337' >"$VX_DIR/ready"
for case in "listing.txt|ready" "listing.txt|" ".|" "CON|" 'CONOUT$|'; do
  target=${case%|*} status=${case#*|}
  [[ $target == CON* ]] || target="Z:$VX_DIR/$target"
  settings=(-e "VORTANEX_LPT1=$target")
  [ -n "$status" ] && settings+=(-e "VORTANEX_LPT1_STATUS=Z:$VX_DIR/$status")
  start_program "${settings[@]}" -- wine "$VORTANEX_BIN"
  answer_questions 1296 20 p
  wait_for_text "Hit any key to return"
  [[ $(capture_screen) =~ Device\ unavailable\ in\ module\ VORTANEX\ at\ address ]] ||
    fail "no Device unavailable report for $target"
  [[ $(capture_screen) != *"Loop Yagi"*"Loop Yagi"* && $(capture_screen) != *"ESC"* ]] ||
    fail "the listing was written over the console for $target"
  assert_equal 0 "$(press_until_exit x)" "exit status after the report for $target"
done
assert_equal 0 "$(stat -c %s "$VX_DIR/listing.txt")" "bytes written to the plain file"

# A printer that stops taking bytes after the first listing: "Device timeout" after the time-out.
size=$(stat -c %s "$listing")
kill $printer_pid; rm -f "$device" "$printed"
start_pty_printer "$printed" --raw --stop-after "$size"
ln -s "$printer" "$device"
start_program -e VORTANEX_LPT1_TIMEOUT=2 -- wine "$VORTANEX_BIN"
answer_questions 1296 20 p
wait_for_row 10 "$freq_prompt"
answer_questions 1296 20 p
started=$SECONDS
wait_for_text "Device timeout in module" 10
[ $((SECONDS - started)) -ge 1 ] || fail "Device timeout before the time-out"
assert_equal 0 "$(press_until_exit x)" "exit status after Device timeout"

# A printer that goes away in the middle of the listing: "Device unavailable".
kill $printer_pid; rm -f "$device" "$printed"
start_pty_printer "$printed" --raw --hang-up-after 100
ln -s "$printer" "$device"
start_program -- wine "$VORTANEX_BIN"
answer_questions 1296 20 p
wait_for_text "Hit any key to return" 10
[[ $(capture_screen) =~ Device\ unavailable\ in\ module\ VORTANEX\ at\ address ]] ||
  fail "a printer that went away did not give Device unavailable"
assert_equal 0 "$(press_until_exit x)" "exit status after the printer went away"

pass "LPT1 under wine"
