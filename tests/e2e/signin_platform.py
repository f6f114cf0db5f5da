"""The platform's sign-in service on the fake platform: refresh, ticket, client-session, logout and the
browser's session address, answering as the platform does. Tests change single answers with
platform.route(); the demo uses it as it is.

Tokens rotate: a refresh token works once, a ticket is redeemed once, logout with everywhere ends every
refresh token of its user.
"""

import secrets
import threading
import urllib.parse

from fake_platform import Response

USER_ID = "demo-user_1"


def token(prefix, size=24):
    return prefix + secrets.token_urlsafe(size)


class SigninService:
    def __init__(self, platform, user_id=USER_ID):
        self.platform = platform
        self.user_id = user_id
        self.lock = threading.Lock()
        self.access = {}   # access token -> user id
        self.refresh = {}  # refresh token -> user id
        self.tickets = {}  # ticket -> user id
        self.sessions = {}  # browser session cookie -> user id
        self.issued = []    # every ticket the ticket call gave, in order
        self.made = set()   # every token, ticket and cookie ever made, spent ones included
        self.restore()

    def restore(self):
        """Every endpoint answers as the platform does again (after a test changed one)."""
        for path, handler in (("/api/auth/login", self._login), ("/api/auth/refresh", self._refresh),
                              ("/api/sso/ticket", self._ticket), ("/api/sso/client-session", self._client_session),
                              ("/api/auth/logout", self._logout), ("/api/sso/session", self._session)):
            self.platform.route(path, handler)

    # --- what a test sets up ----------------------------------------------------------------------------

    def sign_in(self, user_id=None):
        """A platform sign-in as the page has it: (access token, refresh token)."""
        with self.lock:
            return self._pair(user_id or self.user_id)

    def ticket_for(self, user_id=None):
        with self.lock:
            ticket = self._token("tk-")
            self.tickets[ticket] = user_id or self.user_id
        return ticket

    def secrets_handed_out(self):
        """Every token, ticket and cookie this service has made, for the check that no log line carries one."""
        with self.lock:
            return set(self.made)

    def _token(self, prefix):
        value = token(prefix)
        self.made.add(value)
        return value

    def _pair(self, user):
        """A fresh (access, refresh) pair of the user; the caller holds the lock."""
        access, refresh = self._token("at-"), self._token("rt-")
        self.access[access] = user
        self.refresh[refresh] = user
        return access, refresh

    # --- the endpoints ----------------------------------------------------------------------------------

    def _json(self, request):
        """The request's JSON object; empty when the body holds none."""
        try:
            body = request.json()
        except ValueError:
            return {}
        return body if isinstance(body, dict) else {}

    def _login(self, request):
        """The demo's own sign-in (the panel page would have signed in by itself)."""
        body = self._json(request)
        access, refresh = self.sign_in(body.get("user") or self.user_id)
        return Response(body={"token": access, "refreshToken": refresh})

    def _refresh(self, request):
        body = self._json(request)
        with self.lock:
            user = self.refresh.pop(body.get("refreshToken"), None)
            if user is None:
                return Response(status=401, body={"error": "invalid refresh token"})
            access, refresh = self._pair(user)
        return Response(body={"token": access, "refreshToken": refresh})

    def _ticket(self, request):
        auth = request.headers.get("Authorization") or ""
        with self.lock:
            user = self.access.get(auth[len("Bearer "):]) if auth.startswith("Bearer ") else None
            if user is None:
                return Response(status=401, body={"error": "not signed in"})
            ticket = self._token("tk-")
            self.tickets[ticket] = user
            self.issued.append(ticket)
        return Response(body={"ticket": ticket})

    def _client_session(self, request):
        body = self._json(request)
        with self.lock:
            user = self.tickets.pop(body.get("ticket"), None)
            if user is None:
                return Response(status=401, body={"error": "invalid ticket"})
            access, refresh = self._pair(user)
        return Response(body={"user": {"id": user}, "token": access, "refreshToken": refresh})

    def _logout(self, request):
        body = self._json(request)
        with self.lock:
            user = self.refresh.pop(body.get("refreshToken"), None)
            if user is not None and body.get("everywhere") is True:
                for table in (self.access, self.refresh, self.sessions):
                    for key in [k for k, v in table.items() if v == user]:
                        del table[key]
        return Response(status=204)

    def _session(self, request):
        """The browser's hand-off: redeems the ticket into a session cookie and goes on to next, which
        stays on this host."""
        with self.lock:
            user = self.tickets.pop(request.arg("ticket", ""), None)
            cookie = self._token("sess-") if user else None
            if cookie:
                self.sessions[cookie] = user
        next_path = request.arg("next", "/")
        if not next_path.startswith("/") or next_path.startswith("//"):
            next_path = "/"
        if user is None:
            return Response(status=302, headers={"Location": next_path})
        return Response(status=302, headers={
            "Location": next_path,
            "Set-Cookie": f"torvi_session={urllib.parse.quote(cookie)}; Path=/; Secure; SameSite=Lax",
        })
