"""A scriptable stand-in for the web platform, for end-to-end tests and the demo (Python standard library).

It serves HTTPS with the build's loopback certificate on 127.0.0.1:8443 (and [::1]:8443, since "localhost"
may resolve to either) and the same pages over plain HTTP on 127.0.0.1:8080. It logs every request, serves
the demo panel page at /app/morvane and the pages a test adds, answers any path as a test sets it, and drives
pages through a control channel: a page that loads /__harness.js registers itself and evaluates the snippets
a test sends it (see Page.eval).
"""

import json
import os
import socket
import ssl
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
PAGES_DIR = os.path.join(HERE, "pages")
DEMO_PATH = "/app/morvane"
DEMO_ADDRESS_QUERY = "standalone=1&sv=1.0.0.2"
CONTROL_PREFIX = "/__harness"
DEFAULT_TIMEOUT = 30.0
POLL_HOLD = 0.5  # how long a page's poll waits for a snippet before it asks again
POLL_CHECK = 0.05  # how often a held poll looks whether its page went away
IDLE_GONE = 10.0  # a page that has not polled for this long is taken as gone

CONTENT_TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
                 ".css": "text/css; charset=utf-8", ".json": "application/json", ".png": "image/png",
                 ".svg": "image/svg+xml", ".txt": "text/plain; charset=utf-8"}


class Request:
    """One request as the platform received it."""

    def __init__(self, scheme, port, method, target, headers, body, client, connection=None):
        self.connection = connection
        self.scheme = scheme
        self.port = port
        self.method = method
        self.target = target
        split = urllib.parse.urlsplit(target)
        self.path = split.path
        self.raw_query = split.query
        self.query = urllib.parse.parse_qs(split.query, keep_blank_values=True)
        self.headers = headers  # an email.message.Message: case-insensitive get()
        self.body = body
        self.client = client
        self.time = time.monotonic()

    def json(self):
        return json.loads(self.body.decode("utf-8"))

    def arg(self, name, default=None):
        """The first value of a query parameter."""
        values = self.query.get(name)
        return values[0] if values else default

    def __repr__(self):
        return f"<{self.method} {self.scheme}:{self.port}{self.target}>"


class Response:
    """An answer: status, headers, body (bytes, str, or any JSON value), and a delay before it is sent."""

    def __init__(self, status=200, body=b"", headers=None, delay=0.0, content_type=None):
        self.status = status
        self.headers = dict(headers or {})
        self.delay = delay
        if isinstance(body, (bytes, bytearray)):
            self.body = bytes(body)
        elif isinstance(body, str):
            self.body = body.encode("utf-8")
            content_type = content_type or "text/plain; charset=utf-8"
        else:
            self.body = json.dumps(body).encode("utf-8")
            content_type = content_type or "application/json"
        if content_type and not any(k.lower() == "content-type" for k in self.headers):
            self.headers["Content-Type"] = content_type


def html_page(body="", name="", title="test page", head=""):
    """A test page that loads the control script (so a test can drive it) under the given name."""
    return (f"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>{title}</title>{head}"
            f"<script src=\"/__harness.js\" data-name=\"{name}\"></script></head>"
            f"<body>{body}</body></html>\n")


class PageError(Exception):
    """A snippet threw or its promise rejected. `value` is what was thrown (a plain string stays a str),
    `kind` is its type as the page saw it: "string", "Error", "TypeError", ..."""

    def __init__(self, value, kind):
        super().__init__(f"page threw ({kind}): {value}")
        self.value = value
        self.kind = kind


class PageGone(Exception):
    """The page closed or navigated away before it answered."""


class Job:
    """A snippet sent to a page; wait() gives its result."""

    def __init__(self, platform, page, number, code):
        self.platform = platform
        self.page = page
        self.number = number
        self.code = code
        self.done = False
        self.ok = None
        self.value = None
        self.kind = None

    def wait(self, timeout=DEFAULT_TIMEOUT):
        with self.platform.cond:
            if not self.platform.recheck(lambda: self.done or self.page.state() == "gone", timeout):
                raise TimeoutError(f"page {self.page.name or self.page.path!r} gave no result within "
                                   f"{timeout} s for: {self.code}")
            if not self.done:
                raise PageGone(f"page {self.page!r} went away (closed or navigated) before it answered: "
                               f"{self.code}")
        if not self.ok:
            raise PageError(self.value, self.kind)
        return self.value

    def wait_outcome(self, timeout=DEFAULT_TIMEOUT):
        """(True, value) or (False, thrown value), for tests that look at a rejection as such."""
        try:
            return True, self.wait(timeout)
        except PageError as e:
            return False, e.value


