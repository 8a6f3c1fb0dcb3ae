// The opener facility's member of the global page API: __SHELL__.opener.
(function () {
  "use strict";
  var api = window.__SHELL__;
  if (!api || Object.prototype.hasOwnProperty.call(api, "opener")) return;
  var invoke = api.core.invoke;
  var member = {
    openUrl: function (url, openWith) { return invoke("plugin:opener|open_url", { url: url, with: openWith }); },
    openPath: function (path, openWith) { return invoke("plugin:opener|open_path", { path: path, with: openWith }); },
    revealItemInDir: function (paths) {
      return invoke("plugin:opener|reveal_item_in_dir", { paths: Array.isArray(paths) ? paths : [paths] });
    }
  };
  Object.defineProperty(api, "opener", {
    value: Object.freeze(member),
    writable: false,
    configurable: false,
    enumerable: true
  });
})();
