"""Headless Chromium driven over the DevTools protocol on a pipe, and a local static server.

Standard library only. The browser reads commands from fd 3 and writes replies and events to
fd 4, each message JSON ended by a NUL byte; no TCP port is opened for it. Every browser started
here is killed with its whole process group when its `with` block ends, however it ends.
"""

import base64
import fcntl
import http.server
import io
import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time

# The flags a headless run on a machine without a GPU needs: WebGL 2 on SwiftShader, sound
# that starts without a gesture, and nothing that reaches out to the network.
FLAGS = [
    "--headless=new", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-dev-shm-usage", "--autoplay-policy=no-user-gesture-required", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-quic",
]


class BrowserError(Exception):
    pass


def chromium_binary():
    """The browser to run: STONE_DRIFT_CHROMIUM, Debian's real binary, or one on PATH."""
    chosen = os.environ.get("STONE_DRIFT_CHROMIUM")
    if chosen:
        return chosen
    # Debian's /usr/bin/chromium is a shell wrapper that adds flags of its own; the binary
    # behind it takes ours as given.
    if os.access("/usr/lib/chromium/chromium", os.X_OK):
        return "/usr/lib/chromium/chromium"
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    raise BrowserError("no Chromium found: set STONE_DRIFT_CHROMIUM to its binary")


def wait_until(test, timeout, what, interval=0.02):
    """Polls test() until it returns something true, which is returned; raises on timeout."""
    deadline = time.monotonic() + timeout
    while True:
        got = test()
        if got:
            return got
        if time.monotonic() > deadline:
            raise TimeoutError(f"waited {timeout:.0f} s for {what}")
        time.sleep(interval)


def _become_subreaper():
    """Makes this process the parent of the browser's orphaned helpers, so that it can reap
    them: otherwise they stay zombies where the system's first process does not reap."""
    try:
        import ctypes
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
    except (OSError, AttributeError):
        pass


def end_on_termination():
    """Makes a termination (a CI timeout, the group of a script cut off) end this program as
    Ctrl-C does, so that each `with` block closes its browser on the way out. Left to itself,
    Python ends at once on SIGTERM, and the browser, in a session of its own, runs on."""
    if (threading.current_thread() is threading.main_thread()
            and signal.getsignal(signal.SIGTERM) == signal.SIG_DFL):
        signal.signal(signal.SIGTERM, signal.default_int_handler)


