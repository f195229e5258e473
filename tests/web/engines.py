"""The browser engines the page's tests run in, behind one set of calls.

STONE_DRIFT_BROWSER picks one: "chromium" (the default: browser.Browser, Chromium's own
protocol on a pipe), "firefox" (Firefox ESR driven by puppeteer-core over WebDriver BiDi,
firefox/driver.mjs) or "webkit" (WebKitGTK's MiniBrowser driven by its WebDriver with Debian's
selenium). Firefox and WebKit draw on the X display (DISPLAY): Firefox's headless mode has no
WebGL 2 here.

Every engine's browser takes the same calls: before_load, navigate, evaluate, wait_for, key,
click, set_viewport, screenshot_of, screenshot, console and close. What an engine cannot do
here raises unittest.SkipTest with the reason, so that a test stops there and says why."""

import base64
import contextlib
import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

import browser
from browser import BrowserError, wait_until

ENGINE = os.environ.get("STONE_DRIFT_BROWSER", "chromium")
HERE = os.path.dirname(os.path.abspath(__file__))


def open_browser(width, height, touch=False):
    """A browser of the chosen engine with a page of width by height CSS pixels, on a touch
    screen with touch; use it as a context manager."""
    kinds = {"chromium": browser.Browser, "firefox": Firefox, "webkit": WebKit}
    if ENGINE not in kinds:
        raise BrowserError(f"STONE_DRIFT_BROWSER={ENGINE}: not one of {', '.join(kinds)}")
    return kinds[ENGINE](width, height, touch=touch)


