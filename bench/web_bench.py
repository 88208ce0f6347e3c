"""The playground's figures (`make web-bench`): WebAssembly against native, the page's frame
time on software WebGL 2, and the size of the page's download.

Usage: web_bench.py NATIVE_CORE_SPEED WASM_CORE_SPEED_JS SITE_DIR BENCH_PLUGIN

1. bench/core_speed.cpp natively and as WebAssembly under Node: prompt compilation and frame
   evaluation over the default prompt and every preset (target: WebAssembly within 2x).
2. The page at 1280x720 in headless Chromium (SwiftShader): the time of a drawing of two
   seconds (60 frames more than a drawing of one frame), per frame, the median of three;
   beside it bench_plugin's whole 720p frame of the same prompt in the native headless host
   (llvmpipe, the general effect shader, as the page draws it).
3. The page's files compressed with gzip -9 (target: under 1 MB; the test card is drawn by
   the code, so there is no picture to add).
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


def core_figures(command):
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return {name: float(value) for name, value in (line.split() for line in out.splitlines())}


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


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
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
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


def download_sizes(site):
    sizes = {}
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            sizes[name] = len(gzip.compress(f.read(), 9))
    return sizes


def main(native, wasm, site, bench_plugin):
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
    sizes = download_sizes(site)
    for name, size in sizes.items():
        print("  %-20s %8.1f kB gzip" % (name, size / 1024))
    total = sum(sizes.values())
    print("download %.1f kB gzip (target under 1024 kB): %s" % (total / 1024, "met" if total < 1 << 20 else "MISSED"))


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
