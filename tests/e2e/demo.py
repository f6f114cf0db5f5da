"""./dev run: the demo platform on 127.0.0.1:8443 and the loopback shell opened on it, with the demo page's
menu bar put up once the page has loaded.

With a display, both run until the shell's window is closed or Ctrl-C. Without one (DISPLAY unset), the
demo runs inside a throw-away session, takes a screenshot once the demo page has loaded, prints the PNG's
path and stops everything.
"""

import argparse
import os
import signal
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from fake_platform import FakePlatform  # noqa: E402
from process_group import stop_group  # noqa: E402
from signin_platform import SigninService  # noqa: E402

PAGE_DEADLINE = 60


def say(text):
    print(f"demo: {text}", flush=True)


def shell_path(build):
    return os.path.join(build, "src", "torvi-morvane-loopback")


def start_platform(build):
    loopback = os.path.join(build, "loopback")
    try:
        platform = FakePlatform(os.path.join(loopback, "cert.pem"), os.path.join(loopback, "key.pem")).start()
        platform.signin = SigninService(platform)
        return platform
    except FileNotFoundError:
        say(f"no loopback certificate in {loopback} (build first: ./dev build)")
    except OSError as e:
        say(f"cannot listen on 127.0.0.1:8443 and :8080 ({e}); is another demo running?")
    return None


def start_shell(build):
    # Its own process group, so that stopping it stops the web processes it started too.
    return subprocess.Popen([shell_path(build)], start_new_session=True)


def show_menu(platform):
    """Puts the demo page's menu bar up once the page has loaded; gives the page, or None when it did not
    load."""
    try:
        page = platform.wait_page(name="demo", loaded=True, timeout=PAGE_DEADLINE)
    except TimeoutError:
        say(f"the demo page did not load within {PAGE_DEADLINE} s")
        return None
    try:
        page.eval("return await demo.showMenu();")
    except Exception as e:  # the page went or refused: the demo goes on without its bar
        say(f"the demo menu did not come up: {e}")
    return page


def interactive(build):
    platform = start_platform(build)
    if platform is None:
        return 1
    shell = None
    stop = threading.Event()
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    try:
        say(f"platform at {platform.demo_url}; starting the shell (Ctrl-C stops both)")
        shell = start_shell(build)
        threading.Thread(target=show_menu, args=(platform,), daemon=True).start()
        while not stop.is_set() and shell.poll() is None:
            stop.wait(0.2)
        if shell.poll() is not None and not stop.is_set():
            say(f"the shell ended with {shell.returncode}")
    finally:
        if shell is not None:
            stop_group(shell)
        platform.stop()
        say("stopped")
    return 0


def screenshot_run(build, out):
    platform = start_platform(build)
    if platform is None:
        return 1
    shell = start_shell(build)
    try:
        page = show_menu(platform)
        if page is None:
            return 1
        # Two animation frames after the load: the page has been painted.
        page.eval("await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
        subprocess.run(["import", "-window", "root", out], check=True, timeout=30)
        print(out, flush=True)
        return 0
    finally:
        stop_group(shell)
        platform.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--screenshot", help=argparse.SUPPRESS)  # inside the session: where the PNG goes
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if not os.path.exists(shell_path(build)):
        say(f"the loopback shell is missing: {shell_path(build)} is not built (yet)")
        return 1
    if args.screenshot:
        return screenshot_run(build, args.screenshot)
    if os.environ.get("DISPLAY"):
        return interactive(build)
    out = os.path.join(build, "demo-screenshot.png")
    say("no DISPLAY: running the demo in a throw-away session for a screenshot")
    return subprocess.run([sys.executable, os.path.join(HERE, "session"), "--timeout", "120", "--",
                           sys.executable, os.path.abspath(__file__), "--build", build,
                           "--screenshot", out]).returncode


if __name__ == "__main__":
    sys.exit(main())
