"""The driver itself, on pages of the tests' own: it starts a browser with WebGL 2, sends keys,
reads the page, says what it waited for when a wait runs out, and leaves no process behind."""

import os
import tempfile
import unittest

from browser import Browser, StaticServer, copy_page, SERVED_NAME
import game_page
import pictures

FIXTURE = os.path.join(os.path.dirname(__file__), "fixture")


class Driver(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="stone-drift-driver-")
        self.addCleanup(scratch.cleanup)
        copy_page(FIXTURE, scratch.name)
        self.server = StaticServer(scratch.name).__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)

    def test_keys_reach_a_webgl2_page_served_from_an_awkward_folder_name(self):
        with Browser(640, 480) as b:
            b.navigate(self.server.url(SERVED_NAME + "/index.html"))
            self.assertIn("stone%20drift%20%C2%B7%20web%20%C3%BC", b.evaluate("location.href"))
            self.assertTrue(b.evaluate("webgl2"), "no WebGL 2 context")
            b.wait_for("frames > 2", 60, "the page's first frames")
            b.key(*game_page.KEYS["Space"])
            self.assertEqual(b.evaluate("keysSeen"), ["down Space", "up Space"])
            b.wait_for("frames > 6", 60, "frames after the key")
            shot = pictures.read_png(b.screenshot())
            self.assertEqual(shot.pixel(5, 5), (255, 0, 0), "the canvas is not the key's colour")

    def test_a_wait_that_runs_out_names_what_it_waited_for(self):
        with Browser(640, 480) as b:
            b.navigate(self.server.url(SERVED_NAME + "/index.html"))
            with self.assertRaisesRegex(TimeoutError, "waited 1 s for the sky to fall"):
                b.wait_for("false", 1, "the sky to fall")

    def test_the_hook_before_main_runs_before_the_pages_own(self):
        with Browser(640, 480) as b:
            b.before_load(game_page._BEFORE_MAIN + "window.testBeforeMain.push(() => order.push('test'));")
            b.navigate(self.server.url(SERVED_NAME + "/module.html"))
            b.wait_for("order.length == 3", 30)
            self.assertEqual(b.evaluate("order"), ["test", "page", "main"])

    def test_the_browser_and_its_helpers_end_with_the_block_even_on_an_error(self):
        with self.assertRaises(ZeroDivisionError):
            with Browser(640, 480) as b:
                group = b.proc.pid
                b.navigate(self.server.url(SERVED_NAME + "/index.html"))
                1 / 0
        with self.assertRaises(ProcessLookupError):
            os.killpg(group, 0)


if __name__ == "__main__":
    unittest.main()
