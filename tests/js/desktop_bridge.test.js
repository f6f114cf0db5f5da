'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { openDocument, settle, fakeInvoke, domain, plain } = require('./fake_window.js');

const available = (value) => ({ tts_available: () => Promise.resolve(value) });
const commands = (calls, name) => calls.filter((c) => c.cmd === name);

test('origin check decides which pings get a pong', async () => {
  const page = `https://app.${domain}`;
  const cases = [
    [page, page, true],
    [page, `https://${domain}`, true],
    [page, `http://other.${domain}:9000`, true],
    [page, 'http://localhost:1234', true],
    [page, 'https://127.0.0.1:8443', true],
    [page, `https://evil${domain}`, false],
    [page, `https://${domain}.evil.test`, false],
    [page, 'https://other.test', false],
    [page, 'null', false],
    ['about:blank', 'null', true],
  ];
  for (const [href, origin, accepted] of cases) {
    const { invoke } = fakeInvoke(available(true));
    const doc = openDocument({ href, invoke });
    doc.send({ type: 'torvi.tts.ping' }, origin);
    await settle();
    assert.equal(doc.posted.length, accepted ? 1 : 0, `${origin} on ${href}`);
    if (accepted) {
      assert.deepEqual(doc.posted[0].data, { type: 'torvi.tts.pong' });
      assert.equal(doc.posted[0].targetOrigin, origin === 'null' ? '*' : origin);
    }
  }
});

test('the pong goes to the message source when there is one', async () => {
  const { invoke } = fakeInvoke(available(true));
  const doc = openDocument({ invoke });
  const received = [];
  const source = { postMessage: (data, target) => received.push({ data: plain(data), target }) };
  doc.send({ type: 'torvi.tts.ping' }, doc.win.location.origin, source);
  await settle();
  assert.equal(doc.posted.length, 0);
  assert.deepEqual(received, [{ data: { type: 'torvi.tts.pong' }, target: doc.win.location.origin }]);
});

test('speak passes trimmed, cut text and defaults for lang and rate', async () => {
  const long = '   ' + 'ab'.repeat(500);
  const cases = [
    [{ text: '  hello  ' }, { text: 'hello', lang: 'fa-IR', rate: 1 }],
    [{ text: long }, { text: long.slice(0, 400).trim(), lang: 'fa-IR', rate: 1 }],
    [{ text: 'x', lang: '', rate: 2 }, { text: 'x', lang: '', rate: 2 }],
    [{ text: 'x', lang: 'en-US', rate: 0.5 }, { text: 'x', lang: 'en-US', rate: 0.5 }],
    [{ text: 'x', lang: 7, rate: 0 }, { text: 'x', lang: 'fa-IR', rate: 1 }],
    [{ text: 'x', rate: -1 }, { text: 'x', lang: 'fa-IR', rate: 1 }],
    [{ text: 'x', rate: 2.5 }, { text: 'x', lang: 'fa-IR', rate: 1 }],
    [{ text: 'x', rate: Infinity }, { text: 'x', lang: 'fa-IR', rate: 1 }],
    [{ text: 'x', rate: NaN }, { text: 'x', lang: 'fa-IR', rate: 1 }],
    [{ text: 'x', rate: '1.5' }, { text: 'x', lang: 'fa-IR', rate: 1 }],
    // The 400th unit is the first half of a pair: the half character is left out.
    [{ text: 'a'.repeat(399) + '\u{1F4E1}b' }, { text: 'a'.repeat(399), lang: 'fa-IR', rate: 1 }],
    [{ text: 'a'.repeat(398) + '\u{1F4E1}b' }, { text: 'a'.repeat(398) + '\u{1F4E1}', lang: 'fa-IR', rate: 1 }],
    [{ text: ' \n\t\u00a0 ' }, null],
    [{}, null],
    [{ text: 42 }, null],
  ];
  for (const [message, expected] of cases) {
    // tts_speak rejects: the bridge must not let that escape as an unhandled rejection.
    const { invoke, calls } = fakeInvoke({ ...available(true), tts_speak: () => Promise.reject('busy') });
    const doc = openDocument({ invoke });
    doc.send({ type: 'torvi.tts.speak', ...message });
    await settle();
    const speaks = commands(calls, 'tts_speak').map((c) => c.args);
    assert.deepEqual(speaks, expected ? [expected] : [], JSON.stringify(message));
    assert.deepEqual(doc.posted, []);
  }
});