def _kill_group(pid):
    try:
        os.killpg(pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


# Firefox's and WebKit's windows on a virtual display never have the keyboard, with or without
# a window manager: the page would start paused. As Chromium's focus emulation does, the page is
# told it has it; the tests send the window's blur and focus themselves.
_FOCUSED = "Document.prototype.hasFocus = function () { return true; };"


class _Other:
    """What Firefox and WebKit share: what they cannot do, and the waits."""

    name = ""

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def send(self, method, *args, **kw):
        raise unittest.SkipTest(f"{self.name}: {method} is a command of Chromium's own protocol, "
                                "which this test needs")

    def wait_for(self, expression, timeout, what=None):
        return wait_until(lambda: self.evaluate(expression), timeout, what or expression)

    def screenshot(self):
        return self.screenshot_of("html")


# Firefox's settings for the tests: WebGL on Mesa's software rasterizer (it would refuse it
# otherwise), sound that starts without a gesture and plays to a stand-in device (a machine
# without a sound server has none, and the page's sound would never start), and nothing that
# reaches out to the network.
FIREFOX_PREFS = {
    "webgl.force-enabled": True,
    "focusmanager.testmode": True,
    "media.autoplay.default": 0,
    "media.autoplay.blocking_policy": 0,
    "media.autoplay.block-webaudio": False,
    "media.cubeb.force_mock_context": True,
    "app.update.enabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.enabled": False,
    "network.captive-portal-service.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
}


# A touch screen as a phone's: its pointer is coarse and there is no other (the page shows its
# touch controls from the start). WebDriver's touch pointers give the touches.
FIREFOX_TOUCH_PREFS = {"ui.primaryPointerCapabilities": 1, "ui.allPointerCapabilities": 1}


def firefox_binary():
    chosen = os.environ.get("STONE_DRIFT_FIREFOX")
    if chosen:
        return chosen
    for name in ("firefox-esr", "firefox"):
        found = shutil.which(name)
        if found:
            return os.path.realpath(found)
    raise BrowserError("no Firefox found: set STONE_DRIFT_FIREFOX to its binary")


class Firefox(_Other):
    """Firefox, driven by firefox/driver.mjs: one command a line each way."""

    name = "Firefox"

    def __init__(self, width, height, touch=False):
        self.width, self.height = width, height
        self.prefs = dict(FIREFOX_PREFS, **(FIREFOX_TOUCH_PREFS if touch else {}))
        self.proc = None
        self.browser_pid = None
        self.profile = None
        self.console = []
        self._next_id = 0
        self._replies = {}
        self._lock = threading.Condition()
        self._reader = None
        self._gone = False

    def _start(self):
        if not os.path.isdir(os.path.join(HERE, "firefox", "node_modules", "puppeteer-core")):
            raise BrowserError("no puppeteer-core in tests/web/firefox: run scripts/deps --web-engines")
        if not os.environ.get("DISPLAY"):
            raise unittest.SkipTest("Firefox: no X display (source scripts/display.sh)")
        browser._become_subreaper()
        browser.end_on_termination()
        self.profile = tempfile.mkdtemp(prefix="stone-drift-firefox-")
        self._err = open(os.path.join(self.profile, "driver-stderr.txt"), "wb")
        self.proc = subprocess.Popen(["node", os.path.join(HERE, "firefox", "driver.mjs")],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._err,
                                     start_new_session=True)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        pid = self._call("launch", executable=firefox_binary(), width=self.width, height=self.height,
                         profile=os.path.join(self.profile, "profile"), prefs=self.prefs, timeout=120)
        self.browser_pid = pid
        self.before_load(_FOCUSED)

    def _read(self):
        for line in self.proc.stdout:
            msg = json.loads(line)
            with self._lock:
                if "console" in msg:
                    self.console.append(tuple(msg["console"]))
                else:
                    self._replies[msg["id"]] = msg
                self._lock.notify_all()
        with self._lock:
            self._gone = True
            self._lock.notify_all()

    def _call(self, op, timeout=60, **args):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        try:
            self.proc.stdin.write(json.dumps({"id": ident, "op": op, **args}).encode() + b"\n")
            self.proc.stdin.flush()
        except OSError as e:
            raise BrowserError(f"{op}: the driver is gone ({e})\n{self.stderr_tail()}")
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._replies:
                left = deadline - time.monotonic()
                if self._gone:
                    raise BrowserError(f"{op}: the driver ended\n{self.stderr_tail()}")
                if left <= 0:
                    raise TimeoutError(f"waited {timeout:.0f} s for Firefox to {op}")
                self._lock.wait(left)
            reply = self._replies.pop(ident)
        if "error" in reply:
            raise BrowserError(f"Firefox, {op} {json.dumps(args)[:120]}: {reply['error']}")
        return reply["value"]

    def stderr_tail(self, chars=3000):
        try:
            with open(os.path.join(self.profile, "driver-stderr.txt"), "rb") as f:
                return f.read().decode("utf-8", "replace")[-chars:]
        except (OSError, TypeError):
            return ""

    def close(self):
        if self.proc is not None:
            try:
                self.proc.stdin.close()  # the driver closes the browser and ends
                self.proc.wait(timeout=20)
            except (OSError, subprocess.TimeoutExpired):
                pass
            _kill_group(self.proc.pid)
            self.proc.wait()
            self.proc.stdout.close()
            browser._reap_group(self.proc.pid)
            self.proc = None
        if self.browser_pid:
            # Started in a process group of its own.
            _kill_group(self.browser_pid)
            browser._reap_group(self.browser_pid)
            self.browser_pid = None
        if self._reader is not None:
            self._reader.join(timeout=10)
            self._reader = None
        if self.profile:
            self._err.close()
            shutil.rmtree(self.profile, ignore_errors=True)
            self.profile = None

    def before_load(self, source):
        self._call("preload", source=source)

    def navigate(self, url, timeout=60):
        self._call("navigate", url=url, timeout=timeout)

    def evaluate(self, expression, timeout=60, await_promise=False):
        try:
            return self._call("evaluate", expression=expression, timeout=timeout)
        except BrowserError as e:
            raise BrowserError(f"{expression[:80]!r} threw: {e}") from None

    def key(self, key, code, keycode, kind="tap"):
        actions = {"tap": [("down", key), ("up", key)], "quick": [("down", key), ("up", key)],
                   "down": [("down", key)], "up": [("up", key)]}[kind]
        if kind == "tap":
            for a in actions:
                self._call("keys", actions=[a])
        else:
            self._call("keys", actions=actions)

    def click(self, x, y):
        self._call("click", x=x, y=y)

    def set_viewport(self, width, height, scale=1, mobile=False):
        # Firefox has no phone mode (a phone's meta viewport and scroll bars): a phone's page is
        # a page of its size and pixel ratio, on the touch screen the browser was opened with.
        self._call("viewport", width=width, height=height, scale=scale)

    # WebDriver has no cancelled touch: its touch pointers only lift.
    cancels_touch = False

    def touch(self, kind, points):
        """As Chromium's (browser.Browser.touch): every finger on the screen after the change."""
        self._call("touch", points={str(i): list(p) for i, p in points.items()})

    def screenshot_of(self, selector, css_pixels=False):
        rect = self.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                             " return {x: r.x, y: r.y, width: r.width, height: r.height}; })()"
                             % json.dumps(selector))
        return base64.b64decode(self._call("screenshot", clip=rect))