class Page:
    """One load of a page that registered through /__harness.js."""

    def __init__(self, platform, number, info, scheme, port):
        self.platform = platform
        self.number = number
        self.name = info.get("name", "")
        self.origin = info.get("origin", "")
        self.path = info.get("path", "")
        self.href = info.get("href", "")
        self.top = bool(info.get("top", True))
        self.scheme = scheme
        self.port = port
        self.queue = []  # jobs not yet fetched by the page
        self.loaded = False  # the page's load event fired
        self.registered_at = time.monotonic()
        self.loaded_at = None  # time.monotonic() when the platform heard of the load event
        self.last_poll = time.monotonic()
        self.poll_connection = None  # the connection of the poll the platform holds now
        self.gone = False  # its program ended, or it navigated away

    def start(self, code):
        """Send the body of an async function to the page; returns a Job."""
        with self.platform.cond:
            self.platform.job_count += 1
            job = Job(self.platform, self, self.platform.job_count, code)
            self.platform.jobs[job.number] = job
            self.queue.append(job)
            self.platform.cond.notify_all()
        return job

    def eval(self, code, timeout=DEFAULT_TIMEOUT):
        """Run `code` as the body of an async function in the page and return what it returns (JSON);
        raises PageError when it throws or rejects, TimeoutError when no result comes."""
        return self.start(code).wait(timeout)

    def invoke(self, command, args=None, timeout=DEFAULT_TIMEOUT):
        """core.invoke in the page: (True, answer) or (False, rejection value)."""
        code = (f"return await window.__DESKVIEW__.core.invoke({json.dumps(command)}, "
                f"{json.dumps(args if args is not None else {})});")
        return self.start(code).wait_outcome(timeout)

    def state(self):
        """"alive" (it holds a poll on an open connection), "gone", or "unsure" (between two polls, which
        a live page ends within milliseconds). Called with the platform's lock held."""
        if not self.gone:
            if self.poll_connection is not None:
                self.gone = _closed(self.poll_connection)
                if not self.gone:
                    return "alive"
            elif time.monotonic() - self.last_poll > IDLE_GONE:
                # Between two polls only the time tells: the browser may close the previous poll's
                # connection at will and send the next poll on another.
                self.gone = True
            else:
                return "unsure"
        return "gone"

    def __repr__(self):
        return f"<page #{self.number} {self.name!r} {self.href}>"


def _closed(connection):
    """Whether the client closed this connection: a peek at the raw socket (under TLS too) finds the end
    of the stream. A program that ends closes its connections without a word, so nothing is in the way.
    A connection this side already closed tells nothing."""
    if connection.fileno() == -1:
        return False
    try:
        return socket.socket.recv(connection, 1, socket.MSG_PEEK | socket.MSG_DONTWAIT) == b""
    except BlockingIOError:
        return False
    except (OSError, ValueError):
        return True


HARNESS_JS = r"""
(() => {
  const me = document.currentScript;
  const name = (me && me.dataset.name) || window.__harness_name || "";
  const base = me ? new URL(me.src, location.href).origin : location.origin;
  const post = async (what, body) => {
    const r = await fetch(base + "/__harness/" + what, {method: "POST", body: JSON.stringify(body)});
    return r.json();
  };
  const describe = (e) => {
    if (typeof e === "string") return {error: e, kind: "string"};
    if (e instanceof Error) return {error: e.message, kind: e.name || "Error"};
    let text;
    try { text = JSON.stringify(e); } catch (_) { text = String(e); }
    return {error: text === undefined ? String(e) : JSON.parse(text), kind: typeof e};
  };
  const AsyncFunction = Object.getPrototypeOf(async function () {}).constructor;
  const run = async (page, job) => {
    let reply;
    try {
      const value = await new AsyncFunction(job.code)();
      reply = {page, job: job.job, ok: true, value: value === undefined ? null : value};
    } catch (e) {
      reply = Object.assign({page, job: job.job, ok: false}, describe(e));
    }
    try { await post("result", reply); }
    catch (e) { await post("result", {page, job: job.job, ok: false, error: "unserialisable: " + e, kind: "harness"}); }
  };
  const loop = async () => {
    const reg = await post("register", {name, origin: location.origin, path: location.pathname + location.search,
                                         href: location.href, top: window === window.top});
    window.__harness_page = reg.page;
    const loaded = () => post("loaded", {page: reg.page});
    if (document.readyState === "complete") loaded(); else window.addEventListener("load", loaded);
    for (;;) {
      let jobs = [];
      try { jobs = (await post("poll", {page: reg.page})).jobs; }
      catch (_) { await new Promise((r) => setTimeout(r, 200)); continue; }
      for (const job of jobs) run(reg.page, job);
    }
  };
  // Results a page posts by itself: window.__harness_post(name, value).
  window.__harness_post = (key, value) => post("post", {name: key, value});
  loop();
})();
"""


