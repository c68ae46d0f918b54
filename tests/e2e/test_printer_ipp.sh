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

. "$(dirname "$0")/ipp_stand_ins.sh"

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
