#!/usr/bin/env bash
# LPT1 of the Windows program under wine: \\.\LPT1 is wine's device lpt1, made here a raw pty
# printer, which receives exactly the set-up line and the listing; without the device the status
# reads 255 and the warning screen waits until Q; a VORTANEX_LPT1 that names a plain file ends
# the run with "Device unavailable".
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

# No device behind LPT1: not ready, and Q gives up.
rm -f "$device"
start_program -- wine "$VORTANEX_BIN"
answer_questions 1296 20 p
wait_for_row 8 "║              PRINTER IS NOT READY - PLEASE CHECK THE FOLLOWING               ║"
send_text q
wait_for_row 10 "$freq_prompt"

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

# A plain file is no printer.
: >"$VX_DIR/listing.txt"
printf '\337' >"$VX_DIR/ready"
start_program -e "VORTANEX_LPT1=Z:$VX_DIR/listing.txt" -e "VORTANEX_LPT1_STATUS=Z:$VX_DIR/ready" -- wine "$VORTANEX_BIN"
answer_questions 1296 20 p
wait_for_text "Hit any key to return"
[[ $(capture_screen) =~ Device\ unavailable\ in\ module\ VORTANEX\ at\ address ]] || fail "no Device unavailable report"
assert_equal 0 "$(press_until_exit x)" "exit status after the report"
assert_equal 0 "$(stat -c %s "$VX_DIR/listing.txt")" "bytes written to the plain file"

pass "LPT1 under wine"
