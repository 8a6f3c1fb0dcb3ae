#!/usr/bin/env bash
# Runs a command on a private Xvfb display with a private Wine prefix. Wine makes top-level
# windows, such as the hidden message window, only with an X display, and a prefix's desktop
# process stays bound to the display of whichever test started it first: a prefix shared with
# tests that run at the same time on other displays (or none) breaks when their display ends.
set -u
# Wine maps a page at a fixed address in each process; with the address space laid out at random,
# something else sits there now and then ("failed to map the shared user data"). So Wine runs
# here, and in everything started from here, without that randomisation.
if (((16#$(cat /proc/$$/personality) & 16#40000) == 0)); then
  exec setarch "$(uname -m)" -R "$0" "$@"
fi
work=$(mktemp -d)
# -noreset: the server stays as it is when its last client leaves, so a client connecting just
# then is not dropped.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 600); do  # up to 30 s: a loaded machine can be slow to start it
  [ -s "$work/display" ] && break
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$work/display")"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
status=1
if [ "$DISPLAY" = ":" ]; then
  echo "wine_on_private_display: Xvfb did not start" >&2
elif "$(dirname "$0")/../../../../cmake/wine-prefix.sh" &&
  "$(dirname "$0")/../../../../cmake/wine-server.sh"; then
  "$@"
  status=$?
fi
wineserver -k >/dev/null 2>&1
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
rm -rf "$work"
exit $status
