"""The browser's CPU while the page shows the still title screen: the renderer and GPU
processes' CPU time together (from /proc/PID/stat), over a fixed wall time, as a share of one
core. Beside it the same for a bare page that only clears a canvas of the picture's size each
frame, and for one whose frames draw nothing after the first few (what a page showing the
same picture for a while could cost at least). Report only.

    python3 bench/web_title_cpu.py PAGE_FOLDER SECONDS [SCREENSHOT.png]
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import game_page  # noqa: E402
from browser import Browser, StaticServer  # noqa: E402

WIDTH, HEIGHT = 1024, 768

# A canvas of the picture's size, cleared to black every frame of the browser's (or only in the
# first DRAWN frames), on a WebGL 2 context made as the program makes its own.
BARE_PAGE = """<!doctype html>
<html><body style="margin: 0; background: #000">
<canvas id="canvas" width="WIDTH" height="HEIGHT" style="display: block"></canvas>
<script>
"use strict";
const gl = document.getElementById("canvas").getContext("webgl2",
  {alpha: false, depth: false, stencil: false, antialias: false});
window.frames_run = 0;
function frame() {
  if (window.frames_run < DRAWN) {
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
  }
  ++window.frames_run;
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>
"""


def ticks(pid):
    """The process's user and system CPU time so far, in clock ticks; 0 once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError, ValueError):
        return 0


def drawing_processes(browser):
    """The browser's renderer and GPU processes, (pid, kind): those of its process group
    started with --type=renderer or --type=gpu-process."""
    group = browser.proc.pid
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                if int(f.read().rsplit(")", 1)[1].split()[2]) != group:
                    continue
            with open(f"/proc/{name}/cmdline", "rb") as f:
                # The zygote's children rewrite theirs as one line with spaces.
                args = f.read().replace(b"\0", b" ").split()
        except (OSError, IndexError, ValueError):
            continue
        kind = next((a[7:] for a in args if a.startswith(b"--type=")), None)
        if kind in (b"renderer", b"gpu-process"):
            found.append((int(name), kind))
    return found


def core_share(browser, seconds):
    """The drawing processes' CPU over `seconds` of wall time, as shares of one core: both
    together, the renderers' and the GPU process's."""
    found = drawing_processes(browser)
    if {kind for _, kind in found} != {b"renderer", b"gpu-process"}:
        sys.exit("web_title_cpu: no renderer and GPU process found in the browser's process group")
    before, t0 = {pid: ticks(pid) for pid, _ in found}, time.monotonic()
    time.sleep(seconds)
    after, t1 = {pid: ticks(pid) for pid, _ in found}, time.monotonic()
    scale = os.sysconf("SC_CLK_TCK") * (t1 - t0)
    share = {kind: sum(after[p] - before[p] for p, k in found if k == kind) / scale
             for kind in (b"renderer", b"gpu-process")}
    return share[b"renderer"] + share[b"gpu-process"], share[b"renderer"], share[b"gpu-process"]


def words(shares, seconds):
    both, renderer, gpu = shares
    return (f"renderer + GPU process {100 * both:.0f}% of one core over {seconds:g} s "
            f"(renderer {100 * renderer:.0f}%, GPU process {100 * gpu:.0f}%)")


def title(folder, seconds, screenshot):
    game_page.PAGE = folder
    with game_page.GamePage() as page:
        page.open(canvas=(WIDTH, HEIGHT))
        page.wait_state("running", 120, "the title screen")
        time.sleep(2)  # start-up's own work done
        shares = core_share(page.browser, seconds)
        state = page.browser.evaluate("stoneDrift.state")
        if state != "running":
            sys.exit(f"web_title_cpu: the page was {state} while measured")
        if screenshot:
            with open(screenshot, "wb") as f:
                f.write(page.browser.screenshot())
    return shares


def bare(seconds, drawn):
    """A bare page's drawing processes' shares, and the browser's frames a second."""
    with tempfile.TemporaryDirectory(prefix="stone-drift-bare-") as folder:
        with open(os.path.join(folder, "index.html"), "w") as f:
            f.write(BARE_PAGE.replace("WIDTH", str(WIDTH)).replace("HEIGHT", str(HEIGHT))
                    .replace("DRAWN", str(drawn)))
        with StaticServer(folder) as server, Browser(WIDTH, HEIGHT) as browser:
            browser.navigate(server.url("index.html"))
            browser.wait_for("window.frames_run > 30", 60, "the bare page's frames")
            time.sleep(2)
            drawn = browser.evaluate("window.frames_run")
            shares = core_share(browser, seconds)
            rate = (browser.evaluate("window.frames_run") - drawn) / seconds
    return shares, rate


def main():
    folder, seconds = sys.argv[1], float(sys.argv[2])
    screenshot = sys.argv[3] if len(sys.argv) > 3 else None
    shares = title(folder, seconds, screenshot)
    print(f"page title screen (headless Chromium, WebGL 2 on SwiftShader): {words(shares, seconds)}"
          f" (target at most 30%)")
    shares, rate = bare(seconds, "Infinity")
    print(f"bare page clearing a {WIDTH}x{HEIGHT} canvas each frame (same browser): "
          f"{words(shares, seconds)}, {rate:.0f} frames/s")
    shares, rate = bare(seconds, 5)
    print(f"bare page whose frames draw nothing after its fifth (same browser): "
          f"{words(shares, seconds)}, {rate:.0f} frames/s")


if __name__ == "__main__":
    main()
