"""The playground in a real browser (headless Chromium, WebGL 2 on the CPU).

Usage: playground_test.py SITE_DIR KINETRA_TOOL [unittest options, e.g. -k Frames]

The page must load without a console error, read prompts exactly as `kinetra read` does,
draw the frames the native headless render draws for the same prompt and time, keep a still
prompt's picture the test card, and treat the address and prompts as text, never as code.
One browser and one local server serve every case.
"""

import base64
import functools
import http.server
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from browser import Browser

SITE, KINETRA = None, None
browser, server = None, None

READY = "document.documentElement.dataset.state"
SIZE = (320, 180)
BPM = 120
FPS = 30


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def setUpModule():
    global server, browser
    handler = functools.partial(QuietHandler, directory=SITE)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = Browser()
    browser.start()


def tearDownModule():
    browser.stop()
    server.shutdown()
    server.server_close()


def page_url(**settings):
    address = urllib.parse.urlencode(settings, quote_via=urllib.parse.quote)
    return "http://127.0.0.1:%d/index.html#%s" % (server.server_address[1], address)


def kinetra(*args):
    return subprocess.run([KINETRA, *args], check=True, capture_output=True, text=True).stdout


def js_string(text):
    return repr(text).replace("\u2028", "\\u2028")  # a Python repr of str is a valid JS literal


def canvas_pixels():
    """The canvas as RGBA rows from the top down (premultiplied, as drawn)."""
    encoded = browser.evaluate("""(() => {
      const c = document.getElementById('view'), gl = c.getContext('webgl2');
      const px = new Uint8Array(c.width * c.height * 4);
      gl.readPixels(0, 0, c.width, c.height, gl.RGBA, gl.UNSIGNED_BYTE, px);
      let s = '';
      for (let i = 0; i < px.length; i += 0x8000) s += String.fromCharCode.apply(null, px.subarray(i, i + 0x8000));
      return btoa(s);
    })()""")
    bottom_up = base64.b64decode(encoded)
    stride = SIZE[0] * 4
    return b"".join(bottom_up[y * stride:(y + 1) * stride] for y in range(SIZE[1] - 1, -1, -1))


def draw_in_page(prompt, beats, **settings):
    browser.open(page_url(prompt=prompt, bpm=BPM, at=beats, size="%dx%d" % SIZE, **settings),
                 "document.documentElement.dataset.drawn")
    return canvas_pixels()


def native_frame(prompt, beats, *options):
    """The frame `kinetra render` draws at `beats` (on its 30 fps grid), premultiplied."""
    frame = round(beats * 60 / BPM * FPS)
    with tempfile.TemporaryDirectory() as out:
        kinetra("render", "--size", "%dx%d" % SIZE, "--fps", str(FPS), "--seconds", str((frame + 1) / FPS),
                "--sync", "manual", "--manual-bpm", str(BPM), *options, "--out", out + "/", "--", prompt)
        png = os.path.join(out, "frame-%05d.png" % frame)
        straight = subprocess.run(["ffmpeg", "-v", "error", "-i", png, "-f", "rawvideo", "-pix_fmt", "rgba", "-"],
                                  check=True, capture_output=True).stdout
    out = bytearray(straight)
    for i in range(0, len(out), 4):
        a = out[i + 3]
        for c in range(3):
            out[i + c] = (out[i + c] * a + 127) // 255
    return bytes(out)