test('one probe per document; messages while it is pending see false', async () => {
  let answer;
  const { invoke, calls } = fakeInvoke({
    tts_available: () => new Promise((resolve) => (answer = resolve)),
  });
  const doc = openDocument({ invoke });
  doc.send({ type: 'torvi.tts.ping' });
  doc.send({ type: 'torvi.tts.speak', text: 'dropped' });
  doc.send({ type: 'torvi.tts.ping' });
  await settle();
  assert.deepEqual(doc.posted, []);
  answer(1);  // any truthy answer counts
  await settle();
  assert.equal(doc.posted.length, 1);
  assert.deepEqual(commands(calls, 'tts_speak'), []);

  doc.send({ type: 'torvi.tts.speak', text: 'spoken' });
  doc.send({ type: 'torvi.tts.ping' });
  await settle();
  assert.deepEqual(commands(calls, 'tts_speak').map((c) => c.args.text), ['spoken']);
  assert.equal(doc.posted.length, 2);
  assert.equal(commands(calls, 'tts_available').length, 1);
});

test('without native speech there is never a pong and never a speak', async () => {
  const cases = {
    'answers false': fakeInvoke(available(false)),
    rejects: fakeInvoke({ tts_available: () => Promise.reject('Command tts_available not allowed by ACL') }),
    'throws': fakeInvoke({ tts_available: () => { throw new Error('gone'); } }),
    'answers no promise': fakeInvoke({ tts_available: () => true }),
  };
  for (const [name, { invoke, calls }] of Object.entries(cases)) {
    const doc = openDocument({ invoke });
    for (let i = 0; i < 2; i++) {
      doc.send({ type: 'torvi.tts.ping' });
      doc.send({ type: 'torvi.tts.speak', text: 'hello' });
      doc.send({ type: 'torvi.tts.stop' });
      await settle();
    }
    assert.deepEqual(doc.posted, [], name);
    assert.deepEqual(calls.map((c) => c.cmd), ['tts_available'], name);
  }
  const noApi = openDocument({});
  noApi.send({ type: 'torvi.tts.ping' });
  await settle();
  assert.deepEqual(noApi.posted, []);
});

test('stop reaches the shell only after a probe answered true', async () => {
  const { invoke, calls } = fakeInvoke(available(true));
  const doc = openDocument({ invoke });
  doc.send({ type: 'torvi.tts.stop' });
  await settle();
  assert.deepEqual(calls, []);
  doc.send({ type: 'torvi.tts.ping' });
  await settle();
  doc.send({ type: 'torvi.tts.stop' });
  await settle();
  assert.deepEqual(calls.map((c) => [c.cmd, c.args]), [['tts_available', {}], ['tts_stop', {}]]);
});

test('other messages are ignored and the bridge installs once per document', async () => {
  const { invoke, calls } = fakeInvoke(available(true));
  const doc = openDocument({ invoke });
  doc.run();
  assert.equal(doc.win.__TORVI_DESKTOP__, true);
  for (const data of [null, 'torvi.tts.ping', { type: 7 }, { type: 'x.torvi.tts.ping' }, { type: 'torvi.tts.other' }])
    doc.send(data);
  await settle();
  assert.deepEqual(calls, []);
  doc.send({ type: 'torvi.tts.ping' });
  await settle();
  assert.equal(doc.posted.length, 1);
});
