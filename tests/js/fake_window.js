// A small fake window that runs the shell's page-script text.
'use strict';
const { execFileSync } = require('node:child_process');
const vm = require('node:vm');

const scriptText = execFileSync(process.env.PAGE_SCRIPT_DUMP, { encoding: 'utf8' });
const domain = process.env.PLATFORM_DOMAIN || 'torvi.example';

// Objects made inside the page belong to its own realm; compare them as plain data.
const plain = (value) => (value === undefined ? value : JSON.parse(JSON.stringify(value)));

// A sessionStorage that can be told to throw, shared by the documents of one window.
class FakeStorage {
  constructor() {
    this.items = new Map();
    this.broken = false;
  }
  getItem(key) {
    if (this.broken) throw new Error('storage blocked');
    return this.items.has(key) ? this.items.get(key) : null;
  }
  setItem(key, value) {
    if (this.broken) throw new Error('storage blocked');
    this.items.set(key, String(value));
  }
}

// The cookies of one origin as document.cookie shows them, shared by the documents of one window; each
// write is kept with its attributes in `written`. Expiry is the browser's and is not modelled.
class FakeCookies {
  constructor() {
    this.items = new Map();
    this.written = [];
  }
  get cookie() {
    return [...this.items].map(([name, value]) => `${name}=${value}`).join('; ');
  }
  set cookie(text) {
    this.written.push(String(text));
    const pair = String(text).split(';')[0];
    const at = pair.indexOf('=');
    this.items.set(pair.slice(0, at).trim(), pair.slice(at + 1).trim());
  }
}

// One document: options href, referrer, panelUrl, storage, cookies, invoke (or null for no page API),
// notTop, now (a function giving Date.now).
function openDocument(options = {}) {
  const href = options.href || `https://app.${domain}/app/morvane`;
  const listeners = [];
  const posted = [];
  const replaced = [];
  const cookies = options.cookies || new FakeCookies();
  const win = {
    URL,
    document: {
      referrer: options.referrer || '',
      get cookie() {
        return cookies.cookie;
      },
      set cookie(text) {
        cookies.cookie = text;
      },
    },
    sessionStorage: options.storage || new FakeStorage(),
    location: {
      href,
      origin: new URL(href).origin,
      protocol: new URL(href).protocol,
      replace(address) {
        replaced.push(address);
      },
    },
    addEventListener(type, fn) {
      if (type === 'message') listeners.push(fn);
    },
    postMessage(data, targetOrigin) {
      posted.push({ data: plain(data), targetOrigin });
    },
  };
  win.window = win;
  win.top = options.notTop ? {} : win;
  if ('panelUrl' in options) win.__TR_PANEL_URL = options.panelUrl;
  if (options.invoke) win.__DESKVIEW__ = { core: { invoke: options.invoke } };
  if (options.now) win.Date = { now: options.now };
  vm.createContext(win);
  const run = () => vm.runInContext(scriptText, win);
  run();
  return {
    win,
    posted,
    replaced,
    run,
    // Delivers a message event to the page's listeners, as postMessage would.
    send(data, origin = win.location.origin, source) {
      for (const fn of listeners) fn({ data, origin, source });
    },
  };
}

// Lets every pending promise callback run.
const settle = () => new Promise((resolve) => setImmediate(resolve));

// A fake invoke that records its calls; answers maps a command to a function giving its result.
function fakeInvoke(answers = {}) {
  const calls = [];
  const invoke = (cmd, args) => {
    calls.push({ cmd, args: plain(args) });
    const answer = answers[cmd];
    return answer ? answer(args) : Promise.resolve(null);
  };
  return { invoke, calls };
}

module.exports = { openDocument, settle, fakeInvoke, FakeStorage, FakeCookies, domain, plain };
