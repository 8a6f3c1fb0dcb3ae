#!/usr/bin/env bash
# Runs a command on a private Xvfb display with a private Wine prefix. Wine makes top-level
# windows, such as the hidden message window, only with an X display, and a prefix's desktop
# process stays bound to the display of whichever test started it first: a prefix shared with
# tests that run at the same time on other displays (or none) breaks when their display ends.
set -u
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$work/display")"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
"$@"
status=$?
wineserver -k >/dev/null 2>&1
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
rm -rf "$work"
exit $status
