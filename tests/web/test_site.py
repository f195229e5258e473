"""The page where players find it: inside another page's frame on a game site, loading over a
slow line, opened from the file system by mistake, added to a phone's home screen and played
with no network."""

import base64
import gzip
import json
import os
import re
import shutil
import subprocess
import unittest
from urllib.parse import quote

import game_page
from game_page import GamePage, PAGE, SERVED_NAME, STEP, BTN_SPACE, KEYS
import pictures

# A game site's page: a column of text taller than the window, and the game in a frame.
HOST = """<!doctype html><html><head><meta charset="utf-8"><title>a game site</title></head>
<body style="margin: 0; background: #333">
<p style="height: 40px; margin: 0">Games</p>
<iframe src="%s" width="640" height="560" style="border: 0; display: block"></iframe>
<div style="height: 3000px">more games</div>
</body></html>"""

_IN_FRAME = "document.querySelector('iframe').contentWindow"


class InAFrame(unittest.TestCase):
    def test_a_click_on_the_picture_gives_the_game_the_keys_space_starts_escape_never_ends_the_host_stays(self):
        rec = "/tmp/session.txt"
        with GamePage(900, 700) as page:
            with open(os.path.join(page.scratch.name, "host.html"), "w") as f:
                f.write(HOST % (quote(SERVED_NAME) + "/index.html"))
            page.open({"QE_FIXED_STEP": STEP, "QE_RECORD": rec}, path="host.html")
            b = page.browser

            def game(expr):
                return b.evaluate(f"(() => {{ const w = {_IN_FRAME}; return {expr}; }})()")

            def frames():
                return game("(() => { const p = %s; if (!w.Module || !w.Module.FS || !w.Module.FS.analyzePath(p).exists)"
                            " return 0; return (w.Module.FS.readFile(p, {encoding: 'utf8'}).match(/ step /g) || []).length; })()"
                            % json.dumps(rec))

            def recording():
                return game(f"w.Module.FS.readFile({json.dumps(rec)}, {{encoding: 'utf8'}})")

            def picture():
                rect = b.evaluate(f"(() => {{ const f = document.querySelector('iframe').getBoundingClientRect(),"
                                  f" c = {_IN_FRAME}.document.querySelector('#canvas').getBoundingClientRect();"
                                  " return [f.x + c.x, f.y + c.y, c.width, c.height]; })()")
                clip = {"x": rect[0], "y": rect[1], "width": rect[2], "height": rect[3], "scale": 1}
                return pictures.read_png(base64.b64decode(
                    b.send("Page.captureScreenshot", {"format": "png", "clip": clip})["data"]))

            # Until the game has the keyboard it waits, and says how to start.
            game_page.wait_until(lambda: game("w.stoneDrift && w.stoneDrift.state") == "paused", 120,
                                 "the game in the frame, waiting for the keyboard")
            self.assertFalse(game("w.document.querySelector('#message').hidden"))
            self.assertIn("click to play", game("w.document.querySelector('#message').textContent"))
            # Over the title, drawn and held still.
            held = frames()
            game("(w.document.querySelector('#message').style.visibility = 'hidden', 0)")
            still = picture()
            self.assertTrue(pictures.is_title(still), "no title under the message")
            b.evaluate("new Promise(done => setTimeout(done, 500))", await_promise=True)
            self.assertEqual((frames(), picture().rgb), (held, still.rgb), "the title moved under the message")
            game("(w.document.querySelector('#message').style.visibility = '', 0)")

            x, y = b.evaluate(f"(() => {{ const f = document.querySelector('iframe').getBoundingClientRect(),"
                              f" c = {_IN_FRAME}.document.querySelector('#canvas').getBoundingClientRect();"
                              " return [f.x + c.x + c.width / 2, f.y + c.y + c.height / 2]; })()")
            for kind in ("mousePressed", "mouseReleased"):
                b.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})
            game_page.wait_until(lambda: game("w.stoneDrift.state") == "running", 30, "the game to have the keyboard")
            self.assertTrue(game("w.document.querySelector('#message').hidden"), "the message stays after the click")
            game_page.wait_until(lambda: frames() > 10, 60, "the game's frames")
            self.assertTrue(pictures.is_title(picture()), "no title in the frame")

            b.key(*KEYS["Space"])
            game_page.wait_until(lambda: pictures.is_play(picture()), 60, "play after Space")
            self.assertIn(f" down {BTN_SPACE}\n", recording())
            for name in ("ArrowDown", "Space", "ArrowUp", "Escape"):
                b.key(*KEYS[name])
            after = frames()
            game_page.wait_until(lambda: frames() > after + 30, 60, "frames after Escape")
            self.assertEqual(game("w.stoneDrift.state"), "running", "Escape ended the game")
            self.assertEqual(b.evaluate("[scrollX, scrollY]"), [0, 0], "the host page scrolled")


