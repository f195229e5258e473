"""The game's web page in a headless browser, and the desktop GLES3 build beside it.

A test opens the page with settings (window.stoneDriftSettings, which the page copies into the
program's environment) and, when it needs them, files written into or removed from the
program's in-memory file system just before main runs."""

import base64
import json
import os
import subprocess
import tempfile
import unittest

import pictures
from browser import StaticServer, copy_page, wait_until, SERVED_NAME
import engines

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PAGE = os.environ.get("STONE_DRIFT_WEB_PAGE", os.path.join(ROOT, "build-web", "stone-drift-web"))
DESKTOP = os.environ.get("STONE_DRIFT_DESKTOP_GAME", os.path.join(ROOT, "build-gles3", "game"))

# Engine button numbers (qe.h) and the browser's names for the keys behind them.
BTN_UP, BTN_LEFT, BTN_RIGHT, BTN_KEY1, BTN_SPACE, BTN_ENTER = 1, 3, 4, 18, 21, 23
KEYS = {"Space": (" ", "Space", 32), "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37),
        "ArrowUp": ("ArrowUp", "ArrowUp", 38), "ArrowRight": ("ArrowRight", "ArrowRight", 39),
        "1": ("1", "Digit1", 49), "Enter": ("Enter", "Enter", 13),
        "ArrowDown": ("ArrowDown", "ArrowDown", 40), "Escape": ("Escape", "Escape", 27),
        "Shift": ("Shift", "ShiftLeft", 16)}

STEP = "0.0166667"  # the desktop tests' fixed step


class Keys:
    """A QE_INPUT script, as tests/kit/game_run.h writes them."""

    def __init__(self):
        self.lines = []

    def down(self, frame, button):
        self.lines.append(f"{frame} down {button}")
        return self

    def up(self, frame, button):
        self.lines.append(f"{frame} up {button}")
        return self

    def tap(self, frame, button, hold=2):
        return self.down(frame, button).up(frame + hold, button)

    @property
    def text(self):
        return "".join(line + "\n" for line in self.lines)


def snapshot_list(frames, path):
    return ",".join(f"{f}:{path(f)}" for f in frames)


# Runs before the page's own scripts: catches the page's emscripten Module object as it is made
# and runs the test's functions on it after the data files are in place, just before main.
_BEFORE_MAIN = r"""
(() => {
  const hooks = window.testBeforeMain = [];
  const seen = new WeakSet();
  let module;
  function adopt(m) {
    if (!m || typeof m !== "object" || seen.has(m)) return;
    seen.add(m);
    if (window.testArguments) m.arguments = window.testArguments;
    // A test that lays the page out first holds the start until it is done.
    // The release may come before the program's start-up reaches the hold, or after.
    if (window.testHoldStart) {
      let held = false, released = false;
      m.preRun = [].concat(m.preRun || [], () => {
        if (!released) { held = true; m.addRunDependency("test-layout"); }
      });
      window.testReleaseStart = () => {
        if (released) return;
        released = true;
        if (held) m.removeRunDependency("test-layout");
      };
    }
    let theirs = m.onRuntimeInitialized, ran = false;
    // One function, whoever reads it: the program copies Module's fields away and back.
    const ours = function () {
      if (!ran) { ran = true; for (const h of hooks) h(m); }
      if (theirs) return theirs.apply(this, arguments);
    };
    Object.defineProperty(m, "onRuntimeInitialized", {
      configurable: true, enumerable: true,
      get() { return ours; },
      set(f) { if (f !== ours) theirs = f; },
    });
  }
  Object.defineProperty(window, "Module", {
    configurable: true,
    get() { return module; },
    set(m) { adopt(m); module = m; },
  });
})();
"""


