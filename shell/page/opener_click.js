// The opener facility's click script: a link meant for a new tab (target "_blank", or Ctrl or
// Shift held) goes to the system's default browser instead of a new window.
(function () {
  "use strict";
  var openable = ["http:", "https:", "mailto:", "tel:"];

  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = typeof event.composedPath === "function" ? event.composedPath() : [];
    var anchor = null;
    for (var i = 0; i < path.length; i++) {
      if (path[i] && path[i].nodeName === "A") {
        anchor = path[i];
        break;
      }
    }
    if (!anchor || !anchor.href) return;
    if (!(anchor.target === "_blank" || event.ctrlKey || event.shiftKey)) return;
    var url;
    try {
      url = new URL(anchor.href);
    } catch (error) {
      return;
    }
    if (openable.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    var bridge = window.__SHELL_IPC__;
    if (bridge) bridge.invoke("plugin:opener|open_url", { url: anchor.href }).catch(function () {});
  });
})();