def _reap_group(pgid, timeout=30):
    """Waits for every process of the killed group that is our child, within a deadline."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            pid, _ = os.waitpid(-pgid, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            time.sleep(0.01)


class Browser:
    """One headless Chromium and its first page; use as a context manager.

    Commands go to the page's session unless `browser=True`. Events are kept in order and can be
    waited for by name and test."""

    def __init__(self, width=1024, height=768, extra_flags=(), touch=False):
        self.width, self.height = width, height
        self.extra_flags = list(extra_flags)
        self.touch_screen = touch
        self.proc = None
        self.profile = None
        self.session = None
        self.target = None
        self._next_id = 0
        self._replies = {}
        self._events = []
        self._lock = threading.Condition()
        self._reader = None
        self._closed = False
        self._to_browser = None
        self.console = []  # (level, text) of every console message, in order

    # -- start and stop

    def __enter__(self):
        end_on_termination()
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _start(self):
        _become_subreaper()
        self.profile = tempfile.mkdtemp(prefix="stone-drift-chromium-")
        ours_r, theirs_w = os.pipe()   # the browser writes fd 4, we read
        theirs_r, ours_w = os.pipe()   # we write, the browser reads fd 3
        args = [chromium_binary(), *FLAGS, "--remote-debugging-pipe",
                f"--user-data-dir={self.profile}", f"--window-size={self.width},{self.height}",
                *self.extra_flags]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # the sandbox refuses to run as root
        args.append("about:blank")

        def child_fds():
            # Moved up out of the way first: either end may itself be fd 3 or 4. dup2 leaves
            # the copies open across exec; everything else of ours closes on exec.
            r, w = fcntl.fcntl(theirs_r, fcntl.F_DUPFD_CLOEXEC, 10), fcntl.fcntl(theirs_w, fcntl.F_DUPFD_CLOEXEC, 10)
            os.dup2(r, 3)
            os.dup2(w, 4)

        try:
            # A process group of its own: the browser's helpers go with it when it is killed.
            with open(os.path.join(self.profile, "stderr.txt"), "wb") as err:
                self.proc = subprocess.Popen(
                    args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err,
                    close_fds=False, preexec_fn=child_fds, start_new_session=True)
        finally:
            os.close(theirs_r)
            os.close(theirs_w)
        self._to_browser = os.fdopen(ours_w, "wb", buffering=0)
        self._reader = threading.Thread(target=self._read, args=(ours_r,), daemon=True)
        self._reader.start()

        self.target = self._first_page()
        self.session = self.send("Target.attachToTarget", {"targetId": self.target, "flatten": True},
                                 browser=True)["sessionId"]
        for domain in ("Page.enable", "Runtime.enable"):
            self.send(domain)
        self.send("Page.setLifecycleEventsEnabled", {"enabled": True})
        # A headless browser's window never has the keyboard; the page's pauses rely on it.
        self.send("Emulation.setFocusEmulationEnabled", {"enabled": True})
        if self.touch_screen:  # as a phone's, of five points
            self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def _first_page(self):
        def page():
            infos = self.send("Target.getTargets", browser=True)["targetInfos"]
            return next((t["targetId"] for t in infos if t["type"] == "page"), None)
        return wait_until(page, 60, "the browser's first page")

    def close(self):
        """Kills the browser and everything it started; removes its profile."""
        self._closed = True
        if self.proc is not None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                pass
            _reap_group(self.proc.pid)
            self.proc = None
        if self._to_browser is not None:
            try:
                self._to_browser.close()
            except OSError:
                pass
            self._to_browser = None
        if self._reader is not None:
            self._reader.join(timeout=10)
            self._reader = None
        if self.profile:
            shutil.rmtree(self.profile, ignore_errors=True)
            self.profile = None

    def stderr_tail(self, chars=3000):
        try:
            with open(os.path.join(self.profile, "stderr.txt"), "rb") as f:
                return f.read().decode("utf-8", "replace")[-chars:]
        except (OSError, TypeError):
            return ""

    # -- messages

    def _read(self, fd):
        buf = b""
        with os.fdopen(fd, "rb", buffering=0) as pipe:
            while True:
                try:
                    chunk = pipe.read(1 << 16)
                except OSError:
                    chunk = b""
                if not chunk:
                    break
                buf += chunk
                while b"\0" in buf:
                    raw, buf = buf.split(b"\0", 1)
                    self._dispatch(json.loads(raw))
        with self._lock:
            self._closed = True
            self._lock.notify_all()

    def _dispatch(self, msg):
        with self._lock:
            if "id" in msg:
                self._replies[msg["id"]] = msg
            else:
                if msg.get("method") == "Runtime.consoleAPICalled":
                    p = msg["params"]
                    text = " ".join(str(a.get("value", a.get("description", ""))) for a in p["args"])
                    self.console.append((p["type"], text))
                self._events.append(msg)
            self._lock.notify_all()

    def send(self, method, params=None, browser=False, timeout=60, session=None):
        """Sends a command and returns its result; raises BrowserError on an error reply.
        session: another target's (attach_frame), for the page's by default."""
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        msg = {"id": ident, "method": method, "params": params or {}}
        if not browser:
            msg["sessionId"] = session or self.session
        try:
            self._to_browser.write(json.dumps(msg).encode() + b"\0")
        except (OSError, AttributeError) as e:
            raise BrowserError(f"{method}: the browser is gone ({e})\n{self.stderr_tail()}")
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._replies:
                left = deadline - time.monotonic()
                if self._closed and ident not in self._replies:
                    raise BrowserError(f"{method}: the browser closed its pipe\n{self.stderr_tail()}")
                if left <= 0:
                    raise TimeoutError(f"waited {timeout:.0f} s for the reply to {method}")
                self._lock.wait(left)
            reply = self._replies.pop(ident)
        if "error" in reply:
            raise BrowserError(f"{method}: {reply['error'].get('message')} {reply['error'].get('data', '')}")
        return reply.get("result", {})

    def wait_event(self, method, test=lambda params: True, timeout=60, since=0):
        """The params of the first event named method (from index since on) that test accepts."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for e in self._events[since:]:
                    if e.get("method") == method and test(e.get("params", {})):
                        return e["params"]
                left = deadline - time.monotonic()
                if left <= 0:
                    raise TimeoutError(f"waited {timeout:.0f} s for the event {method}")
                if self._closed:
                    raise BrowserError(f"waiting for {method}: the browser closed its pipe")
                self._lock.wait(left)

    def event_count(self):
        with self._lock:
            return len(self._events)

    # -- the page

    def attach_frame(self, timeout=60):
        """A session on the page's frame that runs in a process of its own (a frame of another
        origin, a sandboxed one), for evaluate(session=...); waits for the frame."""
        def frame():
            infos = self.send("Target.getTargets", browser=True)["targetInfos"]
            return next((t["targetId"] for t in infos if t["type"] == "iframe"), None)
        target = wait_until(frame, timeout, "a frame of its own")
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                            browser=True)["sessionId"]
        self.send("Runtime.enable", session=session)
        return session

    def evaluate(self, expression, timeout=60, await_promise=False, session=None):
        """The value of a JavaScript expression in the page (or the target of session); raises
        on a thrown exception."""
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": await_promise}, timeout=timeout, session=session)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise BrowserError(f"{expression[:80]!r} threw: "
                               f"{d.get('exception', {}).get('description', d.get('text'))}")
        return r["result"].get("value")

    def before_load(self, source):
        """Runs source in every document before its own scripts."""
        self.send("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def navigate(self, url, timeout=60):
        since = self.event_count()
        r = self.send("Page.navigate", {"url": url})
        if r.get("errorText"):
            raise BrowserError(f"navigating to {url}: {r['errorText']}")
        self.wait_event("Page.loadEventFired", timeout=timeout, since=since)

    def wait_for(self, expression, timeout, what=None):
        """Polls a JavaScript expression until it is true; returns its value."""
        return wait_until(lambda: self.evaluate(expression), timeout, what or expression)

    def key(self, key, code, keycode, kind="tap"):
        """A key press ("down"), release ("up") or both ("tap") through the browser's input
        pipeline. "quick" sends press and release together, without waiting for the press to
        be taken first, so that both come in before the page's next frame."""
        kinds = {"tap": ("keyDown", "keyUp"), "quick": ("keyDown", "keyUp"), "down": ("keyDown",),
                 "up": ("keyUp",)}[kind]
        messages = []
        for t in kinds:
            params = {"type": t, "key": key, "code": code, "windowsVirtualKeyCode": keycode,
                      "nativeVirtualKeyCode": keycode}
            if t == "keyDown" and len(key) == 1:
                params["text"] = key
            messages.append(("Input.dispatchKeyEvent", params))
        if kind == "quick":
            self.send_together(messages)
        else:
            for m in messages:
                self.send(*m)

    def send_together(self, messages, timeout=60):
        """Sends several page commands in one write, then waits for all their replies."""
        with self._lock:
            ids = list(range(self._next_id + 1, self._next_id + 1 + len(messages)))
            self._next_id += len(messages)
        data = b"".join(json.dumps({"id": i, "method": m, "params": p, "sessionId": self.session}).encode() + b"\0"
                        for i, (m, p) in zip(ids, messages))
        self._to_browser.write(data)
        deadline = time.monotonic() + timeout
        with self._lock:
            while not all(i in self._replies for i in ids):
                left = deadline - time.monotonic()
                if left <= 0 or self._closed:
                    raise TimeoutError(f"waited {timeout:.0f} s for the replies to {[m for m, _ in messages]}")
                self._lock.wait(left)
            for i in ids:
                reply = self._replies.pop(i)
                if "error" in reply:
                    raise BrowserError(f"{reply['error'].get('message')}")

    cancels_touch = True

    def touch(self, kind, points):
        """A touch event through the browser's input pipeline: kind is "touchStart",
        "touchMove", "touchEnd" or "touchCancel", points every finger on the screen after it
        ({id: (x, y)} in CSS pixels); the browser sends one event per finger changed."""
        self.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
            for i, (x, y) in points.items()]})

    def click(self, x, y):
        """A left click at (x, y) CSS pixels through the browser's input pipeline."""
        for kind in ("mousePressed", "mouseReleased"):
            self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                   "clickCount": 1})

    def set_viewport(self, width, height, scale=1, mobile=False):
        """The page's size in CSS pixels, its device pixels to one, and whether it is a phone's."""
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})

    def screenshot_of(self, selector, css_pixels=False):
        """The element's box on the page as PNG bytes, at one pixel per device pixel (or per
        CSS pixel: smaller, on a screen of many device pixels to one)."""
        rect = self.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                             " return [r.x, r.y, r.width, r.height, devicePixelRatio]; })()" % json.dumps(selector))
        clip = {"x": rect[0], "y": rect[1], "width": rect[2], "height": rect[3],
                "scale": 1 / rect[4] if css_pixels else 1}
        return base64.b64decode(self.send("Page.captureScreenshot", {"format": "png", "clip": clip})["data"])

    def screenshot(self):
        """The page as PNG bytes."""
        return base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])