class GamePage:
    """The page folder served from a scratch folder and opened in one browser; a context
    manager that ends both, and removes the scratch folder."""

    def __init__(self, width=1024, height=808, scale=1, mobile=False, touch=False, **server):
        """touch: a browser with a touch screen; server: StaticServer's options (headers, gzip)."""
        self.width, self.height, self.scale, self.mobile, self.touch = width, height, scale, mobile, touch
        self.server_options = server
        self.scratch = None
        self.server = None
        self.browser = None
        self.address = None

    def __enter__(self):
        if not os.path.exists(os.path.join(PAGE, "index.html")):
            raise unittest.SkipTest(f"no page at {PAGE}: run scripts/web first")
        self.scratch = tempfile.TemporaryDirectory(prefix="stone-drift-web-")
        try:
            copy_page(PAGE, self.scratch.name)
            self.server = StaticServer(self.scratch.name, **self.server_options).__enter__()
            self.browser = engines.open_browser(self.width, self.height, self.touch).__enter__()
            if hasattr(self.browser, "serve_preloads_from"):
                self.browser.serve_preloads_from(self.server)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.browser:
            self.browser.close()
        if self.server:
            self.server.__exit__(None, None, None)
        if self.scratch:
            self.scratch.cleanup()

    def metrics(self, width, height):
        self.width, self.height = width, height
        self.browser.set_viewport(width, height, self.scale, self.mobile)

    def open(self, settings=None, files=None, remove=(), before_main="", canvas=None, path=None):
        """Loads the page with settings; files {path: text} are written and the paths in remove
        deleted in the program's file system just before main. With canvas (w, h), the window
        is first sized so that the picture is that many pixels, the program held until then.
        path: another page of the scratch folder to open instead (one that shows the game in a
        frame: the settings reach every frame)."""
        b = self.browser
        self.metrics(self.width, self.height)
        if canvas:
            b.before_load("window.testHoldStart = true;")
        hook = "".join(f"m.FS.writeFile({json.dumps(p)}, {json.dumps(t)});" for p, t in (files or {}).items())
        hook += "".join(f"m.FS.unlink({json.dumps(p)});" for p in remove)
        hook += before_main
        b.before_load(f"window.stoneDriftSettings = {json.dumps(settings or {})};\n" + _BEFORE_MAIN +
                      f"window.testBeforeMain.push(m => {{ {hook} }});")
        # With the server gone (a test of the page offline), the address of the last load.
        if self.server:
            self.address = self.server.url(path or SERVED_NAME + "/index.html")
        b.navigate(self.address)
        if canvas:
            self._fit_canvas(canvas)
            b.evaluate("testReleaseStart()")

    def _fit_canvas(self, want):
        """Grows or shrinks the window by what the picture lacks until the picture is the size
        wanted: the page's own lines around it take room that depends on the width."""
        size = "(() => { const r = document.querySelector('#canvas').getBoundingClientRect();" \
               " return [Math.round(r.width * devicePixelRatio), Math.round(r.height * devicePixelRatio)]; })()"
        for _ in range(6):
            got = self.browser.evaluate(size)
            if got == list(want):
                return
            self.metrics(self.width + (want[0] - got[0]) // self.scale,
                         self.height + (want[1] - got[1]) // self.scale)
            wait_until(lambda: self.browser.evaluate(size) != got, 10, "the page to lay itself out again")
        raise AssertionError(f"the picture is {self.browser.evaluate(size)}, not {list(want)}, "
                             f"in a window of {self.width} by {self.height}")

    def state(self):
        return self.browser.evaluate("window.stoneDrift ? JSON.stringify(window.stoneDrift) : 'null'")

    def wait_state(self, states, timeout, what=None):
        """Waits until window.stoneDrift.state is one of states; the stoneDrift object."""
        states = (states,) if isinstance(states, str) else tuple(states)
        last = {}

        def reached():
            s = json.loads(self.state()) or {}
            last.update(s)
            if s.get("state") == "failed" and "failed" not in states:
                raise AssertionError(f"the page failed: {s.get('error')}\n{self.console_text()}")
            return s if s.get("state") in states else None
        try:
            return wait_until(reached, timeout, what or f"the page's state to be {'/'.join(states)}")
        except TimeoutError as e:
            raise TimeoutError(f"{e}; it is {last}\n{self.console_text()[-2000:]}") from None

    def run_to_end(self, settings, timeout, **kw):
        """A run bounded by QE_EXIT_AFTER, to its end; fails unless it exits with status 0."""
        self.open(settings, **kw)
        s = self.wait_state("ended", timeout, f"the end of a run of {settings.get('QE_EXIT_AFTER')} frames")
        if s.get("exitStatus") != 0:
            raise AssertionError(f"exit status {s.get('exitStatus')}\n{self.console_text()}")
        return s

    def read_file(self, path):
        """A file of the program's file system, as bytes."""
        data = self.browser.evaluate(
            "(() => { const d = Module.FS.readFile(%s); let s = '';"
            " for (let i = 0; i < d.length; i += 32768) s += String.fromCharCode.apply(null, d.subarray(i, i + 32768));"
            " return btoa(s); })()" % json.dumps(path))
        return base64.b64decode(data)

    def read_picture(self, path):
        """A PNG file of the program's file system, decoded by the browser (far quicker than
        in Python): a Picture."""
        got = self.browser.evaluate(
            "(async () => { const d = Module.FS.readFile(%s);"
            " const bmp = await createImageBitmap(new Blob([d], {type: 'image/png'}),"
            "   {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});"
            " const c = new OffscreenCanvas(bmp.width, bmp.height), g = c.getContext('2d');"
            " g.drawImage(bmp, 0, 0); const px = g.getImageData(0, 0, bmp.width, bmp.height).data;"
            " let s = ''; for (let i = 0; i < px.length; i += 32768)"
            "   s += String.fromCharCode.apply(null, px.subarray(i, i + 32768));"
            " return [bmp.width, bmp.height, btoa(s)]; })()" % json.dumps(path), await_promise=True)
        w, h, data = got
        rgba = base64.b64decode(data)
        rgb = bytearray(w * h * 3)
        for c in range(3):
            rgb[c::3] = rgba[c::4]
        return pictures.Picture(w, h, rgb)

    def exists(self, path):
        return self.browser.evaluate(f"Module.FS.analyzePath({json.dumps(path)}).exists")

    def console_lines(self):
        """Every console line so far, each message split at its line ends."""
        out = []
        for _, text in self.browser.console:
            out.extend(text.split("\n"))
        return out

    def console_text(self):
        return "\n".join(self.console_lines())

    def recorded_frames(self, path):
        """The number of frames a recording being written holds so far."""
        return self.browser.evaluate(
            "(() => { const p = %s; if (!Module.FS.analyzePath(p).exists) return 0;"
            " const t = Module.FS.readFile(p, {encoding: 'utf8'});"
            " return (t.match(/ step /g) || []).length; })()" % json.dumps(path))


def run_desktop_beside(env, timeout=300):
    """run_desktop in a thread of its own, so that it runs while the browser does; join() it
    (which raises what the run raised)."""
    import threading

    class Run(threading.Thread):
        def run(self):
            self.error = None
            try:
                run_desktop(env, timeout)
            except BaseException as e:
                self.error = e

        def join(self):
            super().join()
            if self.error:
                raise self.error

    r = Run(daemon=True)
    r.start()
    return r


def run_desktop(env, timeout=300, cwd=None):
    """A run of the desktop GLES3 build with the QE_* settings env and no others; its output."""
    if not os.access(DESKTOP, os.X_OK):
        raise unittest.SkipTest(f"no desktop build at {DESKTOP}: run scripts/build first")
    full = {k: v for k, v in os.environ.items() if not k.startswith("QE_")}
    full.update(env)
    if "DISPLAY" not in full:
        raise unittest.SkipTest("the desktop build needs a display: source scripts/display.sh")
    r = subprocess.run([DESKTOP], env=full, cwd=cwd or os.path.dirname(DESKTOP),
                       capture_output=True, text=True, timeout=timeout, start_new_session=True)
    if r.returncode != 0:
        raise AssertionError(f"{DESKTOP} exited with {r.returncode}:\n{r.stdout[-2000:]}\n{r.stderr[-2000:]}")
    return r.stdout
