// The bridge between the pages of a window and the native shell: window.__SHELL_IPC__.
// Injected into every top-level document before the page's own scripts; the shell puts this
// run's invoke key in place of the placeholder below.
(function () {
  "use strict";
  if (window.__SHELL_IPC__) return;

  var invokeKey = "__SHELL_INVOKE_KEY__";
  var nextCallId = 1;
  var awaitingReply = Object.create(null); // call id -> {resolve, reject}, message transports
  var handlersByEvent = Object.create(null); // event name -> [{id, handler}]

  function settle(reply, resolve, reject) {
    if (typeof reply === "string") {
      try {
        reply = JSON.parse(reply);
      } catch (error) {
        reject("malformed reply from the shell");
        return;
      }
    }
    if (reply && reply.ok === true) resolve(reply.value === undefined ? null : reply.value);
    else reject(reply && typeof reply.error === "string" ? reply.error : "malformed reply from the shell");
  }

  function webkitChannel() {
    var handlers = window.webkit && window.webkit.messageHandlers;
    return handlers && handlers.shellIpc ? handlers.shellIpc : null;
  }

  function webview2Channel() {
    var webview = window.chrome && window.chrome.webview;
    return webview && typeof webview.postMessage === "function" ? webview : null;
  }

  // WebView2 answers by posting the reply, which carries the call's id, back to the page.
  var webview2 = webview2Channel();
  if (webview2 && typeof webview2.addEventListener === "function") {
    webview2.addEventListener("message", function (event) {
      var reply = event.data;
      if (typeof reply === "string") {
        try {
          reply = JSON.parse(reply);
        } catch (error) {
          return;
        }
      }
      var waiting = reply && awaitingReply[reply.id];
      if (!waiting) return;
      delete awaitingReply[reply.id];
      settle(reply, waiting.resolve, waiting.reject);
    });
  }

  function invoke(command, args) {
    var id = nextCallId++;
    var body = JSON.stringify({
      cmd: String(command),
      args: args === undefined || args === null ? {} : args,
      key: invokeKey,
      id: id
    });
    return new Promise(function (resolve, reject) {
      var webkit = webkitChannel();
      if (webkit) {
        Promise.resolve(webkit.postMessage(body)).then(
          function (reply) { settle(reply, resolve, reject); },
          function (error) { reject(String(error && error.message ? error.message : error)); });
        return;
      }
      var webview = webview2Channel();
      if (webview) {
        awaitingReply[id] = { resolve: resolve, reject: reject };
        webview.postMessage(body);
        return;
      }
      reject("not ready");
    });
  }

  function addListener(event, id, handler) {
    (handlersByEvent[event] = handlersByEvent[event] || []).push({ id: id, handler: handler });
  }

  function removeListener(event, id) {
    var list = handlersByEvent[event];
    if (!list) return;
    handlersByEvent[event] = list.filter(function (entry) { return entry.id !== id; });
  }

  // Called by the shell with {event, payload}; each listener gets {event, id, payload}, in the
  // order they were added, and one that throws does not stop the others.
  function dispatch(message) {
    var list = (message && handlersByEvent[message.event]) || [];
    list.slice().forEach(function (entry) {
      try {
        entry.handler({ event: message.event, id: entry.id, payload: message.payload });
      } catch (error) {
        // Reported on its own, after the other listeners have run.
        if (typeof setTimeout === "function") setTimeout(function () { throw error; });
      }
    });
  }

  Object.defineProperty(window, "__SHELL_IPC__", {
    value: Object.freeze({
      invoke: invoke,
      addListener: addListener,
      removeListener: removeListener,
      dispatch: dispatch
    }),
    writable: false,
    configurable: false,
    enumerable: false
  });
})();
