#!/usr/bin/env bash
# Print services that never answer, of the test's own on 127.0.0.1: a network printer that
# accepts and never answers, a TLS listener that never completes the handshake (ipps://), and a
# scheduler (CUPS_SERVER) that never answers. With each, P shows the warning screen at once and
# Q gives up at once; SIGTERM ends the run within a second with the terminal restored; with the
# status taken as ready, the job ends with "Device timeout" within the printer time-out.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/ipp_stand_ins.sh"
. "$(dirname "$0")/ipp_waits.sh"

stand_in mute mute
mute_port=$stand_in_port
waits_give_way "a printer that never answers" -e "VORTANEX_LPT1=ipp://127.0.0.1:$mute_port/ipp/print"
waits_give_way "a TLS handshake that never ends" -e "VORTANEX_LPT1=ipps://127.0.0.1:$mute_port/ipp/print"
waits_give_way "a scheduler that never answers" -e "VORTANEX_LPT1=cups:Office" -e "CUPS_SERVER=127.0.0.1:$mute_port"

stop_started
pass "silent print services: the warning screen, Q and SIGTERM at once; the printer time-out kept"
