"""Playing the web page: real keys through the browser's input, the game without its asset
files, and a session recorded in the browser played back on the desktop build."""

import re
import tempfile
import unittest

import game_page
from game_page import (GamePage, Keys, KEYS, BTN_KEY1, BTN_LEFT, BTN_RIGHT, BTN_SPACE, BTN_UP,
                       STEP, run_desktop, snapshot_list)
import pictures
from test_pictures import compare, CHANNEL_SLACK, DESKTOP_SIZE, MOST_DIFFERING

# The game's asset files in the order it registers them (tests/kit/assets.h).
SOUNDS = [("hit", "snd/fail.wav"), ("fire", "snd/fire.wav"), ("tune", "snd/Driftmoor6ShortLoop.wav"),
          ("lose", "snd/vic.wav"), ("wave", "snd/hpup.wav"), ("boom", "snd/hit.wav"),
          ("ufo", "snd/snd2.wav")]
IMAGES = [("num", "img/num.tga"), ("score", "img/score.tga"), ("ship", "img/ship.tga"),
          ("wave", "img/wave.tga"), ("logo", "img/logo.tga"), ("gameover", "img/gameover.tga"),
          ("inv", "img/inv.tga"), ("continue", "img/continue.tga"), ("restart", "img/restart.tga")]

SHIP = (0.48, 0.47, 0.52, 0.53)


def recording(page, path):
    return page.read_file(path).decode()


class RealKeys(unittest.TestCase):
    """Keys sent as a player's are: the browser's key events, in real time."""

    def test_space_starts_arrows_steer_fire_shoots_quick_taps_count_and_one_goes_back(self):
        rec = "/tmp/session.txt"
        # A small page: its pictures are read often. Fixed steps: the game's pace does not
        # depend on the machine's, and scripted runs never pause.
        with GamePage(480, 400) as page:
            page.open({"QE_FIXED_STEP": STEP, "QE_RECORD": rec})
            page.wait_state("running", 120)
            b = page.browser

            def canvas():
                return pictures.read_png(b.screenshot_of("#canvas"))

            def frames():
                return page.recorded_frames(rec)

            def until(test, what, timeout=120):
                return game_page.wait_until(test, timeout, what, interval=0.05)

            until(lambda: frames() > 10 and pictures.is_title(canvas()), "the title")

            b.key(*KEYS["Space"])
            until(lambda: pictures.is_play(canvas()), "play after Space")
            self.assertEqual(pictures.red_in(canvas(), pictures.SHIP_COLUMN_ABOVE), 0,
                             "the Space that started the game fired")

            # A press and its release sent together come in before one frame: the frame
            # takes both, and the game still sees a press and fires.
            for _ in range(5):
                before = recording(page, rec)
                b.key(*KEYS["Space"], kind="quick")
                until(lambda: recording(page, rec).count(f" up {BTN_SPACE}\n") > before.count(f" up {BTN_SPACE}\n"),
                      "the quick tap in the recording")
                new = recording(page, rec)[len(before):]
                if re.search(rf"^(\d+) down {BTN_SPACE}\n\1 up {BTN_SPACE}\n", new, re.M):
                    break
            else:
                self.fail("no press and release sent together came in within one frame")
            until(lambda: pictures.red_in(canvas(), pictures.SHIP_COLUMN_ABOVE) > 0,
                  "the quick tap's shot above the ship")

            # Left held turns the ship; Right held turns it back the other way.
            ship_before = canvas()
            for arrow, button in (("ArrowLeft", BTN_LEFT), ("ArrowRight", BTN_RIGHT), ("ArrowUp", BTN_UP)):
                b.key(*KEYS[arrow], kind="down")
                start = frames()
                until(lambda: frames() > start + 15, f"frames with {arrow} held")
                b.key(*KEYS[arrow], kind="up")
                until(lambda: f" up {button}\n" in recording(page, rec), f"{arrow}'s release in the recording")
                if arrow == "ArrowLeft":
                    self.assertNotEqual(pictures.region(canvas(), SHIP), pictures.region(ship_before, SHIP),
                                        "Left did not turn the ship")
            text = recording(page, rec)
            for button in (BTN_LEFT, BTN_RIGHT, BTN_UP):
                self.assertRegex(text, rf"\d+ down {button}\n(.*\n)*\d+ up {button}\n")

            b.key(*KEYS["1"])
            until(lambda: pictures.is_title(canvas()), "the title after '1'")
            self.assertIn(f" down {BTN_KEY1}\n", recording(page, rec))


