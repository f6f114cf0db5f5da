// Launcher guard: when the main frame lands on the platform's launcher entry page of the start
// address's origin (no sign-in parameters), it sends the window back to the start address, at most
// three times in a row within 15 s, also where its record cannot be kept in session storage.
(function () {
  try {
    if (window.__TR_SCOPE_GUARD__) return;
    window.__TR_SCOPE_GUARD__ = true;

    var KEEP_PARAMS = ['auth', 'next', 'redirect', 'share', 'torvi_sso', 'signin', 'login', 'ticket'];
    var BOUNCE_KEY = 'torvi.scope.bounce';
    var BOUNCE_WINDOW_MS = 15000;
    var MAX_BOUNCES = 3;

    // The count of a bounce record {n, t} whose last bounce lies within the window; 0 otherwise.
    function recentCount(n, t) {
      return typeof t === 'number' && Date.now() - t < BOUNCE_WINDOW_MS && typeof n === 'number' ? n | 0 : 0;
    }

    // Where storage cannot be used, the record is kept as "n.t" in a cookie of the platform's
    // origin: unlike the address, it reaches a landing by any way (a link, another origin on the
    // way), and unlike window.name it is not cleared by a navigation through another origin. It
    // lives only as long as the bounce window.
    function cookieCount() {
      try {
        var parts = String(document.cookie || '').split(';');
        for (var i = 0; i < parts.length; i++) {
          var m = /^\s*torvi\.scope\.bounce=(\d+)\.(\d+)\s*$/.exec(parts[i]);
          if (m) return recentCount(parseInt(m[1], 10), parseInt(m[2], 10));
        }
      } catch (e) {}
      return 0;
    }

    function writeCookieCount(n) {
      try {
        document.cookie = BOUNCE_KEY + '=' + n + '.' + Date.now() + '; path=/; max-age=' +
          BOUNCE_WINDOW_MS / 1000 + '; samesite=lax' + (window.location.protocol === 'https:' ? '; secure' : '');
      } catch (e) {}
    }

    function isLauncherEntry(path) {
      return path === '' || path === '/' || path === '/index.html' || path === '/index.htm' || path === '/home';
    }

    // The address to send the window back to, or '' to leave it where it is.
    function scopeTarget(start, here, referrer) {
      var s, h;
      try {
        s = new URL(start);
        h = new URL(here);
      } catch (e) {
        return '';
      }
      if (h.origin !== s.origin) return '';
      var segment = /^\/app\/([^\/]+)/.exec(s.pathname);
      if (!segment) return '';
      var own = '/app/' + segment[1];
      if (own === '/app/browser') return '';
      if (h.pathname === own || h.pathname.indexOf(own + '/') === 0) return '';
      for (var i = 0; i < KEEP_PARAMS.length; i++) {
        if (h.searchParams.has(KEEP_PARAMS[i])) return '';
      }
      if (isLauncherEntry(h.pathname)) return s.href;
      if (referrer) {
        try {
          var r = new URL(referrer);
          if (r.origin === s.origin && isLauncherEntry(r.pathname)) return s.href;
        } catch (e) {}
      }
      return '';
    }

    window.__trScopeTarget = scopeTarget;

    (function run() {
      try {
        if (window.top !== window) return;
        var start = window.__TR_PANEL_URL;
        if (typeof start !== 'string' || !start) return;
        var here = String(window.location.href);
        var referrer = '';
        try {
          referrer = String(document.referrer || '');
        } catch (e) {}
        var target = scopeTarget(start, here, referrer);
        if (!target) return;
        try {
          var n = 0;
          var raw = window.sessionStorage.getItem(BOUNCE_KEY);
          if (raw) {
            var record = null;
            try {
              record = JSON.parse(raw);
            } catch (e) {}  // not JSON: counts from 0 and is written anew below
            if (record) n = recentCount(record.n, record.t);
          }
          if (n >= MAX_BOUNCES) return;
          window.sessionStorage.setItem(BOUNCE_KEY, JSON.stringify({ n: n + 1, t: Date.now() }));
          window.location.replace(target);
          return;
        } catch (e) {}
        // Storage cannot be used: count in the address, and in the cookie for landings that the
        // address does not reach; either one stops the bounces.
        var seen = 0;
        try {
          var m = /[?&]trb=(\d+)/.exec(here);
          if (m) seen = parseInt(m[1], 10) | 0;
        } catch (e) {
          seen = 0;
        }
        if (seen >= 2) return;
        var kept = cookieCount();
        if (kept >= MAX_BOUNCES) return;
        writeCookieCount(kept + 1);
        try {
          var next = new URL(target);
          next.searchParams.set('trb', String(seen + 1));
          window.location.replace(next.href);
        } catch (e) {}
      } catch (e) {}
    })();
  } catch (e) {}
})();
