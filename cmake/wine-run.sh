#!/usr/bin/env bash
# Runs a Windows test program under Wine. scripts/test makes one private WINEPREFIX per test run
# and exports it; a run outside scripts/test gets a prefix under the build folder, made once.
set -eu
export WINEDEBUG=${WINEDEBUG:--all}
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="${TMPDIR:-/tmp}/pellary-wineprefix-$(id -u)"
fi
"$(dirname "$0")/wine-prefix.sh"
exec wine "$@"