# A game site's page that shows the game in a frame sandboxed without allow-same-origin: the
# page runs with an origin of no site at all.
SANDBOXED_HOST = """<!doctype html><html><head><meta charset="utf-8"><title>a game site</title></head>
<body style="margin: 0; background: #333">
<iframe src="%s" sandbox="allow-scripts" width="640" height="540" style="border: 0; display: block"></iframe>
</body></html>"""

# What the test needs to know of the framed page, read in the frame's own process.
_FRAME = """(() => { const q = (s) => document.querySelector(s), c = q('#canvas'), r = c && c.getBoundingClientRect();
  const ctx = window.Module && Module.SDL2 && Module.SDL2.audioContext;
  return {state: window.stoneDrift || null, sound: ctx ? ctx.state : null, canvas: r && [r.x, r.y, r.width, r.height],
    shown: c && getComputedStyle(c).visibility, message: q('#message') && !q('#message').hidden && q('#message').textContent}; })()"""


class Sandboxed(unittest.TestCase):
    def test_a_frame_sandboxed_without_its_own_site_plays_without_the_worker_or_says_in_one_plain_line_why_not(self):
        # (the host, the headers it sends, whether the page can fetch its files from no site)
        hosts = [("a host that sends no CORS headers", {}, False),
                 ("a host that lets any site read its files", {"Access-Control-Allow-Origin": "*"}, True)]
        for name, headers, plays in hosts:
            with self.subTest(name), GamePage(900, 700, headers=headers) as page:
                with open(os.path.join(page.scratch.name, "host.html"), "w") as f:
                    f.write(SANDBOXED_HOST % (quote(SERVED_NAME) + "/index.html"))
                b = page.browser
                page.open({"QE_FIXED_STEP": STEP}, path="host.html")
                session = b.attach_frame()

                def frame():
                    return b.evaluate(_FRAME, session=session)
                # Without the keyboard, a frame's page waits and says how to start.
                got = game_page.wait_until(lambda: (lambda f: f if f["state"] and f["state"]["state"]
                                                    in ("failed", "paused") else None)(frame()), 120,
                                           f"{name}: the framed page loaded")
                if not plays:
                    self.assertEqual(got["state"]["state"], "failed", name)
                    self.assertEqual(got["state"]["error"], "The game must be allowed to run as its own site: "
                                     "the frame that shows it needs allow-same-origin in its sandbox.")
                    self.assertEqual((got["sound"], got["shown"]), (None, "hidden"), f"{name}: {got}")
                    continue
                self.assertIsNone(got["state"]["error"], name)
                self.assertEqual(got["message"], "Paused · click to play", name)
                fx, fy = b.evaluate("(() => { const r = document.querySelector('iframe').getBoundingClientRect();"
                                    " return [r.x, r.y]; })()")
                x, y, w, h = got["canvas"]
                x, y = x + fx, y + fy
                for kind in ("mousePressed", "mouseReleased"):
                    b.send("Input.dispatchMouseEvent", {"type": kind, "x": x + w / 2, "y": y + h / 2,
                                                        "button": "left", "clickCount": 1})
                got = game_page.wait_until(lambda: (lambda f: f if f["state"]["state"] == "running"
                                                    and f["sound"] == "running" else None)(frame()), 60,
                                           f"{name}: the game and its sound after a click")
                shot = pictures.read_png(base64.b64decode(b.send("Page.captureScreenshot", {
                    "format": "png", "clip": {"x": x, "y": y, "width": w, "height": h, "scale": 1}})["data"]))
                self.assertTrue(pictures.is_title(shot), f"{name}: sound without the title")
                self.assertEqual(b.evaluate("navigator.serviceWorker.getRegistrations().then(r => r.length)",
                                            await_promise=True), 0, f"{name}: a worker for a page of no site")