class FakePlatform:
    """The fake platform. start() binds its ports and serves from background threads; stop() closes them."""

    def __init__(self, cert=None, key=None, https_port=8443, http_port=8080, host="127.0.0.1",
                 ipv6=True, pages_dir=PAGES_DIR):
        build = os.environ.get("TORVI_BUILD_DIR", "")
        self.cert = cert or os.path.join(build, "loopback", "cert.pem")
        self.key = key or os.path.join(build, "loopback", "key.pem")
        self.https_port = https_port
        self.http_port = http_port
        self.host = host
        self.ipv6 = ipv6
        self.pages_dir = pages_dir
        self.cond = threading.Condition()
        self.requests = []
        self.routes = {}  # (method or None, path) -> Response or callable(Request) -> Response
        self.pages = {}  # number -> Page
        self.page_count = 0
        self.jobs = {}
        self.job_count = 0
        self.posts = []  # (name, value) posted by pages
        self.servers = []
        self.threads = []
        self.stopping = False

    # --- life ------------------------------------------------------------------------------------------

    def start(self):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.cert, self.key)
        listen = [(self.host, self.https_port, context), (self.host, self.http_port, None)]
        if self.ipv6 and self.host == "127.0.0.1" and socket.has_ipv6:
            listen += [("::1", self.https_port, context), ("::1", self.http_port, None)]
        for host, port, tls in listen:
            try:
                server = _Server(self, host, port, tls)
            except OSError:
                if host == "::1":
                    continue  # no IPv6 loopback here: "localhost" then means 127.0.0.1 only
                self.stop()
                raise
            self.servers.append(server)
        for server in self.servers:
            t = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True)
            t.start()
            self.threads.append(t)
        return self

    def stop(self):
        with self.cond:
            self.stopping = True
            self.cond.notify_all()
        for server in self.servers:
            server.shutdown()
            server.server_close()
        for t in self.threads:
            t.join(timeout=5)
        self.servers, self.threads = [], []

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    @property
    def base(self):
        """The https base as the loopback shell's app host sees it."""
        return f"https://localhost:{self.https_port}"

    def url(self, path, scheme="https", host="localhost"):
        port = self.https_port if scheme == "https" else self.http_port
        return f"{scheme}://{host}:{port}{path}"

    @property
    def demo_url(self):
        return self.url(DEMO_PATH + "?" + DEMO_ADDRESS_QUERY)

    # --- what a test sets ------------------------------------------------------------------------------

    def route(self, path, response=None, method=None, **kwargs):
        """Answer `path` (any query) with a Response, a callable(Request) -> Response, or the Response made
        from kwargs (status, body, headers, delay, content_type). method=None answers every method."""
        if response is None:
            response = Response(**kwargs)
        with self.cond:
            self.routes[(method, path)] = response

    def add_page(self, path, html):
        """Serve an HTML page (see html_page) at `path`."""
        self.route(path, Response(body=html.encode("utf-8"), content_type=CONTENT_TYPES[".html"]))

    def clear_route(self, path, method=None):
        with self.cond:
            self.routes.pop((method, path), None)

    # --- what a test waits for -------------------------------------------------------------------------

    def recheck(self, find, timeout):
        """Like Condition.wait_for (lock held), but also looks again every POLL_CHECK, for what changes
        without a notification (a page's connection closing)."""
        end = time.monotonic() + timeout
        while True:
            found = find()
            if found or time.monotonic() >= end:
                return found
            self.cond.wait(min(POLL_CHECK, max(0.0, end - time.monotonic())))

    def _wait(self, what, find, timeout):
        with self.cond:
            found = self.recheck(find, timeout)
        if not found:
            raise TimeoutError(f"no {what} within {timeout} s")
        return found

    def wait_request(self, path=None, method=None, match=None, timeout=DEFAULT_TIMEOUT, after=0):
        """The first request (from index `after` on) with this path and method for which match(req) holds."""
        def find():
            for r in self.requests[after:]:
                if (path is None or r.path == path) and (method is None or r.method == method) \
                        and (match is None or match(r)):
                    return r
            return None
        return self._wait(f"request {method or ''} {path or ''}".strip(), find, timeout)

    def requests_to(self, path):
        with self.cond:
            return [r for r in self.requests if r.path == path]

    def mark(self):
        """An index into the request log, for wait_request(after=...)."""
        with self.cond:
            return len(self.requests)

    def wait_page(self, name=None, path=None, origin=None, top=None, after=None, loaded=False,
                  timeout=DEFAULT_TIMEOUT):
        """The newest live page that matches (pages of programs that ended, and pages navigated away from,
        do not count); with after=page, only a later load than that one; with loaded=True, only once its
        load event has fired."""
        floor = after.number if after is not None else 0

        def find():
            for number in sorted(self.pages, reverse=True):
                p = self.pages[number]
                if number <= floor:
                    break
                if (name is None or p.name == name) and (origin is None or p.origin == origin) \
                        and (path is None or p.path == path or p.path.split("?")[0] == path) \
                        and (top is None or p.top == top) and (p.loaded or not loaded):
                    state = p.state()
                    if state == "alive":
                        return p
                    if state == "unsure":
                        return None  # look again once it polls (or is gone)
            return None
        return self._wait(f"page name={name} path={path} origin={origin}", find, timeout)

    def wait_post(self, name, timeout=DEFAULT_TIMEOUT):
        """The first value a page posted under `name` (window.__harness_post or POST /__harness/post)."""
        def find():
            for key, value in self.posts:
                if key == name:
                    return [value]
            return None
        return self._wait(f"post {name!r}", find, timeout)[0]

    # --- serving ---------------------------------------------------------------------------------------

    def _answer(self, req):
        if req.path.startswith(CONTROL_PREFIX):
            return self._control(req)
        with self.cond:
            self.requests.append(req)
            self.cond.notify_all()
            handler = self.routes.get((req.method, req.path)) or self.routes.get((None, req.path))
        if handler is not None:
            return handler(req) if callable(handler) else handler
        return self._static(req)

    def _static(self, req):
        if req.path == DEMO_PATH or req.path == DEMO_PATH + "/":
            return Response(body=self.demo_page(), content_type=CONTENT_TYPES[".html"])
        rel = urllib.parse.unquote(req.path).lstrip("/")
        full = os.path.realpath(os.path.join(self.pages_dir, rel))
        if full.startswith(os.path.realpath(self.pages_dir) + os.sep) and os.path.isfile(full):
            with open(full, "rb") as f:
                body = f.read()
            ext = os.path.splitext(full)[1]
            return Response(body=body, content_type=CONTENT_TYPES.get(ext, "application/octet-stream"))
        return Response(status=404, body="not found")

    def demo_page(self):
        """The demo panel page: pages/demo.html with one script per feature from pages/demo/."""
        with open(os.path.join(self.pages_dir, "demo.html"), "rb") as f:
            html = f.read().decode("utf-8")
        features = sorted(n for n in os.listdir(os.path.join(self.pages_dir, "demo")) if n.endswith(".js"))
        scripts = "\n".join(f'<script src="/demo/{n}"></script>' for n in features)
        return html.replace("<!-- features -->", scripts).encode("utf-8")

    def _control(self, req):
        what = req.path[len(CONTROL_PREFIX):]
        if req.method == "OPTIONS":
            return Response(status=204)
        if what == ".js":
            return Response(body=HARNESS_JS.encode(), content_type=CONTENT_TYPES[".js"])
        try:
            data = req.json() if req.body else {}
        except ValueError:
            return Response(status=400, body="bad json")
        if what == "/register":
            with self.cond:
                self.page_count += 1
                page = Page(self, self.page_count, data, req.scheme, req.port)
                self.pages[page.number] = page
                self.cond.notify_all()
            return Response(body={"page": page.number})
        if what == "/poll":
            with self.cond:
                page = self.pages.get(data.get("page"))
                if page is None:
                    return Response(status=404, body={"jobs": []})
                page.last_poll = time.monotonic()
                page.poll_connection = req.connection
                self.cond.notify_all()
                end = page.last_poll + POLL_HOLD
                while not page.queue and not self.stopping and time.monotonic() < end:
                    self.cond.wait(POLL_CHECK)
                    if req.connection is not None and _closed(req.connection):
                        page.gone = True
                        self.cond.notify_all()
                        break
                page.poll_connection = None
                page.last_poll = time.monotonic()
                jobs, page.queue = ([], page.queue) if page.gone else (page.queue, [])
            return Response(body={"jobs": [{"job": j.number, "code": j.code} for j in jobs]})
        if what == "/loaded":
            with self.cond:
                page = self.pages.get(data.get("page"))
                if page is not None:
                    page.loaded = True
                    page.loaded_at = time.monotonic()
                    self.cond.notify_all()
            return Response(body={})
        if what == "/result":
            with self.cond:
                job = self.jobs.get(data.get("job"))
                if job is not None and not job.done:
                    job.done, job.ok = True, bool(data.get("ok"))
                    job.value = data.get("value") if job.ok else data.get("error")
                    job.kind = data.get("kind")
                    self.cond.notify_all()
            return Response(body={})
        if what == "/post":
            name = data.get("name", req.arg("name", ""))
            with self.cond:
                self.posts.append((name, data.get("value", data)))
                self.cond.notify_all()
            return Response(body={})
        return Response(status=404, body="unknown control path")


