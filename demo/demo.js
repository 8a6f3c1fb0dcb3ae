// Shows what the desktop program gives this page and wires the buttons of the demo.
(function () {
  var desktop = window.PELLARY_DESKTOP;
  var show = function (id, text) {
    document.getElementById(id).textContent = text;
  };

  show('desktop', desktop ? 'yes' : 'no (plain browser)');
  show('version', desktop ? desktop.version : '-');
  show('os', desktop ? desktop.os : '-');
  show('root-class', document.documentElement.className || '(none)');
  show('address', location.href);

  var otherPort = new URL(location.href);
  otherPort.port = String((Number(location.port) || 80) + 1);
  document.getElementById('other-port').href = otherPort.href;

  var ipc = window.__SHELL_IPC__;
  var invoke = function (cmd, args) {
    return ipc && ipc.invoke ? ipc.invoke(cmd, args || {}) : Promise.reject(new Error('no bridge'));
  };
  var failure = function (id) {
    return function (e) {
      show(id, 'refused: ' + (e && e.message ? e.message : String(e)));
    };
  };
  invoke('plugin:app|version').then(function (v) { show('app-version', String(v)); }, failure('app-version'));

  var addLink = function (source, link) {
    var li = document.createElement('li');
    li.textContent = source + ': ' + link;
    document.getElementById('sign-in-links').appendChild(li);
  };
  if (desktop) {
    desktop.onLink(function (link) { addLink('onLink', link); });
  }
  invoke('plugin:deep-link|get_current').then(function (links) {
    (links || []).forEach(function (link) { addLink('get_current', link); });
  }, function () {});

  var click = function (id, action) {
    document.getElementById(id).addEventListener('click', function () {
      show('script-result', action());
    });
  };
  click('open-same', function () { return 'window.open returned ' + window.open('second.html'); });
  click('open-blank', function () { return 'window.open returned ' + window.open('about:blank'); });
  click('open-external', function () {
    if (desktop) desktop.openExternal('https://example.org/');
    return desktop ? 'asked the default browser' : 'not in the desktop program';
  });
  click('go-away', function () {
    location.href = 'https://example.org/';
    return 'assigned location';
  });

  // Lets scripts/run know that the page has been drawn: the second animation frame comes after
  // the first one with this content was painted.
  requestAnimationFrame(function () {
    requestAnimationFrame(function () {
      fetch('ready.txt?' + Date.now()).catch(function () {});
    });
  });
})();
