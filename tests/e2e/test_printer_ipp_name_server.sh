#!/usr/bin/env bash
# A name server that never answers, for a network printer named by its host name: the program runs
# in a mount namespace of the test's own whose resolv.conf names a server on loopback that reads
# and never answers. P shows the warning screen at once, Q gives up at once, SIGTERM ends the
# run within a second, and with the status taken as ready the job times out within the printer
# time-out.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/ipp_stand_ins.sh"
. "$(dirname "$0")/ipp_waits.sh"

unshare -m true 2>/dev/null || { echo "SKIP: unshare -m is not allowed here"; exit 0; }
# glibc takes no port from resolv.conf: the server listens on port 53 of a loopback address of
# its own.
stand_in dns dns 127.8.53.1
printf 'nameserver 127.8.53.1\noptions timeout:5 attempts:2\n' >"$VX_DIR/resolv.conf"
printf 'hosts: dns\n' >"$VX_DIR/nsswitch.conf"
waits_give_way "a name server that never answers" -e "VORTANEX_LPT1=ipp://printer.vortanex.test/ipp/print" -- \
  unshare -m sh -c 'mount --bind "$0/resolv.conf" /etc/resolv.conf && mount --bind "$0/nsswitch.conf" /etc/nsswitch.conf && exec "$1"' \
  "$VX_DIR" "$VORTANEX_BIN"

stop_started
pass "a name server that never answers holds neither the screens nor the signals; the printer time-out kept"