class Loading(unittest.TestCase):
    def test_from_the_file_system_and_with_a_missing_file_the_page_says_what_is_happening(self):
        with GamePage(800, 600) as page:
            b = page.browser
            # Opened from the file system, the page says how to serve it.
            b.navigate("file://" + quote(os.path.join(PAGE, "index.html")))
            s = page.wait_state("failed", 30)
            self.assertIn("must be served", s["error"])
            self.assertIn("python3 -m http.server --bind 127.0.0.1", s["error"])
            self.assertEqual(b.evaluate("document.querySelector('#error').textContent"), s["error"])

            # A file that does not arrive is named on the page's line.
            served = os.path.join(page.scratch.name, SERVED_NAME)
            program = os.path.join(served, "stone-drift.wasm.gz")
            shutil.move(program, program + ".away")
            page.open()
            s = page.wait_state("failed", 60)
            self.assertEqual(s["error"], "The game could not load: stone-drift.wasm.gz is missing")
            shutil.move(program + ".away", program)

            # A file of another build (a new one arrived while the page came from a cache) is
            # never run beside this page's: the line says to reload.
            script = os.path.join(served, "stone-drift.js.gz")
            with gzip.open(script) as f:
                text = f.read()
            shutil.move(script, script + ".away")
            with open(script, "wb") as f:
                f.write(gzip.compress(text + b"\nwindow.testBuild = 'another';\n", mtime=0))
            b.send("Network.clearBrowserCache")  # (the last visit's copy would still do)
            page.open()
            s = page.wait_state("failed", 60)
            self.assertEqual(s["error"], "A new version of the game arrived while this page loaded: "
                             "reload the page to play it.")
            self.assertIsNone(b.evaluate("window.testBuild || null"), "the other build's program ran")
            shutil.move(script + ".away", script)


# Every change of the loading bar, as the page shows it: [count, total, the line's text].
_WATCH_PROGRESS = """document.addEventListener('DOMContentLoaded', () => {
  window.testProgress = [];
  const look = () => { const s = window.stoneDrift, t = document.querySelector('#note').textContent;
    const last = testProgress[testProgress.length - 1];
    if (!last || last[0] !== s.loaded || last[1] !== s.total || last[2] !== t)
      testProgress.push([s.loaded, s.total, t, document.querySelector('#progress-fill').style.width]); };
  const watch = { attributes: true, childList: true, characterData: true, subtree: true };
  new MutationObserver(look).observe(document.querySelector('#note'), watch);
  new MutationObserver(look).observe(document.querySelector('#progress'), watch);
  look(); });"""

# The page's first visit through the browser's own count of what came over the network.
_COUNT_BYTES = "Network.loadingFinished"