def difference(a, b):
    """Mean absolute difference per channel, and the share of pixels off by more than 24."""
    assert len(a) == len(b)
    total, far = 0, 0
    for i in range(0, len(a), 4):
        d = max(abs(a[i + c] - b[i + c]) for c in range(4))
        total += sum(abs(a[i + c] - b[i + c]) for c in range(4))
        far += d > 24
    return total / len(a), far / (len(a) // 4)


class PageLoad(unittest.TestCase):
    def test_loads_cleanly_and_reads_the_default_prompt(self):
        browser.take_problems()
        browser.open(page_url(), READY)
        self.assertEqual(browser.evaluate(READY), "ready")
        self.assertEqual(browser.take_problems(), [])
        default = browser.evaluate("document.getElementById('prompt').value")
        self.assertEqual(browser.evaluate("document.getElementById('ai-read').textContent"),
                         kinetra("read", "--", default).rstrip("\n"))
        self.assertTrue(browser.evaluate("document.getElementById('message').hidden"))


    def test_plays_on_its_own_clock(self):
        browser.open(page_url(size="%dx%d" % SIZE), READY)
        first = canvas_pixels()
        browser.wait_for("new Promise((done) => setTimeout(() => done(true), 500))")
        self.assertNotEqual(canvas_pixels(), first)

    def test_without_webgl2_it_says_so_and_still_reads(self):
        hidden = browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": """
            const getContext = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
              return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
            };"""}, session=browser.session)["identifier"]
        try:
            browser.open(page_url(prompt="xoay chậm", lang="en"), READY)
        finally:
            browser.call("Page.removeScriptToEvaluateOnNewDocument", {"identifier": hidden}, session=browser.session)
        self.assertEqual(browser.evaluate(READY), "no-webgl2")
        self.assertIn("WebGL 2", browser.evaluate("document.getElementById('message').textContent"))
        self.assertEqual(browser.evaluate("document.getElementById('ai-read').textContent"),
                         kinetra("read", "--lang", "en", "--", "xoay chậm").rstrip("\n"))
        self.assertEqual(browser.take_problems(), [])


class AiRead(unittest.TestCase):
    CASES = [
        ("zoom đập theo nhịp, xoay nhẹ", "vi"),
        ("zoom dap theo nhip, xoay nhe", "plain"),
        ("pulse zoom on beat, gentle sway", "en"),
        ("xoay 1 vòng mỗi 4 nhịp, tuyết rơi", "en"),
        ("qwertyuiop asdf", "vi"),           # nothing understood
        ("qwertyuiop asdf", "en"),
        ("<img src=x onerror=alert(1)>", "en"),
    ]

    def test_reads_as_the_tool_while_typing(self):
        browser.open(page_url(), READY)
        for prompt, lang in self.CASES:
            with self.subTest(prompt=prompt, lang=lang):
                shown = browser.evaluate("""(() => {
                  const lang = document.getElementById('lang');
                  lang.value = %s; lang.dispatchEvent(new Event('change'));
                  const box = document.getElementById('prompt');
                  box.value = %s; box.dispatchEvent(new Event('input'));
                  const read = document.getElementById('ai-read');
                  return {text: read.textContent, elements: read.children.length};
                })()""" % (js_string(lang), js_string(prompt)))
                self.assertEqual(shown["text"], kinetra("read", "--lang", lang, "--", prompt).rstrip("\n"))
                self.assertEqual(shown["elements"], 0)
        self.assertEqual(browser.evaluate("document.querySelectorAll('img').length"), 0)
        self.assertEqual(browser.take_problems(), [])

    def test_a_prompt_not_understood_says_so(self):
        browser.open(page_url(prompt="qwertyuiop asdf", lang="en"), READY)
        read = browser.evaluate("document.getElementById('ai-read').textContent")
        self.assertEqual(read, kinetra("read", "--lang", "en", "--", "qwertyuiop asdf").rstrip("\n"))
        self.assertIn("not understood", read.lower())


class Address(unittest.TestCase):
    def state(self):
        return browser.evaluate("""({
          prompt: document.getElementById('prompt').value,
          read: document.getElementById('ai-read').textContent,
          message: document.getElementById('message').hidden ? '' : document.getElementById('message').textContent,
          images: document.querySelectorAll('img').length,
          state: document.documentElement.dataset.state,
          hash: location.hash,
        })""")

    def test_markup_in_the_address_stays_text(self):
        markup = "<img src=x onerror=alert(1)><script>alert(2)</script>"
        browser.open(page_url(prompt=markup, lang="en"), READY)
        state = self.state()
        self.assertEqual(state["prompt"], markup)
        self.assertEqual(state["images"], 0)
        self.assertEqual(state["read"], kinetra("read", "--lang", "en", "--", markup).rstrip("\n"))
        self.assertEqual(browser.take_problems(), [])

    def test_settings_round_trip_through_the_address(self):
        browser.open(page_url(prompt="xoay chậm", lang="plain", bpm=128, intensity=150), READY)
        self.assertEqual(browser.evaluate("document.getElementById('param-3').value"), "150")  # Intensity %
        browser.evaluate("""(() => { const box = document.getElementById('prompt');
          box.value = 'xoay chậm, <b>&amp;'; box.dispatchEvent(new Event('input')); })()""")
        browser.wait_for("location.hash.includes('amp')", timeout=5)
        params = urllib.parse.parse_qs(browser.evaluate("location.hash")[1:])
        self.assertEqual(params["prompt"], ["xoay chậm, <b>&amp;"])
        self.assertEqual(params["lang"], ["plain"])
        self.assertEqual(params["bpm"], ["128"])
        self.assertEqual(params["intensity"], ["150"])
        browser.open(page_url(preset=1), READY)
        first = browser.evaluate("document.getElementById('prompt').value")
        chosen = browser.evaluate("""(() => {
          const presets = document.getElementById('param-2');
          presets.value = '2'; presets.dispatchEvent(new Event('input'));
          return {prompt: document.getElementById('prompt').value, selector: presets.value,
                  read: document.getElementById('ai-read').textContent};
        })()""")
        listed = kinetra("presets")
        self.assertIn(first, listed)
        self.assertIn(chosen["prompt"], listed)
        self.assertNotEqual(chosen["prompt"], first)
        self.assertEqual(chosen["selector"], "0")  # back to "- use Prompt -", as in a host
        self.assertEqual(chosen["read"], kinetra("read", "--", chosen["prompt"]).rstrip("\n"))
        browser.wait_for("location.hash.includes('preset=2')", timeout=5)

    def test_the_guide_links_open_their_prompts(self):
        guide = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                                  "prompt-language.md"), encoding="utf-8").read()
        links = re.findall(r"\[([^\]]+)\]\(http://127\.0\.0\.1:8000/#([^)]+)\)", guide)
        self.assertGreater(len(links), 0)
        browser.open(page_url(), READY)
        for text, address in links:
            with self.subTest(text):
                opened = browser.evaluate("new URLSearchParams(%s).get('prompt')" % js_string(address))
                self.assertEqual(opened, text)

    def test_bad_addresses_give_a_message_and_a_working_page(self):
        cases = {
            "long": page_url(prompt="x" * 20000),
            "number": page_url(prompt="xoay", bpm="abc"),
            "language": page_url(prompt="xoay", lang="klingon"),
            "preset": page_url(preset=999),
            "size": page_url(size="99999x2"),
            "encoding": page_url() + "prompt=%E0%A4%A&bpm=1e999",
        }
        for name, url in cases.items():
            with self.subTest(name):
                browser.open(url, READY)
                state = self.state()
                self.assertEqual(state["state"], "ready")
                self.assertNotEqual(state["message"], "")
                self.assertNotEqual(state["read"], "")
        self.assertEqual(browser.take_problems(), [])


class TapTempo(unittest.TestCase):
    def test_taps_set_the_tempo_of_their_intervals(self):
        browser.open(page_url(prompt="zoom theo nhịp", bpm=90, size="32x18"), READY)
        # Each click is taken at once, so the clock read beside it is the tap's time.
        taps = browser.evaluate("""new Promise((done) => {
          const times = [];
          const timer = setInterval(() => {
            times.push(performance.now());
            document.getElementById('tap').click();
            if (times.length < 4) return;
            clearInterval(timer);
            done(times);
          }, 400);
        })""")
        time.sleep(0.5)  # the address is written a quarter second after the last change
        written = urllib.parse.parse_qs(browser.evaluate("location.hash")[1:])["bpm"][0]
        expected = 60000 * 3 / (taps[3] - taps[0])
        self.assertAlmostEqual(float(written), expected, delta=expected / 100)  # a click takes a moment


class Inputs(unittest.TestCase):
    def choose(self, path):
        node = browser.call("DOM.getDocument", session=browser.session)["root"]["nodeId"]
        node = browser.call("DOM.querySelector", {"nodeId": node, "selector": "#input-file"},
                            session=browser.session)["nodeId"]
        browser.call("DOM.setFileInputFiles", {"files": [path], "nodeId": node}, session=browser.session)

    def test_an_image_becomes_the_input_and_broken_files_are_refused(self):
        browser.open(page_url(prompt="đứng yên", size="%dx%d" % SIZE), READY)
        with tempfile.TemporaryDirectory() as folder:
            red = os.path.join(folder, "red.png")
            subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1", red],
                           check=True)
            self.choose(red)
            browser.wait_for("document.getElementById('input-name').textContent === 'Input: red.png'", 20)
            browser.wait_for("""(() => { const c = document.getElementById('view'), gl = c.getContext('webgl2');
              const px = new Uint8Array(4); gl.readPixels(160, 90, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
              return px[0] > 240 && px[1] < 16 && px[2] < 16; })()""", 20)
            for name, refusal in (("broken.png", "could not be read"), ("broken.mp4", "could not be played")):
                with self.subTest(name):
                    path = os.path.join(folder, name)
                    with open(path, "wb") as f:
                        f.write(b"\x89PNG not really" * 64)
                    self.choose(path)
                    browser.wait_for("document.getElementById('message').textContent.includes(%s)"
                                     % js_string(refusal), 20)
                    self.assertEqual(browser.evaluate(READY), "ready")
        browser.take_problems()  # the browser logs the failed video decode itself


class Frames(unittest.TestCase):
    CASES = [
        ("zoom đập theo nhịp, xoay nhẹ", 0.6),
        ("pulse zoom on beat, gentle sway", 1.2),
        ("rung theo nhịp, chớp trắng nhịp 1", 2.4),
        # The picture effects, the history texture's included: a frame every 1/30 s from 0,
        # as the native render draws them.
        ("vệt bóng mờ, zoom đập theo nhịp", 1.2),
        ("zoom đập theo nhịp, đứng hình nhịp 2", 1.6),
        ("whip pan on the 1", 4.2),
        ("xoay, tắt hình nhịp 3", 2.5),
    ]

    def test_frames_match_the_native_render(self):
        for prompt, beats in self.CASES:
            with self.subTest(prompt=prompt, beats=beats):
                mean, far = difference(draw_in_page(prompt, beats), native_frame(prompt, beats))
                self.assertLess(mean, 1.5)
                self.assertLess(far, 0.01)
        self.assertEqual(browser.take_problems(), [])

    def test_a_still_prompt_leaves_the_card_unchanged(self):
        card = draw_in_page("zoom", 1.0, mix=0)  # the effect mixed out: the card as the page draws it
        still = draw_in_page("đứng yên", 1.0)
        self.assertEqual(difference(still, card), (0.0, 0.0))


if __name__ == "__main__":
    SITE, KINETRA = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not os.path.isfile(os.path.join(SITE, "kinetra.wasm")):
        sys.exit("no playground in %s: build it with `make web` (make test does)" % SITE)
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)  # then unittest options, e.g. -k Frames
