#!/usr/bin/env bash
# Makes the Wine prefix $WINEPREFIX once, however many tests ask for it at the same time, and
# returns when it is complete on disk. wineboot returns before the Wine server has written the
# registry (the server writes it when it ends, or some seconds later), so a registry file is no
# sign of a finished prefix: the first caller makes it and waits for its server to end while the
# others wait for the lock, and a marker says it is done. The prefix is made without a display,
# so no desktop process of it stays bound to one.
set -u
# Wine maps a page at a fixed address in each process; with the address space laid out at random,
# something else sits there now and then ("failed to map the shared user data"). So Wine runs
# here, and in everything started from here, without that randomisation.
if (((16#$(cat /proc/$$/personality) & 16#40000) == 0)); then
  exec setarch "$(uname -m)" -R "$0" "$@"
fi
prefix=${WINEPREFIX:?WINEPREFIX must be set}
marker="$prefix/.pellary-prefix-made"
[ -f "$marker" ] && exit 0
mkdir -p "$prefix"
(
  flock 9
  if [ ! -f "$marker" ]; then
    env -u DISPLAY WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
    wineserver -w
    if [ -f "$prefix/system.reg" ]; then
      touch "$marker"
    else
      echo "wine-prefix: wineboot did not make $prefix" >&2
    fi
  fi
) 9>"$prefix/.pellary-prefix-lock"
[ -f "$marker" ]
