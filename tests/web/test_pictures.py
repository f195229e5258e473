"""Scripted sessions on the web page against the same sessions on the desktop GLES3 build: the
same frames show the same pictures, within what two software rasterizers make of one scene."""

import os
import tempfile
import unittest

from game_page import GamePage, Keys, BTN_LEFT, BTN_SPACE, BTN_UP, STEP, run_desktop_beside, snapshot_list, wait_until
import pictures

# SwiftShader (the browser's) and llvmpipe (the desktop's) round filtered texels and place edge
# pixels a little differently: about 0.8% of the pixels of one frame differ, nearly all by a few
# levels; 0.008% at most (some 60 pixels of 786,432) by more than 40 levels. A game that has
# drifted apart is far more: the same keys at a step a whisker off the recorded one put 0.4% of
# the pixels beyond 40 levels by frame 140. The limit sits between, six times the worst seen.
CHANNEL_SLACK = 40        # levels of 255 a channel may be off and still count as the same
MOST_DIFFERING = 0.0005   # of the picture's pixels that may differ by more than that


# The desktop build's window (qe/src/window.cpp), which the page's picture is made to match.
DESKTOP_SIZE = (1024, 768)


def compare(test, name, web, desktop):
    """Fails unless the two pictures agree within the tolerance; returns the differing share."""
    test.assertEqual((web.w, web.h), (desktop.w, desktop.h), f"{name}: sizes differ")
    test.assertGreater(pictures.lit_count(desktop), 100, f"{name}: the desktop picture is empty")
    share = pictures.differing_share(web, desktop, CHANNEL_SLACK)
    print(f"  {name}: {100 * pictures.differing_share(web, desktop, 0):.3f}% of pixels differ, "
          f"{100 * share:.3f}% by more than {CHANNEL_SLACK}")
    test.assertLessEqual(share, MOST_DIFFERING, f"{name}: {100 * share:.3f}% of pixels differ")
    return share


def both_builds(test, keys, frames, exit_after):
    """The session on the page and on the desktop, side by side: {frame: (web picture, desktop
    picture)}."""
    scratch = tempfile.TemporaryDirectory(prefix="stone-drift-pictures-")
    test.addCleanup(scratch.cleanup)
    d = scratch.name
    with open(os.path.join(d, "keys.txt"), "w") as f:
        f.write(keys.text)
    desktop = run_desktop_beside({"QE_FIXED_STEP": STEP, "QE_EXIT_AFTER": str(exit_after),
                                  "QE_INPUT": d + "/keys.txt", "SDL_AUDIODRIVER": "dummy",
                                  "QE_SNAPSHOT": snapshot_list(frames, lambda n: f"{d}/{n}.png")})
    with GamePage() as page:
        page.run_to_end({"QE_FIXED_STEP": STEP, "QE_EXIT_AFTER": str(exit_after),
                         "QE_INPUT": "/tmp/keys.txt",
                         "QE_SNAPSHOT": snapshot_list(frames, lambda n: f"/tmp/{n}.png")},
                        timeout=120 + exit_after / 5, files={"/tmp/keys.txt": keys.text},
                        canvas=DESKTOP_SIZE)
        web = {n: page.read_picture(f"/tmp/{n}.png") for n in frames}
        # The browser's decoding is the Python reader's, pixel for pixel.
        test.assertEqual(web[frames[0]].rgb, pictures.read_png(page.read_file(f"/tmp/{frames[0]}.png")).rgb)
    desktop.join()
    return {n: (web[n], pictures.load(f"{d}/{n}.png")) for n in frames}


class SameAsDesktop(unittest.TestCase):
    def test_a_scripted_game_from_the_title_to_game_over_shows_the_desktop_pictures(self):
        # The session of tests/backends/backend_pictures_test.cpp: Space at 40 starts a game,
        # fire at 130 puts one shot on the field, from 200 on fire while turning fills the
        # field with rocks and shots by frame 900. Then thrust, still turning, until the rocks
        # have taken every ship (near frame 1900).
        keys = Keys().tap(40, BTN_SPACE).tap(130, BTN_SPACE).down(200, BTN_LEFT)
        for f in range(200, 900, 12):
            keys.tap(f, BTN_SPACE, 3)
        keys.down(900, BTN_UP)
        scenes = {30: "the title", 100: "play with the heads-up numbers", 140: "a shot in flight",
                  900: "a field of rocks and shots", 1300: "play on", 1700: "play on",
                  2040: "the game-over screen"}
        got = both_builds(self, keys, list(scenes), 2040)
        web = {n: pair[0] for n, pair in got.items()}
        self.assertTrue(pictures.is_title(web[30]), "the web page's frame 30 is no title")
        for n in (100, 900, 1300):
            self.assertTrue(pictures.is_play(web[n]), f"the web page's frame {n} is no play")
        self.assertTrue(pictures.is_game_over(web[2040]), "the web game did not end by frame 2040")
        for n, name in scenes.items():
            compare(self, f"{name} (frame {n})", *got[n])


def blanked(pic, boxes):
    """The picture with each box black."""
    rgb = bytearray(pic.rgb)
    for box in boxes:
        (c0, c1), (r0, r1) = pictures._columns(pic, box[0], box[2]), pictures._rows(pic, box[1], box[3])
        for y in range(r0, r1):
            rgb[3 * (y * pic.w + c0):3 * (y * pic.w + c1)] = bytes(3 * (c1 - c0))
    return pictures.Picture(pic.w, pic.h, rgb)


