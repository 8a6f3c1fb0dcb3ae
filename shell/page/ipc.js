// The bridge between the pages of a window and the native shell: window.__SHELL_IPC__.
// Injected into every top-level document before the page's own scripts; the shell puts this
// run's invoke key in place of the placeholder below.
(function () {
  "use strict";
  if (window.__SHELL_IPC__) return;

  // Everything the key passes through is taken now, before any page script runs: a page that
  // later replaces JSON.stringify, Promise, Function.prototype.call, window.webkit or
  // chrome.webview sees neither the key nor a message that carries it.
  var apply = Reflect.apply;
  var stringify = JSON.stringify;
  var parseJson = JSON.parse;
  var toText = String;
  var PromiseType = Promise;
  var resolvedWith = Promise.resolve;
  var then = Promise.prototype.then;
  var push = Array.prototype.push;
  var slice = Array.prototype.slice;
  var filter = Array.prototype.filter;
  var later = typeof setTimeout === "function" ? setTimeout : null;

  // WebKitGTK with the shell's web-process module: a function on the window of this top-level
  // document, taken and removed before any page script runs. Without it, the message handler.
  var channelSend = typeof window.__SHELL_PAGE_CHANNEL__ === "function"
    ? window.__SHELL_PAGE_CHANNEL__ : null;
  if (channelSend) delete window.__SHELL_PAGE_CHANNEL__;
  var messageHandlers = window.webkit && window.webkit.messageHandlers;
  var webkitHandler = messageHandlers && messageHandlers.shellIpc ? messageHandlers.shellIpc : null;
  var webkitPost = webkitHandler && typeof webkitHandler.postMessage === "function"
    ? webkitHandler.postMessage : null;
  var webview = window.chrome && window.chrome.webview;
  var webviewPost = webview && typeof webview.postMessage === "function" ? webview.postMessage : null;
  var webviewListen = webview && typeof webview.addEventListener === "function"
    ? webview.addEventListener : null;

  var invokeKey = "__SHELL_INVOKE_KEY__";
  // The shell's limit on a message (kMaxPageMessageBytes): on some platforms a longer one is
  // dropped unread, so it is refused here with a clear error.
  var messageLimit = 4194304;
  var nextCallId = 1;
  var awaitingReply = Object.create(null); // call id -> {resolve, reject}, message transports
  var handlersByEvent = Object.create(null); // event name -> [{id, handler}]
  // Listener ids that the shell gave this document, with their event names: only these can get
  // handlers, so a document that may not listen hears nothing, whatever it adds.
  var grantedListeners = Object.create(null);

  function settle(reply, resolve, reject) {
    if (typeof reply === "string") {
      try {
        reply = parseJson(reply);
      } catch (error) {
        reject("malformed reply from the shell");
        return;
      }
    }
    if (reply && reply.ok === true) resolve(reply.value === undefined ? null : reply.value);
    else reject(reply && typeof reply.error === "string" ? reply.error : "malformed reply from the shell");
  }

  // WebView2 answers by posting the reply, which carries the call's id, back to the page.
  if (webviewPost && webviewListen) {
    apply(webviewListen, webview, ["message", function (event) {
      var reply = event.data;
      if (typeof reply === "string") {
        try {
          reply = parseJson(reply);
        } catch (error) {
          return;
        }
      }
      var waiting = reply && awaitingReply[reply.id];
      if (!waiting) return;
      delete awaitingReply[reply.id];
      settle(reply, waiting.resolve, waiting.reject);
    }]);
  }

  // The message text, built so that only the page's own arguments pass through a function the
  // page can reach (their toJSON); the key is put in by plain string concatenation.
  function messageText(command, args, id) {
    var argsText = stringify(args === undefined || args === null ? {} : args);
    if (typeof argsText !== "string") argsText = "{}";
    return "{\"cmd\":" + stringify(toText(command)) + ",\"args\":" + argsText +
      ",\"key\":\"" + invokeKey + "\",\"id\":" + id + "}";
  }

  function post(body, id, resolve, reject) {
    if (channelSend) {
      apply(channelSend, undefined, [body,
        function (reply) { settle(reply, resolve, reject); },
        function (error) { reject(toText(error)); }]);
      return;
    }
    if (webkitPost) {
      var answer = apply(resolvedWith, PromiseType, [apply(webkitPost, webkitHandler, [body])]);
      apply(then, answer, [
        function (reply) { settle(reply, resolve, reject); },
        function (error) { reject(toText(error && error.message ? error.message : error)); }]);
      return;
    }
    if (webviewPost) {
      awaitingReply[id] = { resolve: resolve, reject: reject };
      apply(webviewPost, webview, [body]);
      return;
    }
    reject("not ready");
  }

  function invoke(command, args) {
    var id = nextCallId++;
    var name = toText(command);
    var event = name === "plugin:event|listen" && args ? toText(args.event) : null;
    return new PromiseType(function (resolve, reject) {
      var body = messageText(name, args, id);
      if (body.length > messageLimit) {
        reject("the message is larger than " + messageLimit + " bytes");
        return;
      }
      post(body, id, function (value) {
        if (event !== null && typeof value === "number") grantedListeners[value] = event;
        resolve(value);
      }, reject);
    });
  }

  function addListener(event, id, handler) {
    if (grantedListeners[id] !== event) return;
    var list = handlersByEvent[event] || (handlersByEvent[event] = []);
    apply(push, list, [{ id: id, handler: handler }]);
  }

  function removeListener(event, id) {
    var list = handlersByEvent[event];
    if (!list) return;
    handlersByEvent[event] = apply(filter, list, [function (entry) { return entry.id !== id; }]);
  }

  // Called by the shell with {event, payload}; each listener gets {event, id, payload}, in the
  // order they were added, and one that throws does not stop the others.
  function dispatch(message) {
    var list = (message && handlersByEvent[message.event]) || [];
    list = apply(slice, list, []);
    for (var i = 0; i < list.length; i++) {
      try {
        list[i].handler({ event: message.event, id: list[i].id, payload: message.payload });
      } catch (error) {
        // Reported on its own, after the other listeners have run.
        if (later) later(function () { throw error; });
      }
    }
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
