#!/usr/bin/env bash
# Starts the real pellary.exe under Wine (on the private display and prefix of with_display.sh)
# and checks what a user and the system see: the URL-scheme registration in the registry, the
# missing-runtime dialog, the start-up failure texts and the fail-fast exit status, also when a
# runtime is registered but too old, or its client DLL is missing or lacks its entry point.
#
# Usage: program_start_test.sh PELLARY_EXE TEST_TOOL_EXE STAND_IN_DLL DLL_WITHOUT_EXPORT
set -u
program=$1
tool=$2
stand_in=${3:-}
without_export=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

check() {  # check DESCRIPTION COMMAND...
  if "${@:2}"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
}
contains() { grep -qF -- "$2" "$1"; }
equals() { [ "$1" = "$2" ] || { echo "  expected: $2"; echo "  actual:   $1"; return 1; }; }

# A fail-fast ends the process with STATUS_STACK_BUFFER_OVERRUN (0xC0000409); Wine's launcher
# exits with its low byte.
fail_fast_status=9
setup_failure="Failed to setup app: error encountered during setup hook: "
scheme_key='HKCU\Software\Classes\in.pellary.dealer'
program_windows=$(winepath -w "$program" 2>/dev/null)

registry_value() {  # registry_value SUBKEY [VALUE]: the data of a REG_SZ value, or nothing
  local key="$scheme_key$1"
  if [ -n "${2:-}" ]; then
    wine reg query "$key" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_SZ *//p"
  else
    wine reg query "$key" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p'
  fi
}
has_value() { wine reg query "$scheme_key$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -q "^ *$2 *REG_SZ"; }

expect_registration() {
  check "scheme key default value" equals "$(registry_value '')" "URL:in.pellary.dealer.desktop protocol"
  check "URL Protocol value is present and empty" has_value '' 'URL Protocol'
  check "URL Protocol value is empty" equals "$(registry_value '' 'URL Protocol')" ""
  check "DefaultIcon" equals "$(registry_value '\DefaultIcon')" "$program_windows,0"
  check "open command" equals "$(registry_value '\shell\open\command')" "\"$program_windows\" \"%1\""
}

# 1. Without a WebView2 runtime: the dialog, closed by its close button, then the setup failure.
# (Wine 8's task dialog ignores Escape; the close button takes the same cancellation path.)
env -u PELLARY_URL wine "$program" >"$work/out1" 2>"$work/err1" &
program_pid=$!
dialog=$(timeout 60 xdotool search --sync --name '^Error$' | head -n1)
check "the missing-runtime dialog appears" test -n "$dialog"
wine "$tool" dialog-texts Error | tr -d '\r' >"$work/dialog"
check "the dialog is titled Error" contains "$work/dialog" "|Error"
check "the dialog says the runtime is missing" contains "$work/dialog" "Could not find the WebView2 Runtime."
check "the dialog links the download page" contains "$work/dialog" \
  '<A HREF="https://developer.microsoft.com/en-us/microsoft-edge/webview2/">https://developer.microsoft.com/en-us/microsoft-edge/webview2/</A>'
check "the dialog names another user account" contains "$work/dialog" \
  "You may have it installed on another user account, but it is not available for this one."
check "the dialog has an OK button" grep -q "^Button|OK$" "$work/dialog"
# Its link opens with the system's handler for https addresses, here a stand-in that records it.
link_record=$(winepath -w "$work/link")
wine reg add 'HKCR\https\shell\open\command' /ve /f \
  /d "\"$(winepath -w "$tool")\" record \"$link_record\" \"%1\"" >/dev/null 2>&1
[ -n "$dialog" ] && xdotool mousemove --window "$dialog" 100 58 click 1
for _ in $(seq 100); do [ -s "$work/link" ] && break; sleep 0.1; done
check "the link opens the download page" equals "$(cat "$work/link" 2>/dev/null)" \
  "https://developer.microsoft.com/en-us/microsoft-edge/webview2/"
[ -n "$dialog" ] && wmctrl -i -c "$(printf '0x%x' "$dialog")"
timeout 60 tail --pid="$program_pid" -f /dev/null || kill "$program_pid" 2>/dev/null
wait "$program_pid"
status=$?
check "the start ends by the fail-fast" equals "$status" "$fail_fast_status"
check "stderr has the setup failure" contains "$work/err1" "${setup_failure}the WebView2 runtime is not installed"
check "nothing says it could not start" bash -c "! grep -q 'Pellary could not start' '$work/err1'"
expect_registration

# 2. An empty PELLARY_URL: the registration is written, then setup fails without a dialog.
wine reg delete "$scheme_key" /f >/dev/null 2>&1
PELLARY_URL= timeout 60 wine "$program" >"$work/out2" 2>"$work/err2"
status=$?
check "empty PELLARY_URL ends by the fail-fast" equals "$status" "$fail_fast_status"
check "empty PELLARY_URL is a relative URL without a base" contains "$work/err2" "${setup_failure}relative URL without a base"
expect_registration

# 3. Started through its "\\?\" path: the registration names the path without the prefix. (Wine 8
# already reports the module path without it; dropping the prefix is checked by the unit tests.)
wine reg delete "$scheme_key" /f >/dev/null 2>&1
exit_code=$(PELLARY_URL= timeout 60 wine "$tool" start-extended "$program_windows" | tr -d '\r')
check "a Windows parent sees STATUS_STACK_BUFFER_OVERRUN" equals "$exit_code" "0xc0000409"
expect_registration

# 4. A scheme key the registry will not extend (volatile keys take no lasting subkeys): the
# registration stops at "DefaultIcon" and the start goes on to the window's address.
wine reg delete "$scheme_key" /f >/dev/null 2>&1
wine "$tool" make-volatile-key 'Software\Classes\in.pellary.dealer' >/dev/null
PELLARY_URL= timeout 60 wine "$program" >"$work/out4" 2>"$work/err4"
check "a failed registration does not stop the start" contains "$work/err4" "${setup_failure}relative URL without a base"
check "the values before the refused call are written" equals "$(registry_value '')" "URL:in.pellary.dealer.desktop protocol"
check "nothing after the refused call is written" equals "$(registry_value '\DefaultIcon')" ""

# 5. A runtime that is registered but unusable gets the same dialog and failure as none at all:
# too old for the interfaces the program uses, its client DLL missing, or the DLL without its
# entry point. The stand-in's log shows whether the program called into the DLL.
if [ -n "$stand_in" ]; then
  client='{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
  install_runtime() {  # install_runtime VERSION DLL (empty: no DLL)
    local folder="$WINEPREFIX/drive_c/stand-in-webview2/Application/$1"
    rm -rf "$WINEPREFIX/drive_c/stand-in-webview2"
    mkdir -p "$folder/EBWebView/x64"
    [ -n "$2" ] && cp "$2" "$folder/EBWebView/x64/EmbeddedBrowserWebView.dll"
    wine reg add "HKCU\\Software\\Microsoft\\EdgeUpdate\\Clients\\$client" /v pv /t REG_SZ /d "$1" /f >/dev/null 2>&1
    wine reg add "HKCU\\Software\\Microsoft\\EdgeUpdate\\ClientState\\$client" /v EBWebView /t REG_SZ \
      /d "C:\\stand-in-webview2\\Application\\$1" /f >/dev/null 2>&1
  }
  unusable_runtime() {  # unusable_runtime NAME VERSION DLL
    install_runtime "$2" "$3"
    rm -f "$work/calls"
    WEBVIEW2_STAND_IN_LOG=$(winepath -w "$work/calls") env -u PELLARY_URL \
      wine "$program" >"$work/out5" 2>"$work/err5" &
    local pid=$!
    local dialog
    dialog=$(timeout 60 xdotool search --sync --name '^Error$' | head -n1)
    check "$1: the missing-runtime dialog appears" test -n "$dialog"
    wine "$tool" dialog-texts Error | tr -d '\r' >"$work/dialog5"
    check "$1: the dialog says the runtime is missing" contains "$work/dialog5" "Could not find the WebView2 Runtime."
    [ -n "$dialog" ] && wmctrl -i -c "$(printf '0x%x' "$dialog")"
    timeout 60 tail --pid="$pid" -f /dev/null || kill "$pid" 2>/dev/null
    wait "$pid"
    check "$1: the start ends by the fail-fast" equals "$?" "$fail_fast_status"
    check "$1: stderr has the setup failure" contains "$work/err5" "${setup_failure}the WebView2 runtime is not installed"
    check "$1: the runtime's entry point is not called" \
      bash -c "! grep -q CreateWebViewEnvironmentWithOptionsInternal '$work/calls' 2>/dev/null"
  }
  unusable_runtime "a runtime older than 86.0.616.0" 86.0.615.0 "$stand_in"
  unusable_runtime "a runtime folder without its client DLL" 120.0.0.0 ""
  unusable_runtime "a client DLL without its entry point" 120.0.0.0 "$without_export"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