class TouchPrompts(unittest.TestCase):
    def test_on_a_touch_screen_the_title_and_game_over_speak_of_taps_and_nothing_else_changes(self):
        # Space starts a game, thrust held then runs into the rocks until every ship is gone
        # (some 500 frames at this coarse step).
        keys = Keys().tap(20, BTN_SPACE).down(40, BTN_UP)
        step, end = "0.05", 1000
        prompts = {10: ("the title", pictures.CONTINUE), end: ("the game-over screen", pictures.RESTART)}
        scratch = tempfile.TemporaryDirectory(prefix="stone-drift-prompts-")
        self.addCleanup(scratch.cleanup)
        d = scratch.name
        with open(os.path.join(d, "keys.txt"), "w") as f:
            f.write(keys.text)
        desktop = run_desktop_beside({"QE_FIXED_STEP": step, "QE_EXIT_AFTER": str(end), "QE_INPUT": d + "/keys.txt",
                                      "SDL_AUDIODRIVER": "dummy",
                                      "QE_SNAPSHOT": snapshot_list(prompts, lambda n: f"{d}/{n}.png")})
        with GamePage(touch=True) as page:
            page.run_to_end({"QE_FIXED_STEP": step, "QE_EXIT_AFTER": str(end), "QE_INPUT": "/tmp/keys.txt",
                             "QE_SNAPSHOT": snapshot_list(prompts, lambda n: f"/tmp/{n}.png")},
                            timeout=120 + end / 5, files={"/tmp/keys.txt": keys.text}, canvas=DESKTOP_SIZE)
            self.assertTrue(page.browser.evaluate("stoneDrift.touch"), "the page is not in touch mode")
            web = {n: page.read_picture(f"/tmp/{n}.png") for n in prompts}
        desktop.join()
        for n, (name, box) in prompts.items():
            theirs = pictures.load(f"{d}/{n}.png")
            # The prompt is a picture of its own, lit where the keyboard's is, and unlike it...
            self.assertGreater(pictures.lit_in(web[n], box), 100, name)
            self.assertGreater(pictures.differences(web[n], theirs, CHANNEL_SLACK),
                               4 * MOST_DIFFERING * theirs.w * theirs.h, f"{name}: the prompt is the keyboard's")
            # ...and the rest of the screen is the desktop's.
            # (The hint of the controls is the keyboard's there, and names "?" here.)
            hints = [pictures.CONTROLS_HINT, pictures.TOUCH_HINT]
            compare(self, f"{name} (frame {n}) but its prompt", blanked(web[n], [box] + hints),
                    blanked(theirs, [box] + hints))
        self.assertTrue(pictures.is_game_over(web[end]), "the game did not end")


if __name__ == "__main__":
    unittest.main()


class ContextLoss(unittest.TestCase):
    def test_a_lost_context_comes_back_and_the_game_goes_on_with_the_same_pictures(self):
        # A game with the HUD's digits (textures), the ship, rocks and shots in view; the
        # context is lost after frame 120 and given back a moment later. Frames stop meanwhile,
        # so the session's pictures are the desktop's, before the loss and after.
        keys = Keys().tap(10, BTN_SPACE).down(40, BTN_LEFT).tap(50, BTN_SPACE).down(60, BTN_UP)
        keys.tap(150, BTN_SPACE).up(170, BTN_LEFT)
        frames = [100, 160, 220]
        scratch = tempfile.TemporaryDirectory(prefix="stone-drift-lost-")
        self.addCleanup(scratch.cleanup)
        d = scratch.name
        with open(os.path.join(d, "keys.txt"), "w") as f:
            f.write(keys.text)
        desktop = run_desktop_beside({"QE_FIXED_STEP": STEP, "QE_EXIT_AFTER": "220", "QE_INPUT": d + "/keys.txt",
                                      "SDL_AUDIODRIVER": "dummy",
                                      "QE_SNAPSHOT": snapshot_list(frames, lambda n: f"{d}/{n}.png")})
        rec = "/tmp/session.txt"
        with GamePage() as page:
            page.open({"QE_FIXED_STEP": STEP, "QE_EXIT_AFTER": "220", "QE_INPUT": "/tmp/keys.txt", "QE_RECORD": rec,
                       "QE_SNAPSHOT": snapshot_list(frames, lambda n: f"/tmp/{n}.png")},
                      files={"/tmp/keys.txt": keys.text}, canvas=DESKTOP_SIZE)
            b = page.browser
            page.wait_state("running", 120)
            wait_until(lambda: page.recorded_frames(rec) >= 120, 120, "frame 120", interval=0.01)
            b.evaluate("window.testLose = document.querySelector('#canvas').getContext('webgl2')"
                       ".getExtension('WEBGL_lose_context'); testLose.loseContext();")
            page.wait_state("paused", 30, "the pause of a lost context")
            self.assertEqual(b.evaluate("stoneDrift.contextLosses"), 1)
            self.assertIn("coming back", b.evaluate("document.querySelector('#message').textContent"))
            held = page.recorded_frames(rec)
            self.assertLess(held, 160, "the game ran on too far before the loss came")
            b.evaluate("new Promise(done => setTimeout(done, 300))", await_promise=True)
            self.assertEqual(page.recorded_frames(rec), held, "frames went on without a context")
            b.evaluate("testLose.restoreContext()")
            s = page.wait_state("ended", 120, "the end of the run after the context came back")
            self.assertEqual(s["exitStatus"], 0, page.console_text())
            self.assertFalse(b.evaluate("document.querySelector('#canvas').getContext('webgl2').isContextLost()"))
            web = {n: page.read_picture(f"/tmp/{n}.png") for n in frames}
        desktop.join()
        for n in frames:
            compare(self, f"frame {n}, {'before' if n < 120 else 'after'} the lost context", web[n],
                    pictures.load(f"{d}/{n}.png"))