# Catches the page's console lines for a driver that does not report them: runs before the
# page's scripts.
_CONSOLE_CATCHER = """(() => {
  const lines = window.testConsole = [];
  for (const kind of ["log", "info", "warn", "error", "debug"]) {
    const theirs = console[kind].bind(console);
    console[kind] = (...args) => { lines.push([kind, args.map(String).join(" ")]); theirs(...args); };
  }
  window.addEventListener("error", e => lines.push(["error", String(e.message)]));
})();"""

# WebDriver's names of the keys (its own code points) for the DOM's key values.
_WEBDRIVER_KEYS = {"ArrowLeft": "\ue012", "ArrowUp": "\ue013", "ArrowRight": "\ue014",
                   "ArrowDown": "\ue015", "Enter": "\ue007", "Escape": "\ue00c", "Shift": "\ue008",
                   "F1": "\ue031"}


def minibrowser():
    chosen = os.environ.get("STONE_DRIFT_MINIBROWSER")
    if chosen:
        return chosen
    import glob
    found = sorted(glob.glob("/usr/lib/*/webkit2gtk-4.*/MiniBrowser"))
    if not found:
        raise BrowserError("no WebKitGTK MiniBrowser found: set STONE_DRIFT_MINIBROWSER to it")
    return found[-1]


