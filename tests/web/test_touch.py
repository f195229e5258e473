"""The page by touch, as on phones and tablets: the controls beside or below the picture (over
its lower edges where there is no room), apart from each other and from the HUD's row, in both
orientations and on a turn of the phone mid-game; fingers that hold several controls at once
and slide from one to the next; a whole game and back to the title with fingers alone; and no
scroll, zoom or selection under them. Touch comes through the browser's own input: Chromium's
touch emulation, or Firefox's WebDriver touch pointers (tests/web/engines.py)."""

import json
import time
import unittest

import game_page
from game_page import GamePage, BTN_LEFT, BTN_RIGHT, BTN_SPACE, BTN_UP, BTN_ENTER, STEP

BTN_DOWN = 2
import pictures

# (name, CSS width, CSS height, device pixel ratio, the layout expected)
DEVICES = [("a phone upright", 390, 844, 3, "below"),
           ("the phone turned", 844, 390, 3, "sides"),
           ("a tablet", 1024, 768, 2, "over"),
           ("a small phone turned", 568, 320, 2, "over")]

PADS = ["left", "right", "thrust", "reverse", "fire", "title", "camera", "help"]

# The engine's letters, screen pixels to a font pixel: the notices' scale shrinks to fit a
# small picture, and grows with a large one.
TEXT_SCALES = range(1, 9)

# Controls of one kind sit together (a thumb's cluster); of different kinds, apart.
KINDS = {"left": "turn", "right": "turn", "thrust": "drive", "reverse": "drive", "fire": "drive",
         "title": "title", "camera": "camera", "help": "help"}
APART = 16

# (name, CSS width, CSS height, device pixel ratio, by touch): every screen and frame the picture
# must fill.
SCREENS = [(d[0], d[1], d[2], d[3], True) for d in DEVICES] + [
    ("a narrow phone upright", 320, 568, 2, True),
    ("a tablet upright", 768, 1024, 2, True),
    ("a 640 by 480 frame", 640, 480, 1, False),
    ("an 800 by 450 frame", 800, 450, 1, False)]
SMALLEST_SHARE = 0.85

# The HUD's row: the score, the wave and the ships along the picture's top (pictures.HUD_*),
# with a margin.
HUD_ROW = 0.06

# A fixed step that keeps the title's first seconds, and its hint of the controls, on the
# screen for a minute or so of the browser's frames.
SLOW_STEP = "0.002"

_BOXES = """(() => { const box = e => Object.assign(e.getBoundingClientRect().toJSON(),
    {shown: getComputedStyle(e).display !== 'none' && getComputedStyle(e).visibility !== 'hidden'});
  return JSON.stringify({canvas: document.querySelector('#canvas').getBoundingClientRect(),
  pads: Object.fromEntries([...document.querySelectorAll('.pad')].map(p => [p.id.replace(/^pad-/, ''), box(p)])),
  bar: box(document.querySelector('#bar')),
  window: [innerWidth, innerHeight], layout: stoneDrift.layout,
  keys: getComputedStyle(document.querySelector('#keys')).display !== 'none',
  help: getComputedStyle(document.querySelector('#help')).display !== 'none'}); })()"""

_MUTE_SHOWN = "getComputedStyle(document.querySelector('#mute')).display !== 'none'" \
    " && document.querySelector('#mute').getBoundingClientRect().width > 0"

_STILL = """JSON.stringify({x: scrollX, y: scrollY, scale: visualViewport.scale,
  left: visualViewport.offsetLeft, top: visualViewport.offsetTop,
  selected: String(getSelection())})"""


def laid_out(got, device):
    """Whether the page has laid itself out for the device: its layout, in its window."""
    _, w, h, _, expected = device
    c = got["canvas"]
    return got["layout"] == expected and got["window"] == [w, h] and c["right"] <= w + 0.5 and c["bottom"] <= h + 0.5


def apart(a, b):
    """The gap between two boxes: along the axis they are apart on, the larger if both."""
    return max(a["left"] - b["right"], b["left"] - a["right"], a["top"] - b["bottom"], b["top"] - a["bottom"])