class WithoutAssets(unittest.TestCase):
    def test_every_missing_file_is_named_in_table_order_and_the_game_plays_on(self):
        keys = Keys().tap(5, BTN_SPACE).tap(12, BTN_SPACE)
        with GamePage(640, 480) as page:
            page.run_to_end({"QE_FIXED_STEP": STEP, "QE_EXIT_AFTER": "30", "QE_INPUT": "/tmp/keys.txt",
                             "QE_SNAPSHOT": "20:/tmp/play.png"},
                            timeout=120, files={"/tmp/keys.txt": keys.text},
                            remove=["/assets/" + path for _, path in SOUNDS + IMAGES])
            expected = [f"** qeSndNew() {name} failed" for name, _ in SOUNDS]
            expected += [f"** qeImgNew() {name} failed" for name, _ in IMAGES]
            said = [line for line in page.console_lines()
                    if line.startswith("** qeSndNew() ") or line.startswith("** qeImgNew() ")]
            self.assertEqual(said, expected, page.console_text())
            # Not a failure of the page: nothing in its error line.
            self.assertEqual(page.browser.evaluate("document.querySelector('#error').textContent"), "",
                             "the page shows an error")
            play = pictures.read_png(page.read_file("/tmp/play.png"))
            self.assertTrue(pictures.is_play(play), "no play with plain quads at frame 20")


# Start a game, thrust while turning, fire a few shots: enough for every frame to differ
# (tests/e2e/replay_test.cpp's session).
def replay_keys():
    k = Keys()
    k.tap(10, BTN_SPACE).down(30, BTN_UP).down(40, BTN_LEFT).tap(50, BTN_SPACE).up(70, BTN_LEFT).tap(80, BTN_SPACE)
    k.down(90, BTN_RIGHT).up(110, BTN_UP).up(115, BTN_RIGHT).tap(120, BTN_SPACE)
    return k


class Replay(unittest.TestCase):
    def test_a_session_recorded_in_the_browser_replays_on_the_desktop_to_the_same_frames(self):
        frames = [45, 100, 140]
        scratch = tempfile.TemporaryDirectory(prefix="stone-drift-replay-")
        self.addCleanup(scratch.cleanup)
        d = scratch.name
        keys = replay_keys()
        # Recorded in real time: the steps are whatever the browser's frames gave.
        with GamePage() as page:
            page.run_to_end({"QE_INPUT": "/tmp/keys.txt", "QE_RECORD": "/tmp/session.txt",
                             "QE_EXIT_AFTER": "140",
                             "QE_SNAPSHOT": snapshot_list(frames, lambda n: f"/tmp/{n}.png")},
                            timeout=180, files={"/tmp/keys.txt": keys.text}, canvas=DESKTOP_SIZE)
            session = recording(page, "/tmp/session.txt")
            web = {n: pictures.read_png(page.read_file(f"/tmp/{n}.png")) for n in frames}
        steps = re.findall(r"^\d+ step (\S+)$", session, re.M)
        self.assertEqual(len(steps), 140)
        self.assertEqual(len(re.findall(r"^\d+ (down|up) \d+$", session, re.M)), 14)
        self.assertGreater(len(set(steps)), 3, "the recorded steps are not uneven")
        with open(f"{d}/session.txt", "w") as f:
            f.write(session)
        with open(f"{d}/keys.txt", "w") as f:
            f.write(keys.text)

        run_desktop({"QE_REPLAY": f"{d}/session.txt", "QE_FIXED_STEP": "0.01", "SDL_AUDIODRIVER": "dummy",
                     "QE_SNAPSHOT": snapshot_list(frames, lambda n: f"{d}/replay{n}.png")})
        for n in frames:
            compare(self, f"the desktop's replay of frame {n}", web[n], pictures.load(f"{d}/replay{n}.png"))

        # The recorded steps are what made the pictures agree: the same session with each step a
        # half as long again is another game, which the comparison tells apart. (An even-step
        # game is not always another: when the browser kept close to 60 frames a second, its
        # steps were within a fraction of a millisecond of the even one, the rocks drift by the
        # time passed alone, which is then the same, and only the ship and its shots stray, by
        # less than a pixel on some frames. How close depends on how the browser was paced, so
        # such a comparison tells the machine's load, not the replay.)
        seconds = [float(s) for s in steps]
        print(f"  the recorded steps: {1000 * min(seconds[1:]):.2f} to {1000 * max(seconds):.2f} ms, "
              f"{sum(seconds):.3f} s in all")
        # (Held to the longest step a replay takes, 0.1 s: a frame that wrote a snapshot on a
        # busy machine can be a long one already.)
        longer = re.sub(r"^(\d+) step (\S+)$",
                        lambda m: f"{m.group(1)} step {min(float(m.group(2)) * 1.5, 0.1)!r}",
                        session, flags=re.M)
        with open(f"{d}/longer.txt", "w") as f:
            f.write(longer)
        run_desktop({"QE_REPLAY": f"{d}/longer.txt", "QE_FIXED_STEP": "0.01", "SDL_AUDIODRIVER": "dummy",
                     "QE_SNAPSHOT": f"140:{d}/longer140.png"})
        other = pictures.load(f"{d}/longer140.png")
        share = pictures.differing_share(web[140], other, CHANNEL_SLACK)
        print(f"  the session at steps half as long again, frame 140: {100 * share:.3f}% of pixels differ "
              f"by more than {CHANNEL_SLACK}")
        self.assertGreater(share, MOST_DIFFERING, "a replay at other steps looks the same as the recorded one")


if __name__ == "__main__":
    unittest.main()
