#!/usr/bin/env bash
# Runs a Wine command on a display of its own: a fresh Xvfb (1920 x 1080) with the openbox window
# manager, so windows can be maximized, minimized and focused as on a desktop.
#
# Wine's desktop process belongs to the prefix and stays bound to the display it started on, so
# the command gets a private copy of the prefix (hard links; the registry files copied) with its
# own Wine server, which stays until the command ends. Everything started here ends with it.
# PELLARY_TEST_DPI, when set, is the display's DPI in that prefix (96 otherwise).
set -u
# Wine maps a page at a fixed address in each process; with the address space laid out at random,
# something else sits there now and then ("failed to map the shared user data"). So Wine runs
# here, and in everything started from here, without that randomisation.
if (((16#$(cat /proc/$$/personality) & 16#40000) == 0)); then
  exec setarch "$(uname -m)" -R "$0" "$@"
fi

base=${WINEPREFIX:-${TMPDIR:-/tmp}/pellary-wineprefix-$(id -u)}
export WINEDEBUG=${WINEDEBUG:--all}
WINEPREFIX=$base "$(dirname "$0")/../../../../cmake/wine-prefix.sh" || exit 1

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
rm -f "$prefix"/.pellary-*-lock  # a hard link would share a lock with the original
export WINEPREFIX=$prefix

# start_display: a fresh Xvfb with openbox on it, each waited for (up to 15 s), not a fixed time.
# Xvfb picks a free display number and reports it once it accepts connections. -noreset: by
# default the server resets when its last client leaves, and a client that is connecting just
# then (openbox, while wmctrl polls for it) is dropped.
start_display() {
  local display_file display
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 300); do
    [ -s "$display_file" ] && break
    sleep 0.05
  done
  display=$(head -n1 "$display_file")
  rm -f "$display_file"
  if [ -z "$display" ]; then
    echo "with_display: Xvfb reported no display" >&2
    return 1
  fi
  export DISPLAY=":$display"
  openbox --sm-disable >/dev/null 2>&1 &
  openbox_pid=$!
  for _ in $(seq 150); do
    wmctrl -m >/dev/null 2>&1 && return 0
    kill -0 "$openbox_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "with_display: no window manager on $DISPLAY (Xvfb $(kill -0 "$xvfb_pid" 2>/dev/null &&
    echo running || echo gone), openbox $(kill -0 "$openbox_pid" 2>/dev/null && echo running ||
    echo gone))" >&2
  return 1
}
start_display || exit 1
wine_server=$(dirname "$0")/../../../../cmake/wine-server.sh
"$wine_server" || exit 1
if [ -n "${PELLARY_TEST_DPI:-}" ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$PELLARY_TEST_DPI" /f >/dev/null 2>&1
  wineserver -k  # the desktop process reads it when it starts
  wineserver -w
  "$wine_server" || exit 1
fi

"$@"
