// The deep-link facility's member of the global page API: __SHELL__.deepLink.
(function () {
  "use strict";
  var api = window.__SHELL__;
  if (!api || Object.prototype.hasOwnProperty.call(api, "deepLink")) return;
  var invoke = api.core.invoke;
  var member = {
    getCurrent: function () { return invoke("plugin:deep-link|get_current"); },
    // Calls the handler with the list of links of each "deep-link://new-url" event.
    onOpenUrl: function (handler) {
      return api.event.listen("deep-link://new-url", function (event) { handler(event.payload); });
    },
    register: function (protocol) { return invoke("plugin:deep-link|register", { protocol: protocol }); },
    unregister: function (protocol) { return invoke("plugin:deep-link|unregister", { protocol: protocol }); },
    isRegistered: function (protocol) { return invoke("plugin:deep-link|is_registered", { protocol: protocol }); }
  };
  Object.defineProperty(api, "deepLink", {
    value: Object.freeze(member),
    writable: false,
    configurable: false,
    enumerable: true
  });
})();
