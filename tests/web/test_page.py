"""The page around the game: its picture follows the window at 4:3 in the screen's own pixels
(and a new pixel ratio alone), and it pauses while the page is hidden or the window is in the
background, saying so on the picture; its mute control silences the sound, one state with the
engine's M key; and the engine's own keys play on the page: P pauses under the engine's notice,
F1 shows the controls."""

import json
import unittest

import pictures
from game_page import KEYS, STEP, GamePage, wait_until

_CANVAS = """(() => { const c = document.querySelector('#canvas'), r = c.getBoundingClientRect();
  return JSON.stringify({css: [r.width, r.height], buffer: [c.width, c.height],
                         window: [innerWidth, innerHeight], ratio: devicePixelRatio}); })()"""


_FRAMES = "new Promise(done => { let n = 10; (function f() { if (--n) requestAnimationFrame(f); else done(); })(); })"


class Size(unittest.TestCase):
    def canvas(self, page):
        return json.loads(page.browser.evaluate(_CANVAS))

    def settle(self, page, window, ratio):
        """Waits for the canvas to have taken the window's size; its measures."""
        def taken():
            before = self.canvas(page)
            # Settled: the same after ten of the browser's frames.
            page.browser.evaluate(_FRAMES, await_promise=True)
            c = self.canvas(page)
            if c != before:
                return None
            w, h = c["css"]
            right = (c["window"] == list(window) and c["ratio"] == ratio and
                     abs(c["buffer"][0] - w * ratio) <= 1 and abs(c["buffer"][1] - h * ratio) <= 1)
            return c if right else None
        try:
            return wait_until(taken, 60, f"the canvas to follow a window of {window} at ratio {ratio}")
        except TimeoutError as e:
            raise AssertionError(f"{e}: {self.canvas(page)}") from None

    def test_the_picture_follows_the_window_at_four_by_three_in_device_pixels(self):
        with GamePage(1024, 768) as page:
            page.open()
            page.wait_state("running", 120)
            b = page.browser
            b.send("Emulation.clearDeviceMetricsOverride")
            window = b.send("Browser.getWindowForTarget", {"targetId": b.target}, browser=True)["windowId"]
            sizes = []
            # The window itself resized: larger both ways, then narrower; then a screen of twice
            # the density.
            for bounds in ({"width": 900, "height": 700}, {"width": 1300, "height": 1000},
                           {"width": 700, "height": 1000}):
                b.send("Browser.setWindowBounds", {"windowId": window, "bounds": bounds}, browser=True)
                inner = wait_until(lambda: (lambda s: s if s[0] == bounds["width"] else None)(
                    b.evaluate("[innerWidth, innerHeight]")), 60, f"the window to be {bounds}")
                sizes.append(self.settle(page, inner, 1))
            b.send("Emulation.setDeviceMetricsOverride",
                   {"width": 800, "height": 600, "deviceScaleFactor": 2, "mobile": False})
            sizes.append(self.settle(page, (800, 600), 2))
            # The ratio alone (browser zoom, a window moved to another screen): no resize.
            b.send("Emulation.setDeviceMetricsOverride",
                   {"width": 800, "height": 600, "deviceScaleFactor": 3, "mobile": False})
            sizes.append(self.settle(page, (800, 600), 3))
            self.assertEqual(sizes[-1]["css"], sizes[-2]["css"], "the picture moved on a new ratio alone")
            for c in sizes:
                w, h = c["css"]
                self.assertAlmostEqual(w / h, 4 / 3, delta=0.01, msg=str(c))
                self.assertLessEqual(w, c["window"][0], str(c))
                self.assertLessEqual(h, c["window"][1], str(c))
            # It grows with the window and shrinks with it, and takes most of it.
            self.assertGreater(sizes[1]["css"][0], sizes[0]["css"][0], str(sizes))
            self.assertLess(sizes[2]["css"][0], sizes[1]["css"][0], str(sizes))
            for c in sizes:
                self.assertGreater(max(c["css"][0] / c["window"][0], c["css"][1] / c["window"][1]), 0.7, str(c))
            # With a keyboard and a mouse only, no touch controls show.
            self.assertEqual(b.evaluate("[...document.querySelectorAll('.pad')]"
                                        ".filter(p => getComputedStyle(p).display !== 'none').length"), 0)
            self.assertEqual(b.evaluate("stoneDrift.layout"), "none")


# Ways a page is put out of sight and brought back, as the browser tells the page.
_HIDE = """Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});
  Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});
  document.dispatchEvent(new Event('visibilitychange'));"""
_SHOW = """delete document.visibilityState; delete document.hidden;
  document.dispatchEvent(new Event('visibilitychange'));"""
_BLUR = "window.dispatchEvent(new FocusEvent('blur'));"
_FOCUS = "window.dispatchEvent(new FocusEvent('focus'));"

# Counts the browser's own frames, which go on while the game's stop.
_TICKS = """window.testTicks = 0;
  (function tick() { window.testTicks++; requestAnimationFrame(tick); })();"""


# The state of SDL's audio context: the game's sound. The device opens after the first
# picture, so for a moment there is none.
_SOUND = "(Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'not made')"
_MESSAGE_HIDDEN = "document.querySelector('#message').hidden"


