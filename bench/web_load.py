"""A player's first visit to the page over a slow line, in headless Chromium with its own
network emulation (1.6 Mbps down and up, 150 ms each way), from a static server that
compresses nothing: the bytes that came over the network until the title is on the picture,
and how long that took. Each run has a profile of its own, so nothing is cached. Report only.

    python3 bench/web_load.py PAGE_FOLDER [RUNS]
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import game_page  # noqa: E402
import pictures  # noqa: E402
from browser import wait_until  # noqa: E402

BITS_PER_SECOND = 1.6e6
LATENCY_MS = 150


def visit():
    """(bytes, seconds) of one first visit, until the title shows."""
    with game_page.GamePage(1024, 808) as page:
        b = page.browser
        b.send("Network.enable", {"maxTotalBufferSize": 0})
        b.send("Network.emulateNetworkConditions", {
            "offline": False, "latency": LATENCY_MS,
            "downloadThroughput": BITS_PER_SECOND / 8, "uploadThroughput": BITS_PER_SECOND / 8})
        since = b.event_count()
        start = time.monotonic()
        page.open()

        def title():
            state = b.evaluate("stoneDrift.state")
            if state == "failed":
                sys.exit(f"the page failed: {b.evaluate('stoneDrift.error')}")
            # (The loading line sits over the picture until the program runs.)
            return state == "running" and pictures.is_title(
                pictures.read_png(b.screenshot_of("#canvas", css_pixels=True)))
        wait_until(title, 300, "the title", interval=0.05)
        took = time.monotonic() - start
        with b._lock:
            events = b._events[since:]
        sent = {e["params"]["requestId"]: e["params"]["encodedDataLength"] for e in events
                if e.get("method") == "Network.loadingFinished"}
        return sum(sent.values()), took


def main():
    folder = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    game_page.PAGE = folder
    got = [visit() for _ in range(runs)]
    times = sorted(t for _, t in got)
    print(f"first visit at {BITS_PER_SECOND / 1e6:g} Mbps and {LATENCY_MS} ms (headless Chromium, "
          f"a server that compresses nothing): {max(n for n, _ in got)} bytes, the title after "
          f"{statistics.median(times):.1f} s (median of {runs}; {', '.join(f'{t:.1f}' for t in times)} s)")


if __name__ == "__main__":
    main()
