#!/usr/bin/env python3
"""A scripted HTTPS platform for the sign-in tests.

    loopback_platform.py CERT KEY PORT SCRIPT_JSON

SCRIPT_JSON is a list of replies handed out in order (the last one repeats); a reply is an object with
"status", "body" (text) and optionally "headers" (object), "silent" (never answer) or "stall_body" (send
the headers, then nothing). Prints {"port": N} once listening, then one JSON line per request received:
{"method", "path", "headers", "body"}.
"""
import http.server
import json
import ssl
import sys
import threading
import time

cert, key, port, script = sys.argv[1], sys.argv[2], int(sys.argv[3]), json.loads(sys.argv[4])
lock = threading.Lock()
served = 0


def emit(obj):
    with lock:
        sys.stdout.write(json.dumps(obj) + "\n")
        sys.stdout.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        global served
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        emit({"method": "POST", "path": self.path, "headers": {k.lower(): v for k, v in self.headers.items()},
              "body": body})
        with lock:
            reply = script[min(served, len(script) - 1)]
            served += 1
        if reply.get("silent"):
            time.sleep(3600)
        data = reply.get("body", "").encode()
        self.send_response(reply.get("status", 200))
        for name, value in reply.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data) + (10 if reply.get("stall_body") else 0)))
        self.end_headers()
        self.wfile.flush()
        if reply.get("stall_body"):
            time.sleep(3600)
        self.wfile.write(data)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", port), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
emit({"port": server.server_address[1]})
server.serve_forever()
