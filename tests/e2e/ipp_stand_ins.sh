# Helpers for the network printer's tests (sourced after lib.sh): misbehaving print services of
# the test's own on 127.0.0.1 (tools/ipp_stand_in.py), stopped by their process ids at the end.
stand_in_tool="$(dirname "${BASH_SOURCE[0]}")/tools/ipp_stand_in.py"
started_pids=()
stop_started() {
  local index
  for ((index = ${#started_pids[@]} - 1; index >= 0; index--)); do
    kill -CONT "${started_pids[index]}" 2>/dev/null
    kill "${started_pids[index]}" 2>/dev/null
    wait "${started_pids[index]}" 2>/dev/null
  done
  started_pids=()
}
trap 'stop_started; vx_cleanup' EXIT

# stand_in NAME ROLE ARGS...: starts the stand-in and waits until it listens; sets $stand_in_port
# and $stand_in_pid (the printer's requests go to $VX_DIR/NAME.log).
stand_in() {
  local name=$1 role=$2; shift 2
  local portfile="$VX_DIR/$name.port" start=$SECONDS
  rm -f "$portfile" "$VX_DIR/$name.log" "$VX_DIR/$name.log.document"
  case $role in
    printer) python3 "$stand_in_tool" printer "$1" "$portfile" "$VX_DIR/$name.log" & ;;
    *) python3 "$stand_in_tool" "$role" "$@" "$portfile" & ;;
  esac
  stand_in_pid=$!
  started_pids+=("$stand_in_pid")
  until [ -s "$portfile" ]; do
    [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] || fail "the $role stand-in did not start"
    sleep 0.02
  done
  stand_in_port=$(cat "$portfile")
}

# start_with_stderr ARGS...: start_program, with the program's standard error in $VX_DIR/stderr.
start_with_stderr() {
  start_program "$@" -- sh -c 'exec "$@" 2>"$0"' "$VX_DIR/stderr" "$VORTANEX_BIN"
}

# stderr_says TEXT: the line on standard error at the end of the run holds TEXT.
stderr_says() {
  grep -qF -- "$1" "$VX_DIR/stderr" || fail "standard error does not say [$1]: $(cat "$VX_DIR/stderr")"
}

# spooled NAME: the documents printer NAME has received, oldest first.
spooled() { ls "$VX_DIR/$1/spool" | sort -n | sed "s|^|$VX_DIR/$1/spool/|"; }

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


# start_scheduler: a cupsd of the test's own, its configuration folder $VX_DIR/cups, listening on
# 127.0.0.1 only; sets $scheduler (HOST:PORT, for CUPS_SERVER) and $scheduler_pid.
start_scheduler() {
  local root="$VX_DIR/cups" port start
  mkdir -p "$root"/{spool,tmp,cache,state,log,ppd}
  # The filters and the backend run as lp: they must reach the spool.
  chmod a+x "$VX_DIR" "$root"
  port=$(free_port)
  cat >"$root/cupsd.conf" <<CONF
LogLevel debug
Listen 127.0.0.1:$port
Browsing No
DefaultAuthType None
WebInterface No
IdleExitTimeout 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$root/cups-files.conf" <<CONF
ServerRoot $root
RequestRoot $root/spool
TempDir $root/tmp
CacheDir $root/cache
StateDir $root/state
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
Sandboxing Relaxed
CONF
  /usr/sbin/cupsd -f -c "$root/cupsd.conf" -s "$root/cups-files.conf" >"$root/log/cupsd.out" 2>&1 &
  scheduler_pid=$!
  started_pids+=("$scheduler_pid")
  start=$SECONDS
  until port_in_use "$port"; do
    kill -0 "$scheduler_pid" 2>/dev/null || fail "cupsd did not start: $(cat "$root/log/cupsd.out" "$root/log/error_log" 2>/dev/null)"
    [ $((SECONDS - start)) -lt "$VX_TIMEOUT" ] || fail "cupsd did not start listening"
    sleep 0.05
  done
  scheduler=127.0.0.1:$port
}
