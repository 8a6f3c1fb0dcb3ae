// Injected into every top-level document of the window "main" before the page's own scripts.
// It gives the dealer web application PELLARY_DESKTOP, sends links and new windows that leave
// the application to the system's default handler, and marks the document as running here.
// The shell's bridge objects are looked up at each use, so injection order does not matter.
(function () {
  if (window.PELLARY_DESKTOP) return;

  var inv = function (cmd, args) {
    var ipc = window.__SHELL_IPC__;
    return ipc && ipc.invoke ? ipc.invoke(cmd, args) : Promise.reject(new Error('not ready'));
  };

  // Never rejects: the page gets nothing back when the system refuses or nothing is there.
  var openExternal = function (u) {
    return inv('plugin:opener|open_url', { url: String(u) }).catch(function () {});
  };

  // The absolute address when `h` leaves the window by itself (another host, or a scheme that
  // belongs to another program), else ''.
  var outside = function (h) {
    try {
      var u = new URL(h, location.href);
      if (/^(mailto|tel|whatsapp|upi|sms|intent):$/.test(u.protocol)) return u.href;
      if (/^https?:$/.test(u.protocol) && u.host !== location.host) return u.href;
    } catch (e) {}
    return '';
  };

  window.PELLARY_DESKTOP = {
    version: '__VERSION__',
    os: /Win/.test(navigator.platform) ? 'windows' : /Mac/.test(navigator.platform) ? 'mac' : 'linux',
    openExternal: openExternal,
    onLink: function (cb) {
      var api = window.__SHELL__;
      var ev = api && api.event;
      if (!ev) return;
      ev.listen('deep-link://new-url', function (e) {
        var p = e.payload;
        (Array.isArray(p) ? p : [p]).forEach(function (link) {
          try {
            cb(String(link));
          } catch (err) {}
        });
      });
    },
  };

  // Every page a script opens leaves the window; blob:, data: and about: stay with the page.
  var pageOpen = window.open;
  window.open = function (u) {
    if (u) {
      try {
        var abs = new URL(u, location.href);
        if (!/^(blob|data|about):$/.test(abs.protocol)) {
          openExternal(abs.href);
          return null;
        }
      } catch (e) {}
    }
    return pageOpen.apply(window, arguments);
  };

  // Capture phase on the document, so a link taken here reaches no other listener.
  document.addEventListener(
    'click',
    function (e) {
      var t = e.target;
      var a = t && t.closest ? t.closest('a[href]') : null;
      if (!a || a.hasAttribute('download')) return;
      var raw = a.getAttribute('href');
      if (!raw || raw.charAt(0) === '#' || /^javascript:/i.test(raw)) return;
      var abs;
      try {
        abs = new URL(raw, location.href);
      } catch (err) {
        return;
      }
      if (abs.protocol === 'blob:' || abs.protocol === 'data:') return;
      var out = outside(raw);
      if (!out && a.target && a.target !== '_self' && /^https?:$/.test(abs.protocol)) out = abs.href;
      if (!out) return;
      e.preventDefault();
      e.stopPropagation();
      // The opener takes web, mail and phone addresses only; a messaging link leaves as a
      // navigation, which the navigation guard hands to the system, as it does for `location`.
      if (/^(whatsapp|upi|sms|intent):$/.test(abs.protocol)) location.href = out;
      else openExternal(out);
    },
    true
  );

  document.documentElement.classList.add('is-desktop-app');
})();
