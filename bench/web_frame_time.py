"""The crowded field's frame, and with "floor" its floor too (or with "paced", the frame as the
browser runs it), timed in headless Chromium: bench/frame_time.cpp built for the page
(scripts/bench-web), run in the page's folder with its arguments, its lines read from the
console. With "calls", the frame's WebGL calls and the floor's are counted instead (each call
through a counting wrapper, so the times are not reported). Report only.

    python3 bench/web_frame_time.py PAGE_FOLDER ROCKS FRAMES [floor|paced|calls]
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import game_page  # noqa: E402
from browser import wait_until  # noqa: E402


# Every method of the WebGL 2 context counted in self.glCalls, which frame_time reads.
COUNT_CALLS = """(() => {
  self.glCalls = 0;
  const proto = WebGL2RenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const d = Object.getOwnPropertyDescriptor(proto, name);
    if (typeof d.value !== "function" || name === "constructor") continue;
    const call = d.value;
    proto[name] = function () { self.glCalls++; return call.apply(this, arguments); };
  }
})();"""


def main():
    folder, rocks, frames, mode = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    counting = mode == ["calls"]
    if counting:
        mode = ["floor"]
    game_page.PAGE = folder
    with game_page.GamePage() as page:
        # The program's arguments, as a command line would give them.
        page.browser.before_load(f"window.testArguments = {[rocks, frames] + mode!r};")
        if counting:
            page.browser.before_load(COUNT_CALLS)
        page.open(canvas=(1024, 768))
        # The console's lines are the only word from the program, once it has run all its frames
        # (the floor's comes last).
        last = re.compile(r"floor of \d+ lines, frame of " if mode == ["floor"] else r"frame of ")
        wait_until(lambda: any(last.match(l) for l in page.console_lines())
                   or (page.browser.evaluate("stoneDrift.state") == "failed" and "failed"),
                   900, f"the timing of {frames} frames of {rocks} rocks")
        if page.browser.evaluate("stoneDrift.state") == "failed":
            sys.exit(f"the page failed: {page.browser.evaluate('stoneDrift.error')}\n{page.console_text()}")
        for line in page.console_lines():
            if counting:
                if line.startswith("GL calls"):
                    print(f"page GLES3/WebGL2 against page floor: {line}")
                continue
            if re.match(r"(floor of \d+ lines, )?frame of ", line):
                mean = float(re.search(r"mean ([0-9.]+) ms", line).group(1))
                name = "page floor" if line.startswith("floor") else "page GLES3/WebGL2"
                where = "headless Chromium, WebGL 2 on SwiftShader"
                if mode == ["paced"]:
                    name, where = name + " in the browser's frames", where + ", at most 60 a second"
                print(f"{name} ({where}): {line} = {1000 / mean:.1f} frames/s")


if __name__ == "__main__":
    main()
