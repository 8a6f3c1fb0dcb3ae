#!/usr/bin/env bash
# Starts the Wine server of $WINEPREFIX and the prefix's services, unless they run, and returns
# once the service manager has its COM service (rpcss) running (waited for, up to 60 s). The server
# stays until `wineserver -k`.
#
# Why a server that stays: Debian starts every Wine server with -p0, so it ends the moment the
# prefix's last process does, and a process starting in that moment reaches a server that is going
# away ("wine client error:0: recvmsg: Connection reset by peer"). Tests start one process after
# another in a prefix, so on a loaded machine that moment comes.
#
# Why the services first: the first process of a server starts the services, which keep its
# standard streams; started from a test they would hold the test's output open (and the test
# runner waiting) for as long as the server stays. And a desktop process that starts before the
# service manager answers cannot register the shell's window list and never tries again. So the
# services start without what would start the desktop process at once: the menu builder, and the
# crash debugger (whose console window does, when a device driver process crashes under load).
set -u
# Wine maps a page at a fixed address in each process; with the address space laid out at random,
# something else sits there now and then ("failed to map the shared user data"). So Wine runs
# here, and in everything started from here, without that randomisation.
if (((16#$(cat /proc/$$/personality) & 16#40000) == 0)); then
  exec setarch "$(uname -m)" -R "$0" "$@"
fi
: "${WINEPREFIX:?WINEPREFIX must be set}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d;winedbg.exe=d"

services_running() {
  wine net start rpcss >/dev/null 2>&1
  wine sc query rpcss 2>/dev/null | grep -q RUNNING
}

# One caller starts them while the others wait. The lock's descriptor is closed for everything
# started here: a server or service holding it would hold the lock for as long as it runs.
(
  flock 9
  wineserver -p </dev/null >/dev/null 2>&1 9>&-
  case $? in
    2) exit 0 ;;  # runs already, started here before
    0) ;;
    *) echo "wine-server: no Wine server for $WINEPREFIX" >&2; exit 1 ;;
  esac
  for _ in $(seq 120); do
    services_running </dev/null 9>&- && exit 0
    sleep 0.5
  done
  echo "wine-server: the services of $WINEPREFIX did not start" >&2
  wineserver -k 9>&-
  exit 1
) 9>"$WINEPREFIX/.pellary-server-lock"
