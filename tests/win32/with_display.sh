#!/usr/bin/env bash
# Runs a Wine command on a display of its own: a fresh Xvfb (1920 x 1080) with the openbox window
# manager, so windows can be maximized, minimized and focused as on a desktop.
#
# Wine's desktop process belongs to the prefix and stays bound to the display it started on, so
# the command gets a private copy of the prefix (hard links; the registry files copied) with its
# own Wine server. Everything started here ends with it. PELLARY_TEST_DPI, when set, is the
# display's DPI in that prefix (96 otherwise).
set -u

base=${WINEPREFIX:-${TMPDIR:-/tmp}/pellary-wineprefix-$(id -u)}
export WINEDEBUG=${WINEDEBUG:--all}
mkdir -p "$base"
(
  flock 9
  if [ ! -f "$base/system.reg" ]; then
    WINEPREFIX=$base WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || true
    WINEPREFIX=$base wineserver -w
  fi
) 9>"$base/.display-copy.lock"

prefix=$(mktemp -d "${TMPDIR:-/tmp}/pellary-display-prefix.XXXXXX")
xvfb_pid=
openbox_pid=
clean_up() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$prefix"
}
trap clean_up EXIT
trap 'exit 143' TERM INT
cp -al "$base/." "$prefix/"
for registry in "$prefix"/*.reg; do cp --remove-destination "$base/$(basename "$registry")" "$registry"; done
rm -f "$prefix/.display-copy.lock"
export WINEPREFIX=$prefix

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$display_file" ] && break
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$display_file")"
rm -f "$display_file"
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
sleep 0.3
if [ -n "${PELLARY_TEST_DPI:-}" ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$PELLARY_TEST_DPI" /f >/dev/null 2>&1
  wineserver -k  # the desktop process reads it when it starts
  wineserver -w
fi

"$@"
