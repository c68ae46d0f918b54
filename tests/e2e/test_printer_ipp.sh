#!/usr/bin/env bash
# LPT1 redirected to a network printer: a real IPP printer (ippeveprinter) on this machine, on
# loopback only, with a private D-Bus system bus for it. Each listing of a run arrives as one
# job named after the design, byte for byte the listing; the text format arrives without the
# page-length command (here over ipps://); a printer that cannot be reached keeps the warning
# screen up until Q; one busy past the printer time-out, one that refuses the job, and one that
# cannot be reached or stops answering during a job end the run with their messages.
. "$(dirname "$0")/lib.sh"
PATH="$PATH:/usr/sbin"  # ippeveprinter

listing="$(dirname "$0")/../data/listing_1296_20.bin"
job_name="Vortanex 1296.000 MHz 20 elements"
title_row="    Required frequency of operation in MHz ?"

started_pids=()
stop_started() {
  local index
  for ((index = ${#started_pids[@]} - 1; index >= 0; index--)); do
    kill "${started_pids[index]}" 2>/dev/null
    kill -CONT "${started_pids[index]}" 2>/dev/null  # a printer stopped by a failed test
    wait "${started_pids[index]}" 2>/dev/null
  done
}
trap 'stop_started; vx_cleanup' EXIT

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# A port that nothing listens on.
free_port() {
  local port
  while true; do
    port=$((20000 + RANDOM % 20000))
    port_in_use "$port" || { echo "$port"; return; }
  done
}

# The private system bus: ippeveprinter waits on D-Bus for ever unless everyone may send,
# receive and own names on it.
start_bus() {
  cat >"$VX_DIR/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$VX_DIR/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --config-file="$VX_DIR/bus.conf" --nofork --nopidfile >"$VX_DIR/bus.log" 2>&1 &
  started_pids+=($!)
  local start=$SECONDS
  until [ -S "$VX_DIR/bus" ]; do
    [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] || fail "dbus-daemon did not start: $(cat "$VX_DIR/bus.log")"
    sleep 0.05
  done
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$VX_DIR/bus"
}

# start_printer NAME [FORMATS]: an IPP printer on localhost that takes FORMATS (raw and text
# unless given), keeping what it receives in $VX_DIR/NAME/spool and its TLS keys in
# $VX_DIR/NAME/keys; sets $printer_uri (ipp://...) and $printer_pid.
start_printer() {
  local directory="$VX_DIR/$1" formats=${2:-application/vnd.cups-raw,text/plain} port pid start attempt
  mkdir -p "$directory/spool" "$directory/keys"
  for attempt in 1 2 3; do
    port=$(free_port)
    ippeveprinter -n localhost -p "$port" -d "$directory/spool" -K "$directory/keys" -k -r off \
      -f "$formats" "$1" >"$directory/log" 2>&1 &
    pid=$!
    start=$SECONDS
    while kill -0 "$pid" 2>/dev/null && ! port_in_use "$port"; do
      [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] || break
      sleep 0.05
    done
    if port_in_use "$port" && kill -0 "$pid" 2>/dev/null; then
      started_pids+=("$pid")
      printer_uri="ipp://localhost:$port/ipp/print"
      printer_pid=$pid
      return
    fi
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  done
  fail "ippeveprinter did not start: $(cat "$directory/log")"
}

# jobs_of URI: the name of every job the printer has had, one a line, oldest first.
jobs_of() {
  cat >"$VX_DIR/jobs.test" <<'TEST'
{
  NAME "Every job"
  OPERATION Get-Jobs
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR language attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR keyword which-jobs all
  ATTR keyword requested-attributes job-id,job-name
  STATUS successful-ok
  DISPLAY job-name
}
TEST
  ipptool -t "$1" "$VX_DIR/jobs.test" | sed -n 's/^ *job-name ([^)]*) = //p' | tac
}

# spooled NAME: the documents printer NAME has received, oldest first.
spooled() { ls "$VX_DIR/$1/spool" | sort -n | sed "s|^|$VX_DIR/$1/spool/|"; }

start_bus
start_printer raw
raw_printer=$printer_uri raw_printer_pid=$printer_pid
start_printer text
text_printer=$printer_uri
start_printer pdf_only application/pdf
pdf_only_printer=$printer_uri
start_printer busy
busy_printer=$printer_uri

# Two listings in one run: two jobs, each the listing byte for byte. The second is asked for
# while the printer is still busy with the first; it is retried with the please-wait screen up.
start_program -e "VORTANEX_LPT1=$raw_printer"
answer_questions 1296 20 p
wait_for_row 10 "$title_row" 10
answer_questions 1296 20 p
wait_for_text "P L E A S E   W A I T    W H I L E   P R I N T I N G"
wait_for_row 10 "$title_row" 30
send_text q; send_keys Enter
assert_equal 0 "$(wait_for_exit)" "exit status"
mapfile -t documents < <(spooled raw)
assert_equal 2 "${#documents[@]}" "documents received by the printer"
for document in "${documents[@]}"; do
  cmp "$listing" "$document" || fail "$document differs from $listing"
done
assert_equal "$job_name"$'\n'"$job_name" "$(jobs_of "$raw_printer")" "job names"

# The text format, over TLS: without the four set-up bytes, the rest unaltered. (libcups keeps
# the printer's certificate under $HOME.)
mkdir -p "$VX_DIR/home"
start_program -e "VORTANEX_LPT1=ipps://${text_printer#ipp://}" -e VORTANEX_LPT1_FORMAT=text \
  -e "HOME=$VX_DIR/home"
answer_questions 1296 20 p
wait_for_row 10 "$title_row" 10
send_text q; send_keys Enter
assert_equal 0 "$(wait_for_exit)" "exit status"
mapfile -t documents < <(spooled text)
assert_equal 1 "${#documents[@]}" "documents received by the text printer"
cmp <(tail -c +5 "$listing") "${documents[0]}" || fail "the text job is not the listing without its set-up bytes"
grep -q "Connection now encrypted" "$VX_DIR/text/log" || fail "the job to ipps:// was not encrypted"

# A printer that cannot be reached: the warning screen waits without using the processor, and
# Q gives up at once.
start_program -e "VORTANEX_LPT1=ipp://localhost:$(free_port)/ipp/print"
answer_questions 1296 20 p
wait_for_row 8 "║              PRINTER IS NOT READY - PLEASE CHECK THE FOLLOWING               ║"
assert_idle 3 "the warning screen waits for an unreachable printer"
send_text Q
wait_for_row 10 "$title_row" 1
send_text q; send_keys Enter
assert_equal 0 "$(wait_for_exit)" "exit status"

# A printer still busy with the first listing when the printer time-out (2 s) runs out.
start_program -e "VORTANEX_LPT1=$busy_printer" -e VORTANEX_LPT1_TIMEOUT=2
answer_questions 1296 20 p
wait_for_row 10 "$title_row" 10
answer_questions 1296 20 p
wait_for_text "P L E A S E   W A I T    W H I L E   P R I N T I N G"
expect_fatal_error "Device timeout" 6
assert_equal 1 "$(spooled busy | wc -l)" "documents received by the busy printer"

# A printer that refuses the job (it takes no raw documents) makes the device unavailable.
start_program -e "VORTANEX_LPT1=$pdf_only_printer"
answer_questions 1296 20 p
expect_fatal_error "Device unavailable"

# Failures during a job, with the status taken as ready: a printer that cannot be reached is
# unavailable, one that stops answering (its process stopped) times out.
printf '\337' >"$VX_DIR/ready"
start_program -e "VORTANEX_LPT1=ipp://localhost:$(free_port)/ipp/print" -e "VORTANEX_LPT1_STATUS=$VX_DIR/ready"
answer_questions 1296 20 p
expect_fatal_error "Device unavailable"

kill -STOP "$raw_printer_pid"
start_program -e "VORTANEX_LPT1=$raw_printer" -e "VORTANEX_LPT1_STATUS=$VX_DIR/ready" \
  -e VORTANEX_LPT1_TIMEOUT=2
answer_questions 1296 20 p
expect_fatal_error "Device timeout" 6
kill -CONT "$raw_printer_pid"

pass "two listings as two jobs, the text format over ipps, an unreachable printer, busy past the time-out, a refused job, failures during a job"