class _Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, platform, host, port, tls):
        self.platform = platform
        self.scheme = "https" if tls else "http"
        self.tls = tls
        self.address_family = socket.AF_INET6 if ":" in host else socket.AF_INET
        super().__init__((host, port), _Handler)

    def get_request(self):
        sock, addr = super().get_request()
        if self.tls:
            # The handshake runs in the request's thread (see _Handler.handle), not in the accept loop.
            sock = self.tls.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        return sock, addr


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle(self):
        try:
            if self.server.tls:
                self.connection.do_handshake()
            super().handle()
        except (ssl.SSLError, ConnectionError, TimeoutError, OSError):
            pass  # a client that refused the certificate or went away

    def _serve(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        platform = self.server.platform
        req = Request(self.server.scheme, self.server.server_address[1], self.command, self.path,
                      self.headers, body, self.client_address[0], self.connection)
        try:
            resp = platform._answer(req)
        except Exception as e:  # a test's handler failed: answer 500 and say why
            resp = Response(status=500, body=f"handler failed: {e!r}")
        if resp.delay:
            with platform.cond:
                platform.cond.wait_for(lambda: platform.stopping, resp.delay)
        self.send_response(resp.status)
        headers = {k.lower(): (k, v) for k, v in resp.headers.items()}
        if req.path.startswith(CONTROL_PREFIX):
            self.send_header("Access-Control-Allow-Origin", "*")
            self.send_header("Access-Control-Allow-Headers", "*")
            self.send_header("Cache-Control", "no-store")
        for k, v in headers.values():
            self.send_header(k, v)
        if "content-length" not in headers:
            self.send_header("Content-Length", str(len(resp.body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(resp.body)

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = _serve


if __name__ == "__main__":
    import argparse
    parser = argparse.ArgumentParser(description="Serve the fake platform until interrupted.")
    parser.add_argument("--build", default=os.environ.get("TORVI_BUILD_DIR", "build"))
    parser.add_argument("--https-port", type=int, default=8443)
    parser.add_argument("--http-port", type=int, default=8080)
    a = parser.parse_args()
    loopback = os.path.join(a.build, "loopback")
    fp = FakePlatform(os.path.join(loopback, "cert.pem"), os.path.join(loopback, "key.pem"),
                      a.https_port, a.http_port).start()
    print(f"serving {fp.demo_url}", flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        fp.stop()
