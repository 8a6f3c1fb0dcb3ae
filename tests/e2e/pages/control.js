// Lets the test run scripts in this page through the page's own origin: it fetches one job at
// a time from /control/next and posts what it returned (or threw) to /control/result.
(function () {
  // A request cut off by a navigation that the shell cancelled is sent again.
  var post = function (path, value, tries) {
    tries = tries === undefined ? 3 : tries;
    return fetch(path, { method: 'POST', body: JSON.stringify(value) }).catch(function (e) {
      if (tries <= 1) throw e;
      return new Promise(function (resolve) { setTimeout(resolve, 100); }).then(function () {
        return post(path, value, tries - 1);
      });
    });
  };

  // Every click that reaches the window in the bubbling phase, after the desktop scripts had
  // their turn: whether it got here and whether something cancelled it.
  window.lastClick = null;
  window.addEventListener('click', function (e) {
    var a = e.target && e.target.closest ? e.target.closest('a') : null;
    window.lastClick = { href: a ? a.getAttribute('href') : null, cancelled: e.defaultPrevented };
    if (a && a.hasAttribute('data-stop')) e.preventDefault();
  });

  // Adds a link, clicks it by script with the given modifiers and reports the outcome.
  window.clickLink = function (attributes, modifiers) {
    var a = document.createElement('a');
    Object.keys(attributes).forEach(function (name) {
      a.setAttribute(name, attributes[name]);
    });
    a.textContent = 'link';
    document.body.appendChild(a);
    window.lastClick = null;
    var init = Object.assign({ bubbles: true, cancelable: true, button: 0 }, modifiers || {});
    var notCancelled = a.dispatchEvent(new MouseEvent('click', init));
    a.remove();
    return {
      reachedPage: window.lastClick !== null,
      cancelledBeforePage: window.lastClick !== null && window.lastClick.cancelled,
      cancelled: !notCancelled
    };
  };

  var run = function (job) {
    var body = '(async () => {' + job.script + '\n})()';
    return Promise.resolve()
      .then(function () { return (0, eval)(body); })
      .then(
        function (value) { return { id: job.id, value: value === undefined ? null : value, error: null }; },
        function (e) { return { id: job.id, value: null, error: String((e && e.stack) || e) }; }
      );
  };

  var loop = function () {
    fetch('/control/next', { cache: 'no-store' })
      .then(function (r) { return r.status === 200 ? r.json() : null; })
      .then(function (job) { return job ? run(job).then(function (res) { return post('/control/result', res); }) : null; })
      .then(loop, function () { setTimeout(loop, 200); });
  };

  var start = function () {
    post('/control/hello', { href: location.href }).then(loop, loop);
  };
  if (document.readyState === 'complete') start();
  else window.addEventListener('load', start);
})();