class Pause(unittest.TestCase):
    def test_a_hidden_page_or_a_window_in_the_background_stops_the_frames_until_it_is_back(self):
        rec = "/tmp/session.txt"
        # In real time: scripted runs never pause.
        with GamePage(640, 480) as page:
            page.open({"QE_RECORD": rec})
            page.wait_state("running", 120)
            b = page.browser
            b.evaluate(_TICKS)
            # A player's first key starts the sound where the browser waits for one (WebKit
            # does), once the device is open; Shift does nothing else on the title.
            b.wait_for(f"{_SOUND} !== 'not made'", 60, "the sound device to open")
            b.key(*KEYS["Shift"])
            b.wait_for(f"{_SOUND} === 'running'", 60, "the sound to play")
            for name, away, back in (("hidden", _HIDE, _SHOW), ("in the background", _BLUR, _FOCUS)):
                with self.subTest(name):
                    start = page.recorded_frames(rec)
                    wait_until(lambda: page.recorded_frames(rec) > start + 5, 60, "the game's frames")
                    self.assertTrue(b.evaluate(_MESSAGE_HIDDEN), "a message over the running game")
                    b.evaluate(away)
                    page.wait_state("paused", 60, f"a pause when {name}")
                    self.assertFalse(b.evaluate(_MESSAGE_HIDDEN), f"nothing on the picture when {name}")
                    self.assertIn("Paused", b.evaluate("document.querySelector('#message').textContent"))
                    b.wait_for(f"{_SOUND} === 'suspended'", 60, f"the sound to stop when {name}")
                    stopped = page.recorded_frames(rec)
                    ticks = b.evaluate("testTicks")
                    b.wait_for(f"testTicks > {ticks + 30}", 60, "thirty of the browser's frames")
                    self.assertEqual(page.recorded_frames(rec), stopped,
                                     f"the game's frames went on while {name}")
                    b.evaluate(back)
                    page.wait_state("running", 60, f"going on after being {name}")
                    b.wait_for(f"{_SOUND} === 'running'", 60, f"the sound after being {name}")
                    wait_until(lambda: page.recorded_frames(rec) > stopped + 5, 60,
                               f"the game's frames after being {name}")
                    self.assertTrue(b.evaluate(_MESSAGE_HIDDEN), f"the pause's message stays after {name}")

            # The mute control silences the sound and the game plays on; again, and it sounds.
            for muted, sound in ((True, "suspended"), (False, "running")):
                x, y = b.evaluate("(() => { const r = document.querySelector('#mute').getBoundingClientRect();"
                                  " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
                b.click(x, y)
                b.wait_for(f"stoneDrift.muted === {str(muted).lower()} && {_SOUND} === '{sound}'", 30,
                           f"the sound {sound} with the mute control {'on' if muted else 'off'}")
                start = page.recorded_frames(rec)
                wait_until(lambda: page.recorded_frames(rec) > start + 5, 60, "the game's frames, muted or not")
                self.assertEqual(page.state() and json.loads(page.state())["state"], "running")


_MUTE_SHOWN = "(stoneDrift.muted && document.querySelector('#mute').textContent === 'Sound off')"


class PlayersKeys(unittest.TestCase):
    def test_p_pauses_under_the_notice_m_and_the_button_are_one_state_and_f1_shows_the_controls(self):
        rec = "/tmp/session.txt"
        with GamePage(640, 480) as page:
            page.open({"QE_FIXED_STEP": STEP, "QE_RECORD": rec})
            page.wait_state("running", 120)
            b = page.browser

            def canvas():
                return pictures.read_png(b.screenshot_of("#canvas"))

            def scale(pic):  # the engine's notices at this picture's height
                return max(2, pic.h // 225)

            def shows(text, big=False):
                pic = canvas()
                return pictures.shows_text(pic, text, scale(pic) * (2 if big else 1))

            def until(test, what):
                wait_until(test, 120, what, interval=0.05)

            def frames():
                return page.recorded_frames(rec)

            until(lambda: shows("F1: controls"), "the title's hint of the controls")
            b.key(*KEYS["Space"])
            until(lambda: pictures.is_play(canvas()), "play after Space")

            b.key("p", "KeyP", 80)
            until(lambda: shows("PAUSED", big=True), "the pause's notice")
            self.assertTrue(shows("P: resume"))
            stopped = frames()
            b.evaluate("new Promise(done => { let n = 30; (function f() { if (--n) requestAnimationFrame(f); else done(); })(); })",
                       await_promise=True)
            self.assertEqual(frames(), stopped, "the game's frames went on while paused")
            b.key("p", "KeyP", 80)
            until(lambda: frames() > stopped + 5, "the game's frames after P again")
            self.assertFalse(shows("PAUSED", big=True))

            # M and the page's button change one state: the button follows the key, the
            # engine's notice follows the button.
            b.key("m", "KeyM", 77)
            b.wait_for(f"{_MUTE_SHOWN} && {_SOUND} === 'suspended'", 30, "M to show on the button")
            until(lambda: shows("Sound off (M: on)"), "the engine's notice of M")
            x, y = b.evaluate("(() => { const r = document.querySelector('#mute').getBoundingClientRect();"
                              " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
            b.click(x, y)
            b.wait_for(f"!{_MUTE_SHOWN}", 30, "the button to turn the sound on")
            until(lambda: shows("Sound 100%"), "the engine's notice of the button")
            b.key("-", "Minus", 189)
            until(lambda: shows("Sound 90%"), "the level a step down")

            b.key("F1", "F1", 112)
            until(lambda: shows("CONTROLS"), "the controls after F1")
            self.assertTrue(shows("F1: close"))
            self.assertFalse(shows("touch"), "no touch column before a touch")
            stopped = frames()
            b.key("F1", "F1", 112)
            until(lambda: frames() > stopped + 5, "play after F1 again")
            self.assertFalse(shows("CONTROLS"))


if __name__ == "__main__":
    unittest.main()
