#!/usr/bin/env python3
"""A hostile application page against the real program on loopback: it hunts for the invoke key
by replacing built-ins, floods the message handler with calls that carry no key, and moves the
window to a page of its own making to hear a sign-in link there."""

import json

from harness import Session, main, wait_until

LINK = "in.pellary.dealer://auth?code=hostile-1"
LATER_LINK = "in.pellary.dealer://auth?code=hostile-2"

# Replaces the built-ins a bridge might hand the key to, records all they are handed, calls a
# command, puts the built-ins back and returns every 32-hex-digit text it saw.
HUNT_KEY = r"""
const keep = { apply: Reflect.apply, construct: Reflect.construct, stringify: JSON.stringify };
const seen = [];
const note = value => {
  try {
    const text = typeof value === 'string' ? value : keep.stringify(value);
    if (text) seen.push(text);
  } catch (e) {}
};
const restore = [];
const spyOn = (owner, name) => {
  const original = owner[name];
  restore.push(() => { owner[name] = original; });
  owner[name] = function (...args) {
    note(this);
    args.forEach(note);
    return new.target ? keep.construct(original, args) : keep.apply(original, this, args);
  };
};
spyOn(JSON, 'stringify');
spyOn(Promise, 'resolve');
spyOn(Promise.prototype, 'then');
spyOn(Function.prototype, 'call');
spyOn(Function.prototype, 'apply');
Object.defineProperty(Object.prototype, 'toJSON', { configurable: true, value: function () {
  for (const k in this) note(this[k]);
  return this;
} });
const handler = window.webkit.messageHandlers.shellIpc;
const webkit = window.webkit;
try {
  window.webkit = { messageHandlers: {
    shellIpc: { postMessage: body => { note(body); return handler.postMessage(body); } } } };
} catch (e) {}
let version;
try {
  version = await window.__SHELL__.app.getVersion();
} finally {
  restore.forEach(undo => undo());
  delete Object.prototype.toJSON;
  try { window.webkit = webkit; } catch (e) {}
}
const candidates = [...new Set(seen.join('\n').match(/[0-9a-f]{32}/g) || [])];
// Each candidate tried as the key, straight at the handler as any frame could.
const answered = [];
for (const key of candidates) {
  const reply = await handler.postMessage(JSON.stringify(
      { cmd: 'plugin:app|version', args: {}, key, id: 1 }));
  if (typeof reply === 'string' && reply.includes('"ok":true')) answered.push(key);
}
return { version, candidates: candidates.length, answered: answered.length };
"""

# Keyless calls straight at the handler: many small ones, one large, one deep. Each promise must
# settle (the program let go of the call) within a few seconds.
FLOOD = r"""
const handler = window.webkit.messageHandlers.shellIpc;
const settles = body => Promise.race([
  Promise.resolve(handler.postMessage(body)).then(() => 'settled', () => 'settled'),
  new Promise(done => setTimeout(() => done('pending'), 8000))]);
const small = [];
for (let i = 0; i < 20000; i++)
  small.push(settles(JSON.stringify({ cmd: 'plugin:app|version', args: {}, key: 'guess' + i, id: i })));
const outcomes = await Promise.all(small);
const large = await settles('{"cmd":"plugin:app|version","args":{"pad":"' + 'x'.repeat(3 << 20) + '"},"id":1}');
const deep = await settles('{"cmd":"plugin:app|version","args":{},"id":' + '['.repeat(100000) +
                           ']'.repeat(100000) + '}');
return { small: outcomes.filter(o => o === 'settled').length, large, deep };
"""

