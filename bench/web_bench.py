"""The playground's figures (`make web-bench`): WebAssembly against native, the page's frame
time on software WebGL 2, and the size of the page's download.

Usage: web_bench.py NATIVE_CORE_SPEED WASM_CORE_SPEED_JS SITE_DIR BENCH_PLUGIN [EARLIER_SITE_DIR]

1. bench/core_speed.cpp natively and as WebAssembly under Node: prompt compilation and frame
   evaluation over the default prompt and every preset (target: WebAssembly within 2x).
2. The page at 1280x720 in headless Chromium (SwiftShader): the time of a drawing of two
   seconds (60 frames more than a drawing of one frame), per frame, the median of three;
   beside it bench_plugin's whole 720p frame of the same prompt in the native headless host
   (llvmpipe, the general effect shader, as the page draws it).
3. The page playing as a visitor sees it, on a desktop window (1280x800) and on a phone's
   screen (390x844 at 3 device pixels a CSS pixel): the frames it draws a second over ten
   seconds after five of warming up, and the size it draws at by then; with EARLIER_SITE_DIR
   (another build of the page, e.g. an earlier commit's), the same for it beside.
4. The page's files compressed with gzip -9 (target: under 1 MB, aubio included; the test
   card is drawn by the code, so there is no picture to add).
"""

import functools
import gzip
import http.server
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from browser import Browser  # noqa: E402

PAGE_SIZE = "1280x720"
PAGE_SECONDS = 2
SCREENS = (("desktop 1280x800", 1280, 800, 1, False), ("phone 390x844 @3x", 390, 844, 3, True))
WARM_SECONDS, PLAY_SECONDS = 5, 10

# Counts the page's frames: every drawing call it makes to the module, with its time.
COUNT_FRAMES = """
  window.kntFrames = [];
  let create;
  Object.defineProperty(window, 'createKinetra', {configurable: true, get: () => create,
    set: (made) => { create = (...args) => made(...args).then((module) => {
      const draw = module._kntWebDraw;
      module._kntWebDraw = (...a) => { window.kntFrames.push(performance.now()); return draw(...a); };
      return module;
    }); }});"""


def core_figures(command):
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return {name: float(value) for name, value in (line.split() for line in out.splitlines())}


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def page_drawing_seconds(browser, port, beats):
    address = urllib.parse.urlencode({"at": beats, "bpm": 120, "size": PAGE_SIZE}, quote_via=urllib.parse.quote)
    start = time.monotonic()
    browser.open("http://127.0.0.1:%d/index.html#%s" % (port, address), "document.documentElement.dataset.drawn",
                 timeout=600)
    # Reading a pixel waits for every frame queued before it.
    browser.evaluate("""(() => { const gl = document.getElementById('view').getContext('webgl2');
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4)); return 0; })()""", timeout=600)
    return time.monotonic() - start


def page_frame_ms(site):
    server = serve(site)
    browser = Browser()
    browser.start()
    try:
        port = server.server_address[1]
        page_drawing_seconds(browser, port, 0)  # warm: shaders compiled, files cached
        frames = PAGE_SECONDS * 30
        runs = [(page_drawing_seconds(browser, port, PAGE_SECONDS * 2) - page_drawing_seconds(browser, port, 0))
                / frames * 1000 for _ in range(3)]
        return statistics.median(runs)
    finally:
        browser.stop()
        server.shutdown()


def native_frame_ms(bench_plugin):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([bench_plugin, "--benchmark_filter=^render/general/1280x720/default/",
                        "--benchmark_report_aggregates_only=true",
                        "--benchmark_out=" + out.name, "--benchmark_out_format=json"],
                       check=True, capture_output=True)
        report = json.load(open(out.name))
    median = next(b for b in report["benchmarks"] if b.get("aggregate_name") == "median")
    return median["real_time"]  # milliseconds: the benchmark's unit


def frames_a_second(browser, url):
    """Frames the page at `url` draws a second once warm, and the size it draws at."""
    browser.open(url, "document.documentElement.dataset.state === 'ready'", timeout=600)
    time.sleep(WARM_SECONDS)
    start = browser.evaluate("performance.now()")
    time.sleep(PLAY_SECONDS)
    frames, end, drawn = browser.evaluate("""[window.kntFrames, performance.now(),
      [document.getElementById('view').width, document.getElementById('view').height]]""")
    counted = [t for t in frames if start <= t <= end]
    return len(counted) / ((end - start) / 1000), "%dx%d" % tuple(drawn)


def playing_fps(site):
    """Per screen: frames a second as the page plays, and with size= at the displayed size
    (the displayed CSS size times the pixel ratio, at most 2), each with its drawing size."""
    server = serve(site)
    browser = Browser()
    browser.start()
    figures = {}
    try:
        browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": COUNT_FRAMES}, session=browser.session)
        page = "http://127.0.0.1:%d/index.html" % server.server_address[1]
        for name, width, height, ratio, mobile in SCREENS:
            browser.call("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                                "deviceScaleFactor": ratio, "mobile": mobile},
                         session=browser.session)
            playing = frames_a_second(browser, page)
            shown = browser.evaluate("""(() => { const r = document.getElementById('view').getBoundingClientRect(),
              k = Math.min(devicePixelRatio, 2);
              return Math.round(r.width * k) + 'x' + Math.round(r.height * k); })()""")
            figures[name] = {"playing": playing, "displayed": frames_a_second(browser, page + "#size=" + shown)}
    finally:
        browser.stop()
        server.shutdown()
    return figures


def download_sizes(site):
    sizes = {}
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            sizes[name] = len(gzip.compress(f.read(), 9))
    return sizes


def main(native, wasm, site, bench_plugin, earlier_site=None):
    n, w = core_figures([native]), core_figures(["node", wasm])
    print("%-34s %12s %12s %7s" % ("core (median of 5 runs)", "native", "WebAssembly", "ratio"))
    for name, unit in (("compile_prompt", "us per prompt"), ("evaluate_frame", "us per frame")):
        print("%-34s %12.2f %12.2f %6.2fx" % ("%s (%s)" % (name, unit), n[name] / 1e3, w[name] / 1e3,
                                               w[name] / n[name]))
    print()
    page, host = page_frame_ms(site), native_frame_ms(bench_plugin)
    print("frame at %s, default prompt, test card:" % PAGE_SIZE)
    print("  page, Chromium + SwiftShader WebGL 2   %8.1f ms" % page)
    print("  native headless host, llvmpipe GL 4.1  %8.1f ms   (page %.2fx)" % (host, page / host))
    print()
    now = playing_fps(site)
    before = playing_fps(earlier_site) if earlier_site else {}
    print("playing, default prompt, test card: frames a second at the drawing size")
    print("  %-28s %-26s %-26s" % ("", "as it plays", "size= the displayed size"))
    for label, figures in (("", now), ("earlier ", before)):
        for name, row in figures.items():
            print("  %-28s %5.1f fps at %-12s %5.1f fps at %-12s"
                  % ((label + name,) + row["playing"] + row["displayed"]))
    print()
    sizes = download_sizes(site)
    for name, size in sizes.items():
        print("  %-20s %8.1f kB gzip" % (name, size / 1024))
    total = sum(sizes.values())
    print("download %.1f kB gzip (target under 1024 kB): %s" % (total / 1024, "met" if total < 1 << 20 else "MISSED"))


if __name__ == "__main__":
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    main(*sys.argv[1:])