class Progress(unittest.TestCase):
    def test_over_a_slow_line_the_bar_counts_up_to_its_total_and_never_past_it_whatever_the_server_compresses(self):
        # (the server, what it does with the files)
        servers = [("compresses nothing", {}),
                   ("compresses every file on the way", {"gzip": True}),
                   ("declares the page's packed files compressed", {"gzip": "declared"})]
        for name, options in servers:
            with self.subTest(name), GamePage(800, 600, **options) as page:
                served = os.path.join(page.scratch.name, SERVED_NAME)
                total = sum(os.path.getsize(os.path.join(served, f)) for f in os.listdir(served) if f.endswith(".gz"))
                b = page.browser
                b.send("Network.enable")
                b.send("Network.emulateNetworkConditions", {"offline": False, "latency": 0,
                                                            "downloadThroughput": 4e5, "uploadThroughput": -1})
                b.before_load(_WATCH_PROGRESS)
                page.open()
                s = page.wait_state("running", 120)
                self.assertEqual((s["loaded"], s["total"]), (total, total), name)
                seen = [p for p in b.evaluate("testProgress") if p[1]]
                self.assertEqual({p[1] for p in seen}, {total}, f"{name}: the total changed: {seen}")
                counts = [p[0] for p in seen]
                self.assertEqual(counts, sorted(counts), f"{name}: the count went back: {seen}")
                self.assertLessEqual(max(counts), total, f"{name}: {seen}")
                self.assertGreaterEqual(len([c for c in counts if 0 < c < total]), 3, f"{name}: never counted up: {seen}")
                mb = f"{total / 1048576:.1f}"
                for count, _, text, width in seen:
                    self.assertEqual(text, f"Loading… {count / 1048576:.1f} of {mb} MB", name)
                    self.assertAlmostEqual(float(width.rstrip("%")), count / total * 100, places=3, msg=name)
                self.assertTrue(b.evaluate("document.querySelector('#progress').hidden"), "the bar stays over the game")


class Weight(unittest.TestCase):
    def test_a_first_visit_takes_at_most_a_million_bytes_and_the_game_reads_the_committed_assets_exactly(self):
        with GamePage(800, 600) as page:
            b = page.browser
            b.send("Network.enable", {"maxTotalBufferSize": 0})
            since = b.event_count()
            page.open({"QE_FIXED_STEP": STEP})
            page.wait_state("running", 120)
            with b._lock:
                events = b._events[since:]
            got = {e["params"]["requestId"]: e["params"]["encodedDataLength"] for e in events
                   if e.get("method") == "Network.loadingFinished"}
            self.assertLessEqual(sum(got.values()), 1_000_000, f"{len(got)} requests")

            committed = {}
            for folder in ("img", "snd"):
                for f in sorted(os.listdir(os.path.join(game_page.ROOT, "assets", folder))):
                    with open(os.path.join(game_page.ROOT, "assets", folder, f), "rb") as data:
                        committed[f"/assets/{folder}/{f}"] = data.read()
            listed = b.evaluate("['img', 'snd'].flatMap(d => Module.FS.readdir('/assets/' + d)"
                                ".filter(f => f[0] !== '.').map(f => '/assets/' + d + '/' + f)).sort()")
            self.assertEqual(listed, sorted(committed))
            for path, data in committed.items():
                self.assertTrue(page.read_file(path) == data, f"{path} differs from the committed file")


class Offline(unittest.TestCase):
    def test_the_manifest_reads_cleanly_and_after_one_visit_the_page_plays_with_no_network(self):
        with GamePage(800, 600) as page:
            page.open({"QE_FIXED_STEP": STEP})
            page.wait_state("running", 120)
            b = page.browser
            m = b.send("Page.getAppManifest")
            self.assertEqual(m["errors"], [], m)
            manifest = json.loads(m["data"])
            self.assertEqual((manifest["name"], manifest["display"]), ("Stone Drift", "fullscreen"))
            sizes = {i["sizes"]: i["src"] for i in manifest["icons"]}
            for want in ("192x192", "512x512"):
                n = int(want.split("x")[0])
                got = b.evaluate("new Promise(done => { const i = new Image(); i.onload = () => done([i.naturalWidth,"
                                 " i.naturalHeight]); i.onerror = () => done(null); i.src = %s; })"
                                 % json.dumps(sizes[want]), await_promise=True)
                self.assertEqual(got, [n, n], f"the {want} icon")

            # Kept: every file of the folder, in the build's own cache, and the page in its care.
            served = sorted(f for f in os.listdir(os.path.join(page.scratch.name, SERVED_NAME)) if f != "sw.js")
            kept = lambda: b.evaluate(
                "(async () => { if (!navigator.serviceWorker.controller) return null;"
                " const names = await caches.keys(); if (names.length !== 1) return names;"
                " const c = await caches.open(names[0]);"
                " return [names[0], (await c.keys()).map(r => decodeURIComponent(new URL(r.url).pathname.split('/').pop())).sort()]; })()",
                await_promise=True)
            got = game_page.wait_until(lambda: (lambda k: k if k and len(k) == 2 and k[1] == served else None)(kept()),
                                       60, f"the files kept: {served}")
            self.assertRegex(got[0], r"^stone-drift-[0-9a-f]{16}$")

            # The network gone, a reload plays.
            page.server.__exit__(None, None, None)
            page.server = None
            page.open({"QE_FIXED_STEP": STEP})
            page.wait_state("running", 120)
            self.assertFalse(b.evaluate("fetch('elsewhere.txt').then(() => true, () => false)", await_promise=True),
                             "the server is still there")
            game_page.wait_until(lambda: pictures.is_title(pictures.read_png(b.screenshot_of("#canvas"))), 60,
                                 "the title, offline")


