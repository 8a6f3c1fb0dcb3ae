#!/usr/bin/env bash
# Starts the Wine server of $WINEPREFIX, the prefix's services and its desktop, unless they run,
# and returns once the service manager has its COM service (rpcss) running and the desktop is made
# (each waited for, up to 60 s). The server and the desktop stay until `wineserver -k`.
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
#
# Why the desktop next, made once and kept: Wine makes a desktop when a process first needs it and
# ends it a second after its last process. The desktop process makes the desktop window at once and
# the parent of message-only windows only when the process that started it asks again, after the
# desktop process has set itself up. A process that asks in between learns the one without the other
# and keeps that for its thread, so each message-only window it makes becomes a top-level window,
# which fails without a display ("no driver could be loaded"). So one process makes the desktop
# while nothing else runs, and another stays on it, so it is not made again while tests run.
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

# start_desktop: a process that stays on the desktop (a command prompt that waits for a line that
# never comes: its input is a pipe it holds open itself), once it runs, and then one that asks for
# the desktop window, which makes the desktop in full. Each output goes to a file of its own, not
# to the caller's streams, which the staying process would hold open.
start_desktop() {
  local work status=1
  work=$(mktemp -d "${TMPDIR:-/tmp}/pellary-desktop.XXXXXX") || return 1
  mkfifo "$work/input"
  wine cmd.exe /q /c "echo ready&set /p line=" <>"$work/input" >"$work/ready" 2>/dev/null &
  for _ in $(seq 600); do
    if grep -q ready "$work/ready" 2>/dev/null; then
      wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 && status=0
      break
    fi
    kill -0 $! 2>/dev/null || break
    sleep 0.1
  done
  rm -rf "$work"
  [ "$status" -eq 0 ] || echo "wine-server: the desktop of $WINEPREFIX was not made" >&2
  return "$status"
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
  started=
  for _ in $(seq 120); do
    services_running </dev/null 9>&- && started=yes && break
    sleep 0.5
  done
  if [ -z "$started" ]; then
    echo "wine-server: the services of $WINEPREFIX did not start" >&2
    wineserver -k 9>&-
    exit 1
  fi
  start_desktop 9>&- && exit 0
  wineserver -k 9>&-
  exit 1
) 9>"$WINEPREFIX/.pellary-server-lock"
