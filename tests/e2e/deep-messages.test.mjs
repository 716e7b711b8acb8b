// A call whose body nests arrays or objects deeper than the program reads is
// refused with a 400 and its text, whichever page sends it and whatever it
// calls (a command, a plugin operation, an event to every page or to one);
// the program answers the next call. The outermost object is the first level.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { makeProfile, launchDriven, MAIN_TITLE } from './lib/program.mjs';
import { waitForWindow } from './lib/x11.mjs';
import { waitFor } from './lib/wait.mjs';

const LIMIT = 128;
const TOO_DEEP = `the argument is nested deeper than ${LIMIT} levels`;

// Each route's body around a value, given as JSON text.
const routes = [
  { name: 'shots_dir_path', body: (value) => `{"x":${value}}` },
  { name: 'plugin:app|version', body: (value) => `{"x":${value}}` },
  { name: 'plugin:event|emit', body: (value) => `{"event":"e2e-deep","payload":${value}}` },
  { name: 'plugin:event|emit_to', body: (value) => `{"target":"main","event":"e2e-deep","payload":${value}}` },
];

// Values by the depth of the whole body; brackets inside a text are no level.
const values = [
  { what: `arrays, ${LIMIT} levels`, shape: 'arrays', levels: LIMIT - 1, status: 200 },
  { what: `objects, ${LIMIT} levels`, shape: 'objects', levels: LIMIT - 1, status: 200 },
  { what: `arrays, ${LIMIT + 1} levels`, shape: 'arrays', levels: LIMIT, status: 400 },
  { what: `objects, ${LIMIT + 1} levels`, shape: 'objects', levels: LIMIT, status: 400 },
  { what: 'arrays, 80001 levels (160 KB)', shape: 'arrays', levels: 80000, status: 400 },
  { what: 'objects, 80001 levels', shape: 'objects', levels: 80000, status: 400 },
  { what: 'a text of 80000 brackets', shape: 'text', levels: 80000, status: 200 },
];

let profile;
let app;

before(async () => {
  profile = makeProfile();
  app = await launchDriven(profile, []);
  await waitForWindow(app.pid, MAIN_TITLE);
  const opened = await app.ipc('main', 'plugin:webview|create_webview_window',
    { label: 'editor', url: 'editor.html', title: 'e2e-editor', width: 400, height: 300 });
  assert.equal(opened.status, 200, JSON.stringify(opened));
  await app.recordEvents('main');
});

after(async () => {
  if (app) await app.stop();
  if (profile) profile.cleanup();
});

// One call from the page of `label` with the body built there: {status, body},
// or {status: 0, body: <why>} when no answer came.
function send(label, name, route, value) {
  return app.page(label, `
    const [name, wrap, shape, levels] = arguments;
    const value = shape === 'arrays' ? '['.repeat(levels) + ']'.repeat(levels)
      : shape === 'objects' ? '{"k":'.repeat(levels) + '0' + '}'.repeat(levels)
      : JSON.stringify('['.repeat(levels));
    const body = wrap.replace('@', value);
    try {
      const res = await fetch('ipc://localhost/' + encodeURIComponent(name), {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body });
      const text = await res.text();
      let parsed; try { parsed = JSON.parse(text); } catch { parsed = text; }
      return { status: res.status, body: parsed };
    } catch (error) {
      return { status: 0, body: String(error) };
    }`, [name, route.body('@'), value.shape, value.levels]);
}

for (const label of ['main', 'editor', 'overlay']) {
  test(`from the ${label} page: too deep is refused, the program lives on`, async (t) => {
    for (const route of routes) {
      for (const value of values) {
        await t.test(`${route.name}: ${value.what}`, async () => {
          assert.ok(app.alive(), 'the program runs');
          const r = await send(label, route.name, route, value).catch((error) => ({ status: 0, body: error.message }));
          assert.ok(app.alive(), `the program runs on after ${route.name} with ${value.what} (answer ${JSON.stringify(r)})`);
          assert.equal(r.status, value.status, JSON.stringify(r).slice(0, 300));
          if (value.status === 400) assert.equal(r.body, TOO_DEEP);
        });
      }
    }
    assert.ok(app.alive(), 'the program runs');
    const dir = await app.ipc(label, 'shots_dir_path', {});
    assert.deepEqual(dir, { status: 200, body: profile.shotsDir }, 'a plain command answers');
  });
}

test('a payload at the limit reaches the page whole', async () => {
  assert.ok(app.alive(), 'the program runs');
  await app.clearEvents('main');
  const r = await send('main', 'plugin:event|emit', routes[2], values[0]);
  assert.equal(r.status, 200, JSON.stringify(r));
  const levels = await waitFor(() => app.page('main', `
    const event = (window.__e2eEvents || []).find((e) => e.event === 'e2e-deep');
    if (!event) return null;
    let levels = 0;
    for (let v = event.payload; Array.isArray(v); v = v[0]) levels++;
    return levels;`), { timeout: 5000, what: 'the event in the main page' });
  assert.equal(levels, LIMIT - 1);
});
