#!/usr/bin/env bash
# Print queue and network printer settings that cannot name a printer end the run at the start
# with exit status 2 and a message, before the terminal is touched; a libcups that lacks one of
# the functions the port calls (a stub through a library path of the test's own) counts as no
# libcups: "Device unavailable", and standard error says which function is missing.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/ipp_stand_ins.sh"

# SETTING|WHAT THE MESSAGE SAYS
refused=(
  "ipp://|name the printer's host"
  "ipp:///ipp/print|name the printer's host"
  "ipps://printer:99999/ipp/print|the port is a number from 1 to 65535"
  "ipp://printer:0/ipp/print|the port is a number from 1 to 65535"
  "ipp://printer:-5/ipp/print|the port is a number from 1 to 65535"
  "ipp://printer:/ipp/print|the port is a number from 1 to 65535"
  "ipp://office printer/ipp/print|a printer's name or address holds no blank or control character"
  "cups:Office Laser|a printer's name or address holds no blank or control character"
  "cups:Office/Laser|a print queue's name holds none of"
)
for case in "${refused[@]}"; do
  IFS='|' read -r setting message <<<"$case"
  status=0
  VORTANEX_LPT1=$setting "$VORTANEX_BIN" </dev/null >"$VX_DIR/out" 2>"$VX_DIR/err" || status=$?
  assert_equal 2 "$status" "exit status with VORTANEX_LPT1=\"$setting\""
  grep -qF "vortanex: VORTANEX_LPT1 is \"$setting\": $message" "$VX_DIR/err" ||
    fail "VORTANEX_LPT1=\"$setting\": the message is [$(cat "$VX_DIR/err")]"
  [ ! -s "$VX_DIR/out" ] || fail "VORTANEX_LPT1=\"$setting\": wrote to standard output"
done

# Settings that may name a printer are taken (the run reaches the title screen).
for setting in "ipp://printer/ipp/print" "ipps://[::1]:8631/ipp/print" "ipp://user@printer:631" "cups:" "cups:Office_Laser"; do
  start_program -e "VORTANEX_LPT1=$setting"
  wait_for_row 10 "    Required frequency of operation in MHz ?" 3
  send_text q; send_keys Enter
  assert_equal 0 "$(wait_for_exit)" "exit status with VORTANEX_LPT1=\"$setting\""
done

# A libcups with only cupsGetDestWithURI, which finds a printer.
mkdir -p "$VX_DIR/lib"
cat >"$VX_DIR/stub.c" <<'C'
struct dest { char *name, *instance; int is_default, num_options; void *options; };
static struct dest printer = {"printer", 0, 0, 0, 0};
void *cupsGetDestWithURI(const char *name, const char *uri) { (void)name; (void)uri; return &printer; }
C
cc -shared -fPIC -o "$VX_DIR/lib/libcups.so.2" "$VX_DIR/stub.c" || fail "could not build the stub libcups"
stub_settings=(-e "LD_LIBRARY_PATH=$VX_DIR/lib" -e "VORTANEX_LPT1=ipp://127.0.0.1:9/ipp/print")
# The status read from the printer: not ready, and why on standard error.
start_with_stderr "${stub_settings[@]}"
answer_questions 1296 20 p
wait_for_row 8 "║              PRINTER IS NOT READY - PLEASE CHECK THE FOLLOWING               ║" 3
send_text Q
wait_for_row 10 "    Required frequency of operation in MHz ?" 2
send_text q; send_keys Enter
assert_equal 0 "$(wait_for_exit)" "exit status with the stub libcups"
stderr_says "vortanex: LPT1 is ipp://127.0.0.1:9/ipp/print: libcups.so.2 has no "
# The status taken as ready: the job finds no libcups.
printf '\337' >"$VX_DIR/ready"
start_with_stderr "${stub_settings[@]}" -e "VORTANEX_LPT1_STATUS=$VX_DIR/ready"
answer_questions 1296 20 p
expect_fatal_error "Device unavailable" 3
stderr_says "vortanex: LPT1 is ipp://127.0.0.1:9/ipp/print: libcups.so.2 has no "

pass "settings that cannot name a printer refused at the start; a libcups without every function is no libcups"
