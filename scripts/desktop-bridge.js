// Desktop bridge: answers the panel's torvi.tts.* messages with the shell's native speech.
// The panel posts to its parent frame, which in a top-level window is the window itself.
(function () {
  try {
    if (window.__TORVI_DESKTOP_BRIDGE_INSTALLED__) return;
    window.__TORVI_DESKTOP_BRIDGE_INSTALLED__ = true;
    window.__TORVI_DESKTOP__ = true;

    // Filled in by the shell with the platform's domain as a quoted string.
    var PLATFORM_DOMAIN = __TORVI_PLATFORM_DOMAIN__;
    var MAX_TEXT = 400;
    var nativeTtsProbed = false;
    var nativeTtsAvailable = false;

    function ignore() {}

    // The framework's invoke function, looked up afresh at every call; null when it is missing.
    function invoke(cmd, args) {
      try {
        var api = window.__DESKVIEW__;
        if (api && api.core && typeof api.core.invoke === 'function') {
          return api.core.invoke(cmd, args);
        }
      } catch (e) {}
      return null;
    }

    function originAccepted(origin) {
      try {
        if (origin === window.location.origin) return true;
        var host = new URL(origin).hostname;
        return host === PLATFORM_DOMAIN || host.endsWith('.' + PLATFORM_DOMAIN) ||
          host === 'localhost' || host === '127.0.0.1';
      } catch (e) {
        return false;
      }
    }

    // Asks the shell once per document; while that first answer is pending, later callers get false.
    function probeNativeTts() {
      if (nativeTtsProbed) return Promise.resolve(nativeTtsAvailable);
      nativeTtsProbed = true;
      try {
        var result = invoke('tts_available', {});
        if (result && typeof result.then === 'function') {
          return Promise.resolve(result.then(function (answer) {
            nativeTtsAvailable = !!answer;
            return nativeTtsAvailable;
          }, function () {
            return false;
          }));
        }
      } catch (e) {}
      return Promise.resolve(false);
    }

    // The answers of speak and stop are not looked at; a rejection is only kept off the console.
    function fire(cmd, args) {
      try {
        var result = invoke(cmd, args);
        if (result && typeof result.then === 'function') result.then(ignore, ignore);
      } catch (e) {}
    }

    function onMessage(event) {
      try {
        var data = event.data;
        if (!data || typeof data.type !== 'string' || data.type.indexOf('torvi.tts.') !== 0) return;
        if (!originAccepted(event.origin)) return;
        var type = data.type;
        if (type === 'torvi.tts.speak') {
          var text = '';
          if (typeof data.text === 'string') {
            text = data.text.slice(0, MAX_TEXT);
            // A cut through a surrogate pair leaves half a character, which the shell cannot take.
            var last = text.charCodeAt(text.length - 1);
            if (last >= 0xd800 && last <= 0xdbff) text = text.slice(0, -1);
            text = text.trim();
          }
          if (!text) return;
          var lang = typeof data.lang === 'string' ? data.lang : 'fa-IR';
          var rate = typeof data.rate === 'number' && data.rate > 0 && data.rate <= 2 ? data.rate : 1.0;
          probeNativeTts().then(function (available) {
            if (available) fire('tts_speak', { text: text, lang: lang, rate: rate });
          }).then(ignore, ignore);
        } else if (type === 'torvi.tts.stop') {
          if (nativeTtsAvailable) fire('tts_stop', {});
        } else if (type === 'torvi.tts.ping') {
          var source = event.source;
          var origin = event.origin;
          probeNativeTts().then(function (available) {
            if (!available) return;
            try {
              (source || window).postMessage({ type: 'torvi.tts.pong' }, origin === 'null' ? '*' : origin);
            } catch (e) {}
          }).then(ignore, ignore);
        }
      } catch (e) {}
    }

    window.addEventListener('message', onMessage);
  } catch (e) {}
})();