def left_for_the_picture(got):
    """The window less the bands the controls take beside and below the picture: (w, h)."""
    w, h = got["window"]
    c = got["canvas"]
    shown = [p for p in got["pads"].values() if p["shown"]]
    left = max([p["right"] for p in shown if p["right"] <= c["left"]], default=0)
    right = min([p["left"] for p in shown if p["left"] >= c["right"]], default=w)
    below = min([p["top"] for p in shown if p["top"] >= c["bottom"]], default=h)
    return right - left, below


def overlap(a, b):
    return a["left"] < b["right"] and b["left"] < a["right"] and a["top"] < b["bottom"] and b["top"] < a["bottom"]


class Fingers:
    """Fingers on the page's screen, each by its number; every change goes to the browser with
    all the fingers still down, as a touch screen reports them."""

    def __init__(self, page):
        self.b = page.browser
        self.page = page
        self.on = {}

    def centre(self, selector):
        return tuple(self.b.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                                     " return [r.x + r.width / 2, r.y + r.height / 2]; })()" % json.dumps(selector)))

    def down(self, n, at):
        self.on[n] = at if isinstance(at, tuple) else self.centre(at)
        self.b.touch("touchStart", self.on)

    def move(self, n, at, steps=6):
        x0, y0 = self.on[n]
        x1, y1 = at if isinstance(at, tuple) else self.centre(at)
        for i in range(1, steps + 1):
            self.on[n] = (x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
            self.b.touch("touchMove", self.on)

    def up(self, n):
        del self.on[n]
        self.b.touch("touchEnd", self.on)

    def cancel(self):
        """The browser takes every finger away (a system gesture, an alert)."""
        self.on = {}
        self.b.touch("touchCancel", {})

    def tap(self, at, n=9):
        self.down(n, at)
        self.up(n)


def touch_page(device, **kw):
    _, w, h, dpr, _ = device
    return GamePage(w, h, scale=dpr, mobile=True, touch=True, **kw)


class Layout(unittest.TestCase):
    def check_layout(self, page, device):
        name, w, h, _, expected = device
        got = json.loads(page.browser.evaluate(_BOXES))
        self.assertEqual(got["window"], [w, h], name)
        self.assertEqual(got["layout"], expected, name)
        c, pads = got["canvas"], got["pads"]
        hud = {"left": c["left"], "right": c["right"], "top": c["top"], "bottom": c["top"] + HUD_ROW * c["height"]}
        for p in PADS:
            box = pads[p]
            self.assertTrue(box["shown"], f"{name}: no {p} control")
            self.assertGreaterEqual(min(box["width"], box["height"]), 48, f"{name}: {p} is {box}")
            self.assertTrue(box["left"] >= 0 and box["top"] >= 0 and box["right"] <= w and box["bottom"] <= h,
                            f"{name}: {p} is off the screen: {box}")
            self.assertFalse(overlap(box, hud), f"{name}: {p} is over the HUD's row: {box}, {c}")
            if expected != "over":
                self.assertFalse(overlap(box, c), f"{name}: {p} is over the picture though there is room: {box}, {c}")
        for i, p in enumerate(PADS):
            for q in PADS[i + 1:]:
                self.assertFalse(overlap(pads[p], pads[q]), f"{name}: {p} and {q} overlap")
                if KINDS[p] != KINDS[q]:
                    self.assertGreaterEqual(apart(pads[p], pads[q]), APART, f"{name}: {p} and {q} are close")
        return got

    def still(self, page, what):
        s = json.loads(page.browser.evaluate(_STILL))
        self.assertEqual(s, {"x": 0, "y": 0, "scale": 1, "left": 0, "top": 0, "selected": ""}, what)

    def test_controls_sit_apart_beside_or_below_the_picture_on_phones_and_a_tablet_and_follow_a_turn(self):
        rec = "/tmp/session.txt"
        phone, turned, tablet, small = DEVICES
        with touch_page(phone) as page:
            page.open({"QE_FIXED_STEP": STEP, "QE_RECORD": rec})
            page.wait_state("running", 120)
            b = page.browser
            fingers = Fingers(page)
            self.check_layout(page, phone)

            # Taps, double taps, a long press, swipes and a pinch, on the controls, "?" and the
            # page below them: the page neither scrolls nor zooms nor selects.
            for target in ("#pad-left", "#help", "#pad-title", "#pad-camera"):
                fingers.tap(target)
                fingers.tap(target)
                self.still(page, f"a double tap on {target}")
            x, y = phone[1] / 2, phone[2] - 60  # under the controls, where the key line was
            fingers.down(1, (x, y))
            time.sleep(0.8)  # a long press first
            fingers.move(1, (x, y - 250))
            fingers.up(1)
            self.still(page, "a swipe up from the page's foot")
            fingers.down(1, "#pad-left")
            fingers.move(1, (x + 150, y + 20))
            fingers.up(1)
            self.still(page, "a swipe across the controls")
            fingers.down(1, (x - 40, y))
            fingers.down(2, (x + 40, y))
            fingers.move(1, (x - 150, y - 50))
            fingers.move(2, (x + 150, y + 50))
            fingers.up(1)
            fingers.up(2)
            self.still(page, "a pinch")
            # The camera control pressed twice: its state is as it was.
            self.assertRegex(page.read_file(rec).decode(), r"\d+ down 22\n")

            # A tap on the picture starts a game, then the phone turns, then a tablet.
            fingers.tap("#canvas")
            page.wait_state("running", 10)
            game_page.wait_until(lambda: pictures.is_play(self.picture(page)), 60, "play after a tap")
            for device in (turned, tablet, small):
                page.width, page.height, page.scale = device[1], device[2], device[3]
                page.metrics(device[1], device[2])
                game_page.wait_until(lambda: laid_out(json.loads(b.evaluate(_BOXES)), device), 30,
                                     f"the layout of {device[0]}")
                self.check_layout(page, device)
                self.assertTrue(pictures.is_play(self.picture(page)), f"no play on {device[0]}")
            self.still(page, "after the turns")

    def test_the_picture_fills_what_the_controls_leave_on_phones_tablets_and_small_frames(self):
        for screen in SCREENS:
            name, w, h, dpr, touch = screen
            with self.subTest(name), GamePage(w, h, scale=dpr, mobile=touch, touch=touch) as page:
                page.open({"QE_FIXED_STEP": SLOW_STEP})
                page.wait_state("running", 120)
                b = page.browser
                got = game_page.wait_until(lambda: (lambda g: g if g["window"] == [w, h] else None)(
                    json.loads(b.evaluate(_BOXES))), 30, f"the page laid out for {name}")
                if touch:
                    got = self.check_layout(page, next(d for d in DEVICES + [(name, w, h, dpr, got["layout"])]
                                                       if d[0] == name))
                # Against the largest 4:3 that fits what is left: its side that meets the edges.
                lw, lh = left_for_the_picture(got)
                c = got["canvas"]
                self.assertGreaterEqual(c["height"], SMALLEST_SHARE * min(lh, lw * 3 / 4),
                                        f"{name}: a picture of {c['width']}x{c['height']} in {lw}x{lh}")
                title = self.picture(page, without_pads=True, css_pixels=False)
                self.assertTrue(pictures.is_title(title), f"{name}: no title")
                if touch:
                    # The title's hint names "?", clear of every control, in letters no taller
                    # than the prompt's above it (but never under a CSS pixel a font pixel).
                    hint, scale = self.text_box(page, got, "?: controls")
                    self.assertEqual(self.covered(got, hint), [], f"{name}: the hint under controls")
                    self.assertLessEqual(7 * scale, max(pictures.lit_rows(title, pictures.CONTINUE) + 1, 7 * dpr),
                                         f"{name}: the hint's letters are larger than the prompt's")

                # The key line gives way to "?" where the picture needs the room (always on
                # touch, where the page's bar goes behind it too): "?" shows the engine's table
                # of the controls over the picture, which stays as it was, and hides it again.
                if touch or not got["keys"]:
                    self.assertEqual((got["keys"], got["help"]), (False, True), name)
                    for shown in (True, False):
                        if touch:
                            Fingers(page).tap("#help")
                        else:
                            b.click(*Fingers(page).centre("#help"))
                        game_page.wait_until(lambda: self.shows(page, "fire/start") == shown, 30,
                                             f"{name}: the table of the controls {'shown' if shown else 'hidden'}")
                        after = json.loads(b.evaluate(_BOXES))
                        self.assertEqual(after["canvas"], c, f"{name}: the picture moved for the table")
                        if touch:
                            self.assertEqual(b.evaluate(_MUTE_SHOWN), shown, f"{name}: the sound button")
                        if touch and shown:
                            # The whole table shows: its heading below the page's bar, its last
                            # line, which says how to close it by touch, clear of the controls.
                            for line in ("CONTROLS", "?: close"):
                                box, _ = self.text_box(page, after, line)
                                self.assertEqual(self.covered(after, box), [], f"{name}: {line!r} covered")

    @staticmethod
    def shows(page, text):
        """Whether the engine's letters show text on the canvas (the controls moved aside), at
        any of the sizes the screen's pixels give them."""
        pic = Layout.picture(page, without_pads=True, css_pixels=False)
        return any(pictures.shows_text(pic, text, scale) for scale in TEXT_SCALES)

    def text_box(self, page, got, text):
        """Where the engine's letters show text on the canvas, found with the controls moved
        aside: its box on the page in CSS pixels, and their scale in the screen's pixels."""
        pic = Layout.picture(page, without_pads=True, css_pixels=False)
        c = got["canvas"]
        k = c["width"] / pic.w
        for scale in TEXT_SCALES:
            at = pictures.find_text(pic, text, scale)
            if at:
                return {"left": c["left"] + at[0] * k, "top": c["top"] + at[1] * k,
                        "right": c["left"] + (at[0] + 6 * len(text) * scale) * k,
                        "bottom": c["top"] + (at[1] + 8 * scale) * k}, scale
        self.fail(f"{text!r} shows nowhere on the picture")

    @staticmethod
    def covered(got, box):
        """The names of the page's things shown over the box: its controls and its bar."""
        things = dict(got["pads"], bar=got["bar"])
        return [n for n, t in things.items() if t["shown"] and overlap(t, box)]

    @staticmethod
    def picture(page, without_pads=False, css_pixels=True):
        """The canvas as the screen shows it; without_pads: as it is under controls over it."""
        hide = "document.querySelectorAll('.pad, #bar').forEach(p => p.style.visibility = %s)"
        if without_pads:
            page.browser.evaluate(hide % "'hidden'")
        try:
            return pictures.read_png(page.browser.screenshot_of("#canvas", css_pixels=css_pixels))
        finally:
            if without_pads:
                page.browser.evaluate(hide % "''")


def recording(page, rec):
    return page.read_file(rec).decode()


# A coarse fixed step: the rocks go three times as far a frame, so that a game ends in fewer
# of the browser's frames.
COARSE_STEP = "0.05"


class PlayByTouch(unittest.TestCase):
    def test_three_fingers_steer_and_fire_a_slide_turns_back_and_a_whole_game_ends_and_returns_by_taps(self):
        rec = "/tmp/session.txt"
        with touch_page(DEVICES[1]) as page:
            page.open({"QE_FIXED_STEP": COARSE_STEP, "QE_RECORD": rec})
            page.wait_state("running", 120)
            fingers = Fingers(page)

            def canvas():
                return Layout.picture(page)

            def frames():
                return page.recorded_frames(rec)

            def until(test, what, timeout=120):
                return game_page.wait_until(test, timeout, what, interval=0.05)

            until(lambda: frames() > 10 and pictures.is_title(canvas()), "the title")
            fingers.tap("#canvas")
            until(lambda: pictures.is_play(canvas()), "play after a tap on the picture")
            start = canvas()
            self.assertGreater(pictures.red_in(start, SHIP), 0, "no ship at the start")
            self.assertEqual(pictures.red_in(start, pictures.SHIP_COLUMN_ABOVE), 0, "the starting tap fired")

            # A cancelled touch lets go (where the driver can cancel one: WebDriver's cannot).
            if page.browser.cancels_touch:
                fingers.down(1, "#pad-reverse")
                until(lambda: f" down {BTN_DOWN}\n" in recording(page, rec), "reverse pressed")
                fingers.cancel()
                until(lambda: f" up {BTN_DOWN}\n" in recording(page, rec), "reverse let go on a cancelled touch")
                start = canvas()

            # Thrust, a turn and fire, each under its own finger, all at once. Fire goes down
            # first, and the others only once the game has taken it: the turn is quick enough at
            # this step that a shot fired one frame into it would miss the column it is looked for in.
            fires = recording(page, rec).count(f" down {BTN_SPACE}\n")
            fingers.down(3, "#pad-fire")
            until(lambda: recording(page, rec).count(f" down {BTN_SPACE}\n") > fires, "fire pressed")
            fingers.down(1, "#pad-thrust")
            fingers.down(2, "#pad-left")
            until(lambda: pictures.red_in(canvas(), pictures.SHIP_COLUMN_ABOVE) > 0, "a shot ahead of the ship")
            held = frames()
            until(lambda: frames() > held + 20, "frames with three fingers down")
            text = recording(page, rec)
            for button in (BTN_UP, BTN_LEFT, BTN_SPACE):
                self.assertRegex(text, rf"\d+ down {button}\n", f"button {button} was not pressed")
            self.assertNotIn(f" up {BTN_UP}\n", text.split(f" down {BTN_UP}\n")[-1], "thrust let go while held")
            moved = canvas()
            self.assertNotEqual(pictures.region(moved, SHIP), pictures.region(start, SHIP), "the ship did not move")

            # The turning finger slides onto the other turn: Left lets go and Right presses.
            fingers.move(2, "#pad-right")
            until(lambda: f" down {BTN_RIGHT}\n" in recording(page, rec), "Right pressed by the sliding finger")
            text = recording(page, rec)
            self.assertRegex(text, rf"\d+ up {BTN_LEFT}\n(.*\n)*\d+ down {BTN_RIGHT}\n")
            fingers.up(3)
            fingers.up(2)
            until(lambda: f" up {BTN_RIGHT}\n" in recording(page, rec), "Right let go")

            # Thrust held until the rocks take every ship (some 500 frames at this step), then a
            # tap returns to the title and another starts again.
            game_page.wait_until(lambda: pictures.is_game_over(canvas()), 240, "game over with thrust held",
                                 interval=0.5)
            fingers.up(1)
            fingers.tap("#canvas")
            until(lambda: pictures.is_title(canvas()), "the title after a tap on game over")
            self.assertRegex(recording(page, rec), rf"\d+ down {BTN_ENTER}\n")
            fingers.tap("#canvas")
            until(lambda: pictures.is_play(canvas()), "play again after a tap on the title")


SHIP = (0.47, 0.46, 0.53, 0.54)

BTN_KEY1, BTN_KEY0 = 18, 22
_NOTICE = "(() => { const n = document.querySelector('#notice'); return n.hidden ? null : n.textContent; })()"


class Slips(unittest.TestCase):
    def test_a_finger_sliding_onto_title_or_cam_presses_neither_and_title_asks_for_a_second_tap(self):
        rec = "/tmp/session.txt"
        # Upright, where title sits right above the turns.
        with touch_page(DEVICES[0]) as page:
            page.open({"QE_FIXED_STEP": STEP, "QE_RECORD": rec})
            page.wait_state("running", 120)
            b, fingers = page.browser, Fingers(page)

            def canvas():
                return Layout.picture(page)

            def until(test, what, timeout=60):
                return game_page.wait_until(test, timeout, what, interval=0.05)

            def frames_pass(n=10):
                start = page.recorded_frames(rec)
                until(lambda: page.recorded_frames(rec) > start + n, f"{n} frames")

            until(lambda: pictures.is_title(canvas()), "the title")
            fingers.tap("#canvas")
            until(lambda: pictures.is_play(canvas()), "play after a tap")

            # A turning thumb drifts up onto title and stays; another slides off fire onto
            # cam and lets go there. Neither is pressed, and the turn let go on the way.
            for start, onto in (("#pad-left", "#pad-title"), ("#pad-fire", "#pad-camera")):
                fingers.down(1, start)
                frames_pass()
                fingers.move(1, onto)
                frames_pass()
                fingers.up(1)
            frames_pass()
            text = recording(page, rec)
            for button in (BTN_KEY1, BTN_KEY0):
                self.assertFalse(f" down {button}\n" in text, f"button {button} pressed by a slide")
            self.assertRegex(text, rf"\d+ down {BTN_LEFT}\n(.*\n)*\d+ up {BTN_LEFT}\n")
            self.assertTrue(pictures.is_play(canvas()), "the game is over")

            # One tap on title asks on the picture, and the question goes by itself.
            fingers.tap("#pad-title")
            self.assertIn("again", b.evaluate(_NOTICE) or "", "no question on the picture")
            until(lambda: b.evaluate(_NOTICE) is None, "the question to go", timeout=30)
            frames_pass()
            self.assertFalse(f" down {BTN_KEY1}\n" in recording(page, rec), "one tap ended the game")
            self.assertTrue(pictures.is_play(canvas()), "the game is over after one tap")

            # Two taps in a row: back to the title.
            fingers.tap("#pad-title")
            fingers.tap("#pad-title")
            until(lambda: f" down {BTN_KEY1}\n" in recording(page, rec), "title pressed by the second tap")
            until(lambda: pictures.is_title(canvas()), "the title after two taps")
            self.assertIsNone(b.evaluate(_NOTICE), "the question stays after the answer")



class Controls(unittest.TestCase):
    def test_the_engines_table_of_the_controls_has_the_touch_pads_column_once_it_is_in_use(self):
        with touch_page(DEVICES[2]) as page:
            page.open({"QE_FIXED_STEP": STEP})
            page.wait_state("running", 120)
            b = page.browser
            b.wait_for("stoneDrift.touch", 30, "the page in touch mode")

            def shows(text, box=(0, 0, 1, 1)):
                part = pictures.crop(pictures.read_png(b.screenshot_of("#canvas")), box)
                return any(pictures.shows_text(part, text, s) for s in TEXT_SCALES)

            # The title's hint names the pad's "?", as a touch player has no F1.
            hint = pictures.TOUCH_HINT
            game_page.wait_until(lambda: shows("?: controls", hint), 120, "the touch hint", interval=0.1)
            self.assertFalse(shows("F1", hint), "the keyboard's hint on a touch screen")

            # "?" follows the engine's table, which F1 opens and closes too.
            _help_open = "document.querySelector('#help').getAttribute('aria-expanded') === 'true'"
            b.key("F1", "F1", 112)
            game_page.wait_until(lambda: shows("CONTROLS"), 120, "the controls after F1", interval=0.1)
            self.assertTrue(shows("touch"), "the touch pad's column")
            self.assertTrue(shows("to title   1          title"), "the pad's title control")
            b.wait_for(_help_open, 30, "\"?\" open after F1")
            Fingers(page).tap("#help")
            game_page.wait_until(lambda: not shows("CONTROLS"), 120, "the controls closed by \"?\"", interval=0.1)
            b.wait_for(f"!({_help_open})", 30, "\"?\" closed")
            Fingers(page).tap("#help")
            game_page.wait_until(lambda: shows("CONTROLS"), 120, "the controls opened by \"?\"", interval=0.1)
            b.key("F1", "F1", 112)
            b.wait_for(f"!({_help_open})", 30, "\"?\" closed after F1")
            game_page.wait_until(lambda: not shows("CONTROLS"), 120, "the controls closed by F1", interval=0.1)


if __name__ == "__main__":
    unittest.main()
