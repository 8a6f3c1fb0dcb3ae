// The window-state facility's member of the global page API: __SHELL__.windowState.
(function () {
  "use strict";
  var api = window.__SHELL__;
  if (!api || Object.prototype.hasOwnProperty.call(api, "windowState")) return;
  var invoke = api.core.invoke;
  var StateFlags = Object.freeze({
    SIZE: 1, POSITION: 2, MAXIMIZED: 4, VISIBLE: 8, DECORATIONS: 16, FULLSCREEN: 32, ALL: 63
  });
  var member = {
    StateFlags: StateFlags,
    filename: function () { return invoke("plugin:window-state|filename"); },
    saveWindowState: function (flags) {
      return invoke("plugin:window-state|save_window_state", { flags: flags === undefined ? StateFlags.ALL : flags });
    },
    restoreState: function (label, flags) {
      return invoke("plugin:window-state|restore_state", { label: label, flags: flags === undefined ? StateFlags.ALL : flags });
    }
  };
  Object.defineProperty(api, "windowState", {
    value: Object.freeze(member),
    writable: false,
    configurable: false,
    enumerable: true
  });
})();
