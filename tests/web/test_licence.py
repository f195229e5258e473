"""The page names its licence and links to the text, which its folder carries."""

import os
import unittest

from game_page import GamePage, PAGE


class Licence(unittest.TestCase):
    def test_the_page_links_the_licence_text_its_folder_carries(self):
        with open(os.path.join(PAGE, "LICENSE.txt"), encoding="utf-8") as f:
            text = f.read()
        with open(os.path.join(os.path.dirname(__file__), "..", "..", "LICENSE"), encoding="utf-8") as f:
            self.assertEqual(text, f.read(), "LICENSE.txt is the source tree's LICENSE")
        with GamePage() as page:
            page.open()
            b = page.browser
            link = b.evaluate("(() => { const a = document.querySelector('a[href=\"LICENSE.txt\"]');"
                              " return a && [a.textContent, a.getBoundingClientRect().height > 0]; })()")
            self.assertIsNotNone(link, "no link to LICENSE.txt on the page")
            self.assertEqual(link, ["MIT License", True], "the link names the licence and shows")
            # Followed from the served page, the link finds the text.
            served = b.evaluate("fetch(document.querySelector('a[href=\"LICENSE.txt\"]').href)"
                                ".then(r => r.ok ? r.text() : 'status ' + r.status)", await_promise=True)
            self.assertIn("MIT License", served)
            self.assertIn("Stone Drift developers", served)


if __name__ == "__main__":
    unittest.main()