def deploy_new_build(folder, mark):
    """Makes the page folder a build of its own, as a new release would be: its page and its
    program each carry mark (document.documentElement.dataset.build, window.testBuild), and its
    service worker the new list."""
    with open(os.path.join(folder, "index.html"), encoding="utf-8") as f:
        html = f.read()
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as f:
        f.write(html.replace('<html lang="en">', f'<html lang="en" data-build="{mark}">', 1))
    program = os.path.join(folder, "stone-drift.js.gz")
    with gzip.open(program) as f:
        text = f.read()
    with open(program, "wb") as f:
        f.write(gzip.compress(text + f"\nwindow.testBuild = {json.dumps(mark)};\n".encode(), mtime=0))
    subprocess.run([os.path.join(game_page.ROOT, "scripts", "web"), "--seal", folder], check=True)
    with open(os.path.join(folder, "sw.js"), encoding="utf-8") as f:
        return re.search(r'const CACHE = "([^"]+)"', f.read()).group(1)


# The build the page runs (its page's mark and its program's), and the caches it has.
_BUILD = """(async () => JSON.stringify({page: document.documentElement.dataset.build || "first",
  program: window.testBuild || "first", caches: await caches.keys(),
  worker: !!navigator.serviceWorker.controller}))()"""


class NewBuild(unittest.TestCase):
    def test_a_host_that_lets_files_be_kept_ten_minutes_still_gets_a_new_build_to_its_player_whole(self):
        with GamePage(800, 600, headers={"Cache-Control": "max-age=600"}) as page:
            served = os.path.join(page.scratch.name, SERVED_NAME)
            b = page.browser

            def build():
                return json.loads(b.evaluate(_BUILD, await_promise=True))

            def visit(what):
                page.open({"QE_FIXED_STEP": STEP})
                page.wait_state("running", 120, what)
                return build()

            first = visit("the first visit")
            kept = game_page.wait_until(lambda: (lambda s: s["caches"] if s["worker"] and len(s["caches"]) == 1
                                                 else None)(build()), 60, "the first build kept")
            second = deploy_new_build(served, "second")
            # The cache is named by the files' content: one changed file, another name.
            self.assertNotEqual(second, kept[0], "the new build's cache has the old build's name")
            # A player comes back: the page they have is still the first build, and the second
            # is fetched, checked and takes over behind it.
            back = visit("the visit after the new build")
            game_page.wait_until(lambda: build()["caches"] == [second], 60,
                                 f"the second build's cache alone, not {build()['caches']}")
            again = visit("the visit after that")
            self.assertEqual((first["page"], first["program"]), ("first", "first"))
            self.assertEqual(back["page"], back["program"], f"a page of two builds: {back}")
            self.assertEqual((again["page"], again["program"], again["caches"]), ("second", "second", [second]))
            self.assertTrue(pictures.is_title(pictures.read_png(b.screenshot_of("#canvas"))), "no title")


if __name__ == "__main__":
    unittest.main()