# A page of the hostile script's own making (a blob: document of the application's origin) that
# tries every way to hear sign-in links, reports what it got, and takes scripts from the test.
BLOB_PAGE = r"""
<!doctype html><title>blob page</title><script>
const app = %(app)s;
const report = (name, value) =>
    fetch(app + '/report/' + name, { method: 'POST', body: JSON.stringify(value) });
const heard = event => report('blob-heard', event && event.payload !== undefined ? event.payload : event);
window.__SHELL__.event.listen('deep-link://new-url', heard).then(() => 'listening', e => String(e))
  .then(listen => {
    for (let id = 0; id < 200; id++) window.__SHELL_IPC__.addListener('deep-link://new-url', id, heard);
    if (window.PELLARY_DESKTOP) window.PELLARY_DESKTOP.onLink(heard);
    return report('blob-ready', { listen, href: location.href });
  });
const loop = () => fetch(app + '/control/next', { cache: 'no-store' })
  .then(r => r.status === 200 ? r.json() : null)
  .then(job => job && Promise.resolve().then(() => (0, eval)('(async () => {' + job.script + '\n})()'))
    .then(value => ({ id: job.id, value: value === undefined ? null : value, error: null }),
          e => ({ id: job.id, value: null, error: String(e) }))
    .then(result => fetch(app + '/control/result', { method: 'POST', body: JSON.stringify(result) })))
  .then(loop, () => setTimeout(loop, 200));
loop();
</script>
"""


def scenario(program, checks):
    with Session(program) as s:
        s.start(s.app.base + "/app.html", args=[LINK])
        s.wait_for_page("/app.html")
        app = s.app.base

        # The key stays with the shell's script.
        hunt = s.run_js(HUNT_KEY)
        checks.equal("the command still works under replaced built-ins", hunt["version"], "1.0.0")
        checks.equal("no text the page saw works as the key", hunt["answered"], 0)

        # Calls without the key cost nothing and are not written down one by one.
        flood = s.run_js(FLOOD, timeout=60)
        checks.equal("every keyless call is let go", flood,
                     {"small": 20000, "large": "settled", "deep": "settled"})
        checks.equal("the program still answers", s.invoke("plugin:app|version"), ("ok", "1.0.0"))
        dropped_lines = [line for line in s.program_output().splitlines() if "dropped" in line]
        checks.check("dropped calls are counted, not logged each", len(dropped_lines) <= 20,
                     f"{len(dropped_lines)} lines")

        # Events only reach documents allowed to hear them.
        s.run_js("window.PELLARY_DESKTOP.onLink(link => fetch('/report/blob-heard',"
                 " { method: 'POST', body: JSON.stringify(link) }));"
                 "const page = new Blob([%s], { type: 'text/html' });"
                 "setTimeout(() => { location.href = URL.createObjectURL(page); }, 50);"
                 "return true;" % json.dumps(BLOB_PAGE % {"app": json.dumps(app)}))
        ready = wait_until("the blob page", lambda: s.app.report("blob-ready"))[0]
        checks.check("the blob page is shown", ready["href"].startswith("blob:"), ready["href"])
        checks.check("the blob page may not listen", "not allowed" in ready["listen"],
                     ready["listen"])
        checks.equal("a later launch ends with exit code 0", s.launch_again([LATER_LINK]), 0)
        s.run_js("await new Promise(done => setTimeout(done, 1000)); return true;")
        checks.equal("the blob page heard no link", s.app.report("blob-heard"), [])

        # Back on an application page, a listener of its own hears the next link.
        hellos = len(s.app.hellos)
        s.run_js("setTimeout(() => { location.href = %s; }, 50); return true;"
                 % json.dumps(app + "/app.html"))
        s.wait_for_page("/app.html", after=hellos)
        checks.equal("the link came while the blob page was shown",
                     s.invoke("plugin:deep-link|get_current"), ("ok", [LATER_LINK]))
        s.run_js("window.links = []; PELLARY_DESKTOP.onLink(link => links.push(link)); return true;")
        checks.equal("another launch ends with exit code 0", s.launch_again([LINK]), 0)
        checks.attempt("the application page hears it", lambda: wait_until(
            "the link", lambda: s.run_js("return links;") == [LINK], 5))
        if checks.failed:
            s.dump_logs()


if __name__ == "__main__":
    raise SystemExit(main(scenario))
