// The page API of deskview: window.__DESKVIEW__ with core.invoke and event.listen/unlisten/emit.
// Installed in the top frame only, at document start, before the window's own script. The
// framework puts the run's invoke key in place of the marker below; the key stays inside this
// closure, so no other script gets it from here.
(function () {
  'use strict';
  const key = '@DESKVIEW_INVOKE_KEY@';
  // The channel of the framework's web process extension: post(message, onReply, onError). It tells
  // the app which document made the call; nothing given here can change that.
  const post = window.__DESKVIEW_CHANNEL__;
  if (typeof post !== 'function' || window.__DESKVIEW__) return;

  // Taken now, before the page's own scripts could replace them.
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isView = ArrayBuffer.isView;
  const PromiseCtor = Promise;
  const freeze = Object.freeze;
  const define = Object.defineProperty;

  // Raw bytes cross as Base64 text: a string crosses to the native side cheaply, a typed array does not.
  const apply = Reflect.apply;
  const toBase64 = Uint8Array.prototype.toBase64;
  const fromCharCode = String.fromCharCode;
  const btoaNative = window.btoa;
  function binary(bytes) {
    if (toBase64) return apply(toBase64, bytes, []);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += apply(fromCharCode, null, bytes.subarray(i, i + 0x8000));
    return btoaNative(text);
  }

  // One call is one string: the key, the command as a JSON string, then "j" and the payload's JSON
  // text or "b" and the raw bytes in Base64, separated by newlines. A single string crosses to the
  // native side faster than an object.
  function envelope(cmd, args) {
    const head = key + '\n' + stringify(cmd) + '\n';
    if (args instanceof ArrayBuffer) return head + 'b' + binary(new Uint8Array(args));
    if (isView(args)) return head + 'b' + binary(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
    const text = stringify(args === undefined ? {} : args);
    return head + 'j' + (text === undefined ? 'null' : text);
  }

  function errorText(e) {
    return String(e && e.message ? e.message : e);
  }

  // Resolves with the answer, or rejects with the error text as a plain string.
  function invoke(cmd, args) {
    return new PromiseCtor(function (resolve, reject) {
      let message;
      try {
        message = envelope(String(cmd), args);
      } catch (e) {
        reject(errorText(e));
        return;
      }
      post(message, function (reply) {
        const answer = parse(reply);
        if (answer.ok) resolve(answer.value);
        else reject(answer.error);
      }, function (e) {
        reject(errorText(e));
      });
    });
  }

  // Listeners of this page, by id; the framework delivers to the ids it has registered.
  const listeners = new Map();
  let nextId = 1;

  function listen(event, handler) {
    const id = nextId++;
    listeners.set(id, handler);
    return invoke('plugin:event|listen', { event: event, handler: id }).then(function () {
      return id;
    }, function (error) {
      listeners.delete(id);
      throw error;
    });
  }

  function unlisten(event, id) {
    listeners.delete(id);
    return invoke('plugin:event|unlisten', { event: event, eventId: id });
  }

  function emit(event, payload) {
    return invoke('plugin:event|emit', { event: event, payload: payload === undefined ? null : payload });
  }

  function deliver(ids, event, payload) {
    for (const id of ids) {
      const handler = listeners.get(id);
      if (handler) {
        try {
          handler({ event: event, payload: payload });
        } catch (e) {
          setTimeout(function () { throw e; });
        }
      }
    }
  }

  const api = {
    core: freeze({ invoke: invoke }),
    event: freeze({ listen: listen, unlisten: unlisten, emit: emit }),
  };
  define(api, '__deliver', { value: deliver });
  define(window, '__DESKVIEW__', { value: freeze(api), enumerable: false, configurable: false, writable: false });
})();
