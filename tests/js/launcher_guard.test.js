'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openDocument, FakeStorage, FakeCookies, domain } = require('./fake_window.js');

const origin = `https://app.${domain}`;
const start = `${origin}/app/morvane?x=1&y=2`;
const launcher = `${origin}/`;

test('scopeTarget decides where the window goes back', () => {
  const { win } = openDocument({ href: 'about:blank' });
  const scopeTarget = win.__trScopeTarget;
  const cases = [
    // [start, here, referrer, sends back]
    [start, `${origin}/`, '', true],
    [start, origin, '', true],
    [start, `${origin}/index.html`, '', true],
    [start, `${origin}/index.htm`, '', true],
    [start, `${origin}/home`, '', true],
    [start, `${origin}/home/`, '', false],
    [start, `${origin}/?auth`, '', false],
    [start, `${origin}/?a=1&ticket=t`, '', false],
    [start, `${origin}/?torvi_sso=1`, '', false],
    [start, `${origin}/app/morvane`, '', false],
    [start, `${origin}/app/morvane/inner?q`, '', false],
    [start, `${origin}/app/morvanex`, '', false],
    [start, `${origin}/app/morvanex`, `${origin}/index.html`, true],
    [start, `${origin}/app/morvanex`, `https://www.${domain}/`, false],
    [start, `${origin}/app/other`, `${origin}/app/other`, false],
    [start, `${origin}/app/other`, 'not an address', false],
    [start, `https://www.${domain}/`, '', false],
    [start, `${origin}:8444/`, '', false],
    [start, `http://app.${domain}/`, '', false],
    [`${origin}/app/browser`, `${origin}/`, '', false],
    [`${origin}/app/browser/x`, `${origin}/`, '', false],
    [`${origin}/app/`, `${origin}/`, '', false],
    [`${origin}/apps/morvane`, `${origin}/`, '', false],
    [`${origin}//app/morvane`, `${origin}/`, '', false],
    ['not an address', `${origin}/`, '', false],
    [start, 'not an address', '', false],
  ];
  for (const [s, here, referrer, back] of cases)
    assert.equal(scopeTarget(s, here, referrer), back ? new URL(s).href : '', `${s} | ${here} | ${referrer}`);
  // Start is given back as the URL parser writes it.
  assert.equal(scopeTarget(`HTTPS://APP.${domain.toUpperCase()}:443/app/m`, launcher, ''), `${origin}/app/m`);
});

test('the guard acts only in the top frame with a start address', () => {
  for (const panelUrl of [undefined, '', 42, null]) {
    const doc = openDocument({ href: launcher, ...(panelUrl === undefined ? {} : { panelUrl }) });
    assert.deepEqual(doc.replaced, [], String(panelUrl));
  }
  const framed = openDocument({ href: launcher, panelUrl: start, notTop: true });
  assert.deepEqual(framed.replaced, []);
  assert.equal(typeof framed.win.__trScopeTarget, 'function');
  const twice = openDocument({ href: launcher, panelUrl: start });
  twice.run();
  assert.deepEqual(twice.replaced, [start]);
});

test('three bounces within 15 s of each other, then the window stays; a pause starts anew', () => {
  const storage = new FakeStorage();
  let now = 1_000_000;
  const land = () => openDocument({ href: launcher, panelUrl: start, storage, now: () => now }).replaced;
  const record = () => JSON.parse(storage.items.get('torvi.scope.bounce'));

  assert.deepEqual(land(), [start]);
  assert.equal(storage.items.get('torvi.scope.bounce'), '{"n":1,"t":1000000}');
  now += 14_999;
  assert.deepEqual(land(), [start]);
  now += 14_999;
  assert.deepEqual(land(), [start]);
  assert.equal(record().n, 3);
  now += 1000;
  assert.deepEqual(land(), []);
  assert.equal(record().n, 3);
  now = record().t + 15_000;
  assert.deepEqual(land(), [start]);
  assert.deepEqual(record(), { n: 1, t: now });
});

test('a record that is not usable counts from zero and is written anew', () => {
  const usable = [
    ['{"n":2.9,"t":1000}', 3],
    ['{"n":"2","t":1000}', 1],
    ['{"t":1000}', 1],
    ['{"n":5}', 1],
    ['null', 1],
    ['', 1],
    ['{not json', 1],
  ];
  for (const [item, stored] of usable) {
    const storage = new FakeStorage();
    storage.items.set('torvi.scope.bounce', item);
    const doc = openDocument({ href: launcher, panelUrl: start, storage, now: () => 2000 });
    assert.deepEqual(doc.replaced, [start], item);
    assert.equal(JSON.parse(storage.items.get('torvi.scope.bounce')).n, stored, item);
  }
});

test('without storage the trb parameter counts the bounces', () => {
  const storage = new FakeStorage();
  storage.broken = true;
  const land = (href, panelUrl = start) => openDocument({ href, panelUrl, storage }).replaced;
  assert.deepEqual(land(launcher), [`${origin}/app/morvane?x=1&y=2&trb=1`]);
  assert.deepEqual(land(`${origin}/?trb=1`), [`${origin}/app/morvane?x=1&y=2&trb=2`]);
  assert.deepEqual(land(`${origin}/?a=b&trb=01`), [`${origin}/app/morvane?x=1&y=2&trb=2`]);
  assert.deepEqual(land(`${origin}/?trb=x&trb=1`), [`${origin}/app/morvane?x=1&y=2&trb=2`]);
  assert.deepEqual(land(`${origin}/?trb=2`), []);
  assert.deepEqual(land(`${origin}/home?q=1&trb=7`), []);
  assert.deepEqual(land(`${origin}/?trb=1`, `${origin}/app/m?trb=0`), [`${origin}/app/m?trb=2`]);
});

test('without storage, landings that lost the address counter are bounded by a short-lived cookie', () => {
  const storage = new FakeStorage();
  storage.broken = true;
  const cookies = new FakeCookies();
  let now = 1_000_000;
  const land = () => openDocument({ href: launcher, panelUrl: start, storage, cookies, now: () => now }).replaced;
  const bounced = [`${origin}/app/morvane?x=1&y=2&trb=1`];

  // The panel goes back to the launcher page by a link: the landing never carries trb.
  assert.deepEqual(land(), bounced);
  assert.equal(cookies.items.get('torvi.scope.bounce'), '1.1000000');
  assert.match(cookies.written[0], /; path=\/; max-age=15; samesite=lax; secure$/);
  now += 14_999;
  assert.deepEqual(land(), bounced);
  now += 14_999;
  assert.deepEqual(land(), bounced);
  now += 1000;
  assert.deepEqual(land(), []);
  assert.equal(cookies.items.get('torvi.scope.bounce'), `3.${now - 1000}`);
  now += 15_000;
  assert.deepEqual(land(), bounced);

  // A cookie that is not a count is overwritten; the address counter still stops at trb 2.
  for (const value of ['x', '3', '3.x', '-1.5']) {
    const jar = new FakeCookies();
    jar.items.set('torvi.scope.bounce', value);
    assert.deepEqual(openDocument({ href: launcher, panelUrl: start, storage, cookies: jar }).replaced, bounced, value);
  }
  assert.deepEqual(openDocument({ href: `${origin}/?trb=2`, panelUrl: start, storage }).replaced, []);
});
