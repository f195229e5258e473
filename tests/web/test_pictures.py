"""Scripted sessions on the web page against the same sessions on the desktop GLES3 build: the
same frames show the same pictures, within what two software rasterizers make of one scene."""

import os
import tempfile
import unittest

import game_page
from game_page import GamePage, Keys, BTN_LEFT, BTN_SPACE, BTN_UP, STEP, run_desktop, snapshot_list
import pictures

# SwiftShader (the browser's) and llvmpipe (the desktop's) place a line's edge pixels and round
# filtered texels a little differently: a channel off by a few levels, an edge pixel lit on one
# side and not the other. A rock, shot or digit out of place differs in hundreds of pixels by
# far more. Measured on these scenes: see the report printed by the test.
CHANNEL_SLACK = 40       # levels of 255 a channel may be off and still count as the same
MOST_DIFFERING = 0.004   # of the picture's pixels that may differ by more than that


def compare(test, name, web, desktop):
    """Fails unless the two pictures agree within the tolerance; returns the differing share."""
    test.assertEqual((web.w, web.h), (desktop.w, desktop.h), f"{name}: sizes differ")
    test.assertGreater(pictures.lit_count(desktop), 100, f"{name}: the desktop picture is empty")
    share = pictures.differing_share(web, desktop, CHANNEL_SLACK)
    print(f"  {name}: {100 * share:.3f}% of pixels differ by more than {CHANNEL_SLACK}")
    test.assertLessEqual(share, MOST_DIFFERING, f"{name}: {100 * share:.3f}% of pixels differ")
    return share


def both_builds(test, keys, frames, exit_after):
    """The session on the page and on the desktop: {frame: (web picture, desktop picture)}."""
    scratch = tempfile.TemporaryDirectory(prefix="stone-drift-pictures-")
    test.addCleanup(scratch.cleanup)
    d = scratch.name
    with open(os.path.join(d, "keys.txt"), "w") as f:
        f.write(keys.text)
    run_desktop({"QE_FIXED_STEP": STEP, "QE_EXIT_AFTER": str(exit_after), "QE_INPUT": d + "/keys.txt",
                 "SDL_AUDIODRIVER": "dummy",
                 "QE_SNAPSHOT": snapshot_list(frames, lambda n: f"{d}/{n}.png")})
    out = {}
    with GamePage() as page:
        page.run_to_end({"QE_FIXED_STEP": STEP, "QE_EXIT_AFTER": str(exit_after),
                         "QE_INPUT": "/tmp/keys.txt",
                         "QE_SNAPSHOT": snapshot_list(frames, lambda n: f"/tmp/{n}.png")},
                        timeout=120 + exit_after / 5, files={"/tmp/keys.txt": keys.text})
        for n in frames:
            out[n] = (pictures.read_png(page.read_file(f"/tmp/{n}.png")),
                      pictures.load(f"{d}/{n}.png"))
    return out


class SameAsDesktop(unittest.TestCase):
    def test_title_play_a_shot_and_a_full_field_match_the_desktop_pictures(self):
        # The session of tests/backends/backend_pictures_test.cpp: Space at 40 starts a game,
        # fire at 130 puts one shot on the field, from 200 on fire while turning fills the
        # field with rocks and shots by frame 900.
        keys = Keys().tap(40, BTN_SPACE).tap(130, BTN_SPACE).down(200, BTN_LEFT)
        for f in range(200, 900, 12):
            keys.tap(f, BTN_SPACE, 3)
        scenes = {30: "the title", 100: "play with the heads-up numbers", 140: "a shot in flight",
                  900: "a field of rocks and shots"}
        got = both_builds(self, keys, list(scenes), 900)
        self.assertTrue(pictures.is_title(got[30][0]), "the web page's frame 30 is no title")
        self.assertTrue(pictures.is_play(got[100][0]), "the web page's frame 100 is no play")
        for n, name in scenes.items():
            compare(self, f"{name} (frame {n})", *got[n])

    def test_a_scripted_game_ends_on_the_same_game_over_screen(self):
        # The game of tests/e2e/play_test.cpp (GameOver): turn and spray shots for ten seconds,
        # then sit still with thrust held until the rocks have taken every ship.
        keys = Keys().tap(2, BTN_SPACE).down(10, BTN_LEFT)
        for f in range(12, 600, 8):
            keys.tap(f, BTN_SPACE)
        keys.up(600, BTN_LEFT).down(700, BTN_UP)
        frames = list(range(300, 1921, 180))
        got = both_builds(self, keys, frames, frames[-1])
        over = [n for n in frames if pictures.is_game_over(got[n][0])]
        self.assertTrue(over, "the web game never reached the game-over screen")
        self.assertTrue(pictures.is_game_over(got[frames[-1]][0]), "the game-over screen went away")
        for n in frames:
            compare(self, f"frame {n}", *got[n])


if __name__ == "__main__":
    unittest.main()
