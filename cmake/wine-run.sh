#!/usr/bin/env bash
# Runs a Windows test program under Wine. scripts/test makes one private WINEPREFIX per test run
# and exports it; a run outside scripts/test gets one prefix per user in the temporary folder, made
# once. The prefix's Wine server stays between tests until `wineserver -k` (scripts/test ends it).
set -eu
# Wine maps a page at a fixed address in each process; with the address space laid out at random,
# something else sits there now and then ("failed to map the shared user data"). So Wine runs
# here, and in everything started from here, without that randomisation.
if (((16#$(cat /proc/$$/personality) & 16#40000) == 0)); then
  exec setarch "$(uname -m)" -R "$0" "$@"
fi
# Quiet, but for what says why a program could not start or died, or why Wine refused it a window.
export WINEDEBUG=${WINEDEBUG:--all,err+module,err+process,err+server,err+virtual,err+seh,err+winediag}
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="${TMPDIR:-/tmp}/pellary-wineprefix-$(id -u)"
fi
"$(dirname "$0")/wine-prefix.sh"
"$(dirname "$0")/wine-server.sh"
# A failing program's own output may be lost with its buffers; its status says how it ended.
status=0
wine "$@" || status=$?
[ "$status" -eq 0 ] || echo "wine-run: $(basename "$1") ended with status $status" >&2
exit "$status"