class WebKit(_Other):
    """WebKitGTK's MiniBrowser, driven by WebKitWebDriver through selenium. Its WebDriver runs
    no script before a page's own, so the tests' local server puts those scripts at the top
    of every page it serves (serve_preloads_from)."""

    name = "WebKitGTK"

    def __init__(self, width, height, touch=False):
        self.width, self.height, self.touch_screen = width, height, touch
        self.driver = None
        self.bus = None
        self._preloads = [_CONSOLE_CATCHER, _FOCUSED]

    def _start(self):
        if self.touch_screen:
            # Its WebDriver turns a touch pointer's actions into the mouse's, and WebKitGTK makes
            # touch events only for a touch screen plugged in, which a virtual display lacks.
            raise unittest.SkipTest("WebKitGTK: its WebDriver gives no touches on a display without a touch screen")
        try:
            from selenium import webdriver
        except ImportError:
            raise BrowserError("no selenium: run scripts/deps --web-engines") from None
        if not os.environ.get("DISPLAY"):
            raise unittest.SkipTest("WebKitGTK: no X display (source scripts/display.sh)")
        browser._become_subreaper()
        browser.end_on_termination()
        options = webdriver.WebKitGTKOptions()
        options.binary_location = minibrowser()
        options.add_argument("--automation")
        import warnings
        with warnings.catch_warnings(), self._session_bus():
            # This selenium's WebKitGTK driver passes its options the way it itself calls old.
            warnings.simplefilter("ignore", DeprecationWarning)
            self.driver = webdriver.WebKitGTK(options=options)
        self.driver.set_script_timeout(120)
        self.set_viewport(self.width, self.height)

    @contextlib.contextmanager
    def _session_bus(self):
        """A session bus of the browser's own for the driver started within: WebKit's processes
        look for one (accessibility, the application's name), and without it GLib tries to
        start one on the X display through dbus-launch. This one ends with the browser, and
        two browsers never share one."""
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
        address = self.bus.stdout.readline().decode().strip()
        if not address:
            raise BrowserError("the session bus for WebKitGTK did not start (dbus-daemon)")
        # This selenium starts the driver with the environment as it is then.
        before = os.environ.get("DBUS_SESSION_BUS_ADDRESS")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        try:
            yield
        finally:
            if before is None:
                del os.environ["DBUS_SESSION_BUS_ADDRESS"]
            else:
                os.environ["DBUS_SESSION_BUS_ADDRESS"] = before

    def close(self):
        if self.driver is not None:
            try:
                self.driver.quit()
            except Exception:
                pass
            self.driver = None
        if self.bus is not None:
            # With what it started for the browser: the accessibility bus, whose launcher takes
            # its address off the X display as it ends (killed, it would leave it there for the
            # next browser to fail to reach), and its registry.
            try:
                os.killpg(self.bus.pid, signal.SIGTERM)
                self.bus.wait(timeout=10)
            except (ProcessLookupError, PermissionError, subprocess.TimeoutExpired):
                pass
            browser._reap_group(self.bus.pid, timeout=5)
            _kill_group(self.bus.pid)
            self.bus.wait()
            self.bus.stdout.close()
            browser._reap_group(self.bus.pid)
            self.bus = None

    def serve_preloads_from(self, server):
        server.head_scripts = self._preloads

    def before_load(self, source):
        self._preloads.append(source)

    def navigate(self, url, timeout=60):
        self.driver.set_page_load_timeout(timeout)
        self.driver.get(url)

    # The value of the expression, awaited when it is a promise, as JSON to keep WebDriver's
    # own conversions of objects out of the way.
    _EVALUATE = """const done = arguments[arguments.length - 1];
      try {
        Promise.resolve((0, eval)(arguments[0])).then(
          v => done(JSON.stringify({value: v === undefined ? null : v})),
          e => done(JSON.stringify({error: String(e && e.stack || e)})));
      } catch (e) { done(JSON.stringify({error: String(e && e.stack || e)})); }"""

    def evaluate(self, expression, timeout=60, await_promise=False):
        got = json.loads(self.driver.execute_async_script(self._EVALUATE, expression))
        if "error" in got:
            raise BrowserError(f"{expression[:80]!r} threw: {got['error']}")
        return got["value"]

    @property
    def console(self):
        """The page's console lines so far."""
        try:
            return [tuple(line) for line in self.evaluate("window.testConsole || []")]
        except Exception as e:
            return [("error", f"(the console could not be read: {e})")]

    def key(self, key, code, keycode, kind="tap"):
        from selenium.webdriver.common.action_chains import ActionChains
        name = _WEBDRIVER_KEYS.get(key, key)
        steps = {"tap": ("down", "up"), "quick": ("down", "up"), "down": ("down",), "up": ("up",)}[kind]
        if kind == "tap":
            for s in steps:
                self.key(key, code, keycode, s)
            return
        chain = ActionChains(self.driver)
        for s in steps:
            chain = chain.key_down(name) if s == "down" else chain.key_up(name)
        chain.perform()

    def click(self, x, y):
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(x), int(y)).click()
        actions.perform()

    def set_viewport(self, width, height, scale=1, mobile=False):
        if mobile or scale != 1:
            raise unittest.SkipTest("WebKitGTK: no emulation of another screen (pixel ratio, "
                                    "phone) through its WebDriver")
        # The window is sized whole; what its page gets is found and the window made up for it.
        inner = self._resized(lambda: self.driver.set_window_size(width, height))
        for _ in range(4):
            if inner == [width, height]:
                return
            rect = self.driver.get_window_size()
            inner = self._resized(lambda: self.driver.set_window_size(
                rect["width"] + width - inner[0], rect["height"] + height - inner[1]))
        raise BrowserError(f"WebKitGTK: a page of {width}x{height} asked, {inner} given")

    def _resized(self, resize, timeout=10):
        """The page's size once a resize of the window has reached it: the X server takes the
        new size in its own time, and a size read before it comes would be made up for twice."""
        size = "[innerWidth, innerHeight]"
        before = self.evaluate(size)
        resize()
        deadline = time.monotonic() + timeout
        seen, same = before, 0
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.evaluate(size)
            same = same + 1 if now == seen else 0
            seen = now
            # Changed and then still for a fifth of a second; or never changed in a second (the
            # window had that size already).
            if same >= 4 and (now != before or time.monotonic() > deadline - timeout + 1):
                return now
        return seen

    def screenshot_of(self, selector, css_pixels=False):
        # Cut from the page's picture: WebKitGTK's own picture of one element is taken from a
        # box a little below the element's.
        import pictures
        x, y, w, h = (round(v) for v in self.evaluate(
            "(() => { const r = document.querySelector(%s).getBoundingClientRect();"
            " return [r.x, r.y, r.width, r.height]; })()" % json.dumps(selector)))
        whole = pictures.read_png(self.driver.get_screenshot_as_png())
        x, y = max(x, 0), max(y, 0)
        w, h = min(w, whole.w - x), min(h, whole.h - y)
        rows = [whole.rgb[3 * ((y + r) * whole.w + x):3 * ((y + r) * whole.w + x + w)] for r in range(h)]
        return pictures.write_png(pictures.Picture(w, h, b"".join(rows)))
