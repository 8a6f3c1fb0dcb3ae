// The shell's global page API: window.__SHELL__. Facility scripts add their own members to it.
(function () {
  "use strict";
  var bridge = window.__SHELL_IPC__;
  if (!bridge || window.__SHELL__) return;

  function invoke(command, args) {
    return bridge.invoke(command, args);
  }

  function caller(facility) {
    return function (command, args) {
      return invoke("plugin:" + facility + "|" + command, args);
    };
  }

  var event = (function () {
    var call = caller("event");
    function listen(name, handler) {
      return call("listen", { event: name }).then(function (id) {
        bridge.addListener(name, id, handler);
        return function unlisten() {
          bridge.removeListener(name, id);
          return call("unlisten", { event: name, eventId: id });
        };
      });
    }
    function once(name, handler) {
      var stop = null;
      var done = false;
      return listen(name, function (received) {
        if (done) return;
        done = true;
        if (stop) stop();
        handler(received);
      }).then(function (unlisten) {
        stop = unlisten;
        if (done) unlisten();
        return unlisten;
      });
    }
    return {
      listen: listen,
      once: once,
      emit: function (name, payload) {
        return call("emit", { event: name, payload: payload });
      },
      emitTo: function (target, name, payload) {
        return call("emit_to", { target: target, event: name, payload: payload });
      }
    };
  })();

  var app = (function () {
    var call = caller("app");
    return {
      getVersion: function () { return call("version"); },
      getName: function () { return call("name"); },
      getIdentifier: function () { return call("identifier"); },
      getBundleType: function () { return call("bundle_type"); },
      getShellVersion: function () { return call("shell_version"); },
      supportsMultipleWindows: function () { return call("supports_multiple_windows"); }
    };
  })();

  var path = (function () {
    var call = caller("path");
    return {
      resolveDirectory: function (directory, relative) {
        return call("resolve_directory", { directory: directory, path: relative });
      },
      resolve: function () { return call("resolve", { paths: Array.prototype.slice.call(arguments) }); },
      normalize: function (p) { return call("normalize", { path: p }); },
      join: function () { return call("join", { paths: Array.prototype.slice.call(arguments) }); },
      dirname: function (p) { return call("dirname", { path: p }); },
      extname: function (p) { return call("extname", { path: p }); },
      basename: function (p, ext) { return call("basename", { path: p, ext: ext }); },
      isAbsolute: function (p) { return call("is_absolute", { path: p }); }
    };
  })();

  // Reading commands of one window, by label; without a label, the calling window.
  function windowOf(label) {
    var call = caller("window");
    function read(command) {
      return function () { return call(command, label === undefined ? {} : { label: label }); };
    }
    var handle = { label: label };
    ["title", "inner_size", "outer_size", "inner_position", "outer_position", "scale_factor",
     "is_maximized", "is_minimized", "is_visible", "is_decorated", "is_fullscreen", "is_focused",
     "is_resizable", "is_always_on_top", "is_closable", "is_maximizable", "is_minimizable",
     "is_enabled", "current_monitor", "theme"].forEach(function (command) {
      var member = command.replace(/_([a-z])/g, function (m, c) { return c.toUpperCase(); });
      handle[member] = read(command);
    });
    handle.toggleMaximize = read("internal_toggle_maximize");
    return handle;
  }

  var windowApi = {
    getCurrentWindow: function () { return windowOf(undefined); },
    getWindow: function (label) { return windowOf(label); },
    getAllWindows: function () { return caller("window")("get_all_windows"); },
    primaryMonitor: function () { return caller("window")("primary_monitor"); },
    availableMonitors: function () { return caller("window")("available_monitors"); },
    monitorFromPoint: function (x, y) { return caller("window")("monitor_from_point", { x: x, y: y }); },
    cursorPosition: function () { return caller("window")("cursor_position"); }
  };

  var webview = (function () {
    var call = caller("webview");
    return {
      getAllWebviews: function () { return call("get_all_webviews"); },
      position: function (label) { return call("webview_position", label === undefined ? {} : { label: label }); },
      size: function (label) { return call("webview_size", label === undefined ? {} : { label: label }); }
    };
  })();

  function Size(kind) {
    return function (width, height) {
      return { type: kind, width: width, height: height };
    };
  }
  function Position(kind) {
    return function (x, y) {
      return { type: kind, x: x, y: y };
    };
  }
  var dpi = {
    LogicalSize: Size("Logical"),
    PhysicalSize: Size("Physical"),
    LogicalPosition: Position("Logical"),
    PhysicalPosition: Position("Physical"),
    toLogical: function (value, scaleFactor) {
      var out = { type: "Logical" };
      Object.keys(value).forEach(function (key) {
        if (typeof value[key] === "number") out[key] = value[key] / scaleFactor;
      });
      return out;
    }
  };

  // Facilities this shell answers without handling (or does not run): the members exist so that
  // pages can call them and get the shell's answer.
  var menu = { invoke: caller("menu") };
  var image = { invoke: caller("image") };
  var tray = { invoke: caller("tray") };
  var mocks = {};

  var api = {
    app: app,
    core: { invoke: invoke },
    dpi: dpi,
    event: event,
    image: image,
    menu: menu,
    mocks: mocks,
    path: path,
    tray: tray,
    webview: webview,
    webviewWindow: { getCurrentWebviewWindow: windowApi.getCurrentWindow, getAllWebviewWindows: windowApi.getAllWindows },
    window: windowApi
  };
  // The object stays extensible for the facility scripts; its own members cannot be replaced.
  var shellApi = {};
  Object.keys(api).forEach(function (name) {
    Object.defineProperty(shellApi, name, {
      value: Object.freeze(api[name]),
      writable: false,
      configurable: false,
      enumerable: true
    });
  });
  Object.defineProperty(window, "__SHELL__", {
    value: shellApi,
    writable: false,
    configurable: false,
    enumerable: false
  });
})();