class StaticServer:
    """Serves one folder on 127.0.0.1 at a port of the system's choosing, from a thread of this
    process, for the length of a `with` block. headers: sent with every file (a host's
    Cache-Control, CORS); gzip: True, every file compressed on the way when the browser accepts
    it, as hosts do; "declared", every .gz file sent as it is but said to be compressed on the
    way, as some hosts do for the name, so that the browser unpacks it. The scripts in
    head_scripts (none unless a browser asks) go at the top of every HTML page served, before the
    page's own."""

    def __init__(self, folder, headers=None, gzip=False):
        self.folder = folder
        self.headers = dict(headers or {})
        self.gzip = gzip
        self.httpd = None
        self.thread = None
        self.head_scripts = []
        self.requests = []  # (path, bytes sent) of each file served, in order

    def __enter__(self):
        folder, server = self.folder, self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              ".wasm": "application/wasm", ".data": "application/octet-stream",
                              ".js": "text/javascript"}

            def __init__(self, *a, **kw):
                super().__init__(*a, directory=folder, **kw)

            def log_message(self, *a):
                pass

            def send_head(self):
                path = self.translate_path(self.path)
                if not server.head_scripts or not path.endswith(".html") or not os.path.isfile(path):
                    return super().send_head()
                with open(path, "rb") as f:
                    page = f.read()
                # "</" would end the script element early.
                scripts = "".join("<script>%s</script>" % s.replace("</", "<\\/")
                                  for s in server.head_scripts).encode()
                body = scripts + page if not page.lstrip().lower().startswith(b"<!doctype") else \
                    page.replace(b">", b">" + scripts, 1)
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                return io.BytesIO(body)

            def end_headers(self):
                for name, value in server.headers.items():
                    self.send_header(name, value)
                super().end_headers()

            def handle_one_request(self):
                # A browser closed at a test's end may leave in the middle of a file.
                try:
                    super().handle_one_request()
                except (BrokenPipeError, ConnectionResetError):
                    self.close_connection = True

            def do_GET(self):
                path = self.translate_path(self.path)
                if os.path.isdir(path):
                    path = os.path.join(path, "index.html")
                accepts = "gzip" in self.headers.get("Accept-Encoding", "")
                declared = server.gzip == "declared" and path.endswith(".gz")
                if not (declared or (server.gzip is True and accepts)) or not os.path.isfile(path):
                    return super().do_GET()
                import gzip as gz
                with open(path, "rb") as f:
                    body = f.read() if declared else gz.compress(f.read(), 6)
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", "gzip")
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(body)
                self.close_connection = True
                server.requests.append((self.path, len(body)))

            def copyfile(self, source, outputfile):
                super().copyfile(source, outputfile)
                server.requests.append((self.path, source.tell()))

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join(timeout=10)

    def url(self, path="index.html"):
        from urllib.parse import quote
        return f"http://127.0.0.1:{self.httpd.server_address[1]}/{quote(path)}"


# A folder name with a space and letters outside ASCII: a page must not rely on plain names.
SERVED_NAME = "stone drift · web ü"


def copy_page(source, scratch):
    """Copies the page folder source to a folder named SERVED_NAME inside scratch; its path."""
    dest = os.path.join(scratch, SERVED_NAME)
    shutil.copytree(source, dest)
    return dest
