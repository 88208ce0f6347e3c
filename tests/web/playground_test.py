"""The playground in a real browser (headless Chromium, WebGL 2 on the CPU).

Usage: playground_test.py SITE_DIR KINETRA_TOOL [unittest options, e.g. -k Frames]

The page must load without a console error, read prompts exactly as `kinetra read` does,
draw the frames the native headless render draws for the same prompt and time, keep a still
prompt's picture the test card, and treat the address and prompts as text, never as code.
One browser and one local server serve every case.
"""

import base64
import contextlib
import functools
import http.server
import math
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import wave

from browser import Browser

SITE, KINETRA = None, None
browser, server = None, None

STATE = "document.documentElement.dataset.state"
READY = "['ready', 'no-webgl2'].includes(%s)" % STATE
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


@contextlib.contextmanager
def page_script(source):
    """`source` runs in the pages opened inside the block, before their own scripts."""
    handle = browser.on_new_pages(source)
    try:
        yield
    finally:
        browser.forget_script(handle)


@contextlib.contextmanager
def screen(width, height, ratio, mobile=False):
    """The pages inside the block are shown on a screen of this size and pixel ratio."""
    browser.call("Emulation.setDeviceMetricsOverride", {"width": width, "height": height, "deviceScaleFactor": ratio,
                                                        "mobile": mobile}, session=browser.session)
    try:
        yield
    finally:
        browser.call("Emulation.clearDeviceMetricsOverride", session=browser.session)


def message_lines():
    return browser.evaluate("""(() => { const m = document.getElementById('message');
      return m.hidden ? [] : m.textContent.split('\\n'); })()""")


def shown_read():
    return browser.evaluate("document.getElementById('ai-read').textContent")


def read(prompt, lang="vi"):
    return kinetra("read", "--lang", lang, "--", prompt).rstrip("\n")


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
        browser.take_warnings()
        browser.open(page_url(), READY)
        self.assertEqual(browser.evaluate(STATE), "ready")
        browser.wait_for("new Promise((done) => setTimeout(() => done(true), 1000))")  # frames drawn
        self.assertEqual(browser.take_problems(), [])
        # No call WebGL refuses (Chromium's performance hints are no fault of the page's).
        self.assertEqual([w for w in browser.take_warnings() if "WebGL" in w], [])
        default = browser.evaluate("document.getElementById('prompt').value")
        self.assertEqual(browser.evaluate("document.getElementById('ai-read').textContent"),
                         kinetra("read", "--", default).rstrip("\n"))
        self.assertTrue(browser.evaluate("document.getElementById('message').hidden"))


    def test_ai_read_shows_while_the_picture_starts(self):
        # What the page shows the moment it says it is starting, before any shader is built.
        with page_script("""
            new MutationObserver((changes, observer) => {
              if (document.documentElement.dataset.state !== 'starting') return;
              window.kntStarting = {read: document.getElementById('ai-read').textContent,
                                    sign: !document.getElementById('starting').hidden};
              observer.disconnect();
            }).observe(document, {attributes: true, subtree: true, attributeFilter: ['data-state']});"""):
            browser.open(page_url(prompt="xoay chậm", lang="en"), READY)
        self.assertEqual(browser.evaluate("window.kntStarting || null"),
                         {"read": read("xoay chậm", "en"), "sign": True})
        self.assertTrue(browser.evaluate("document.getElementById('starting').hidden"))

    def test_the_page_clock_is_the_visible_default(self):
        browser.open(page_url(), READY)
        clock = browser.evaluate("""(() => { const c = document.getElementById('clock');
          return {value: c.value, text: c.selectedOptions[0].textContent,
                  hostSync: document.getElementById('param-5') !== null,
                  page: document.body.innerText}; })()""")
        self.assertEqual(clock["value"], "page")
        self.assertIn("Page clock", clock["text"])
        self.assertFalse(clock["hostSync"])  # the plug-in's "Sync" is set by the page's clock
        self.assertNotIn("Resolume", clock["page"])

    def test_a_frame_that_fails_does_not_stop_the_picture(self):
        # The module's drawing call fails once, on the fifth frame.
        with page_script("""
            window.kntDraws = 0;
            let create;
            Object.defineProperty(window, 'createKinetra', {configurable: true, get: () => create,
              set: (made) => { create = (...args) => made(...args).then((module) => {
                const draw = module._kntWebDraw;
                module._kntWebDraw = (...a) => {
                  if (++window.kntDraws === 5) throw new Error('a test of a failing frame');
                  return draw(...a);
                };
                return module;
              }); }});"""):
            browser.open(page_url(size="32x18"), READY)
        browser.wait_for("window.kntDraws > 10", timeout=20)
        self.assertIn("a test of a failing frame", " ".join(message_lines()))
        browser.take_problems()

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
        self.assertEqual(browser.evaluate(STATE), "no-webgl2")
        self.assertIn("WebGL 2", browser.evaluate("document.getElementById('message').textContent"))
        # Nothing that needs the picture is offered.
        offered = browser.evaluate("""[...document.querySelectorAll('button, input[type=file], #clock')]
          .filter((e) => e.getClientRects().length > 0).map((e) => e.id)""")
        for needs_picture in ("input-card", "input-file", "input-camera", "tap", "clock", "record", "fullscreen"):
            self.assertNotIn(needs_picture, offered)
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
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "prompt-language.md"),
                  encoding="utf-8") as f:
            guide = f.read()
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


    def test_a_link_opened_in_the_open_page_replaces_its_look(self):
        browser.open(page_url(prompt="xoay chậm", lang="en"), READY)
        link = urllib.parse.urlencode({"prompt": "tuyết rơi", "lang": "en", "bpm": 100},
                                      quote_via=urllib.parse.quote)
        browser.evaluate("location.hash = %s" % js_string(link))
        browser.wait_for("document.getElementById('prompt').value === 'tuyết rơi'", timeout=5)
        self.assertEqual(shown_read(), read("tuyết rơi", "en"))
        self.assertEqual(browser.evaluate("document.getElementById('param-6').value"), "100")
        time.sleep(0.5)  # an edit's address would be written by now: the link stays as opened
        self.assertEqual(urllib.parse.parse_qs(browser.evaluate("location.hash")[1:])["prompt"], ["tuyết rơi"])

    def test_every_problem_of_a_link_is_said_once(self):
        url = page_url(prompt="x" * 4100, bpm=1000, intensity="abc", lang="klingon", edges=9) + "&mix=%E0%A4%A"
        browser.open(url, READY)
        lines = message_lines()
        for key in ("prompt", "bpm", "intensity", "lang", "edges", "mix"):
            with self.subTest(key):
                self.assertEqual(len([line for line in lines if '"%s"' % key in line or "link's " + key in line]), 1,
                                 lines)
        self.assertEqual(len(lines), 6, lines)
        self.assertEqual(browser.evaluate("document.getElementById('prompt').value"), "x" * 4000)
        # A value beyond the plug-in's range is set to its bound, and the slider shows that.
        self.assertIn("400 is used", " ".join(lines))
        self.assertEqual(browser.evaluate("document.getElementById('param-6').value"), "400")
        # One the plug-in keeps, though beyond a host's slider, is no problem and shows as it is.
        browser.open(page_url(bpm=300), READY)
        self.assertEqual(message_lines(), [])
        self.assertEqual(browser.evaluate("""[document.getElementById('param-6').value,
          document.querySelector('#param-6 + output').textContent]"""), ["300", "300"])

    def test_a_huge_paste_is_cut_to_what_the_plugin_keeps_and_the_page_lives(self):
        browser.open(page_url(size="%dx%d" % SIZE), READY)
        kept = browser.evaluate("""(() => { const box = document.getElementById('prompt');
          box.value = 'xoay chậm, '.repeat(130000); box.dispatchEvent(new Event('input'));
          return box.value; })()""")
        self.assertLessEqual(len(kept.encode()), 4000)
        self.assertGreater(len(kept.encode()), 3990)
        self.assertEqual(shown_read(), read(kept))
        self.assertIn("4000 bytes", " ".join(message_lines()))
        first = canvas_pixels()
        browser.wait_for("new Promise((done) => setTimeout(() => done(true), 500))")
        self.assertNotEqual(canvas_pixels(), first)  # still playing
        self.assertEqual(browser.take_problems(), [])


class Layout(unittest.TestCase):
    def shown_size(self):
        return browser.evaluate("""(() => { const c = document.getElementById('view'), r = c.getBoundingClientRect();
          return {drawn: [c.width, c.height], css: [r.width, r.height], ratio: devicePixelRatio,
                  text: document.getElementById('draw-size').textContent}; })()""")

    def test_draws_at_the_displayed_size_times_the_pixel_ratio(self):
        for width, height, ratio, mobile in ((390, 844, 3, True), (1024, 768, 1, False)):
            with self.subTest(width=width, ratio=ratio), screen(width, height, ratio, mobile):
                browser.open(page_url(), READY)
                shown = self.shown_size()
                full = [round(side * min(ratio, 2)) for side in shown["css"]]
                # The whole size, or a part of it when frames came late, and the page says which.
                said = re.search(r"Drawing (\d+)×(\d+)(?: of (\d+)×(\d+))?", shown["text"]).groups()
                self.assertEqual([int(n) for n in said[2:] if n] or [int(n) for n in said[:2]], full)
                self.assertEqual(shown["drawn"], [int(n) for n in said[:2]])
                self.assertAlmostEqual(shown["drawn"][0] / shown["drawn"][1], full[0] / full[1], delta=0.05)
        browser.open(page_url(size="200x300"), READY)
        self.assertEqual(self.shown_size()["drawn"], [200, 300])

    def test_draws_less_while_frames_come_late(self):
        with screen(1280, 900, 2):
            browser.call("Emulation.setCPUThrottlingRate", {"rate": 8}, session=browser.session)
            try:
                browser.open(page_url(), READY)
                browser.wait_for("document.getElementById('draw-size').textContent.includes('late')", timeout=60)
            finally:
                browser.call("Emulation.setCPUThrottlingRate", {"rate": 1}, session=browser.session)
            shown = self.shown_size()
        self.assertLess(shown["drawn"][0], round(shown["css"][0] * 2))

    def test_the_controls_fit_a_phone(self):
        # Each drop-down as wide as its longest choice needs (its width when nothing holds it
        # in), and nothing beyond the screen's edge.
        with screen(360, 740, 3, mobile=True):
            browser.open(page_url(), READY)
            cut = browser.evaluate("""[...document.querySelectorAll('select, input, button, textarea')]
              .filter((e) => e.getClientRects().length > 0).filter((e) => {
                const box = e.getBoundingClientRect();
                if (box.right > innerWidth + 0.5) return true;
                if (e.tagName !== 'SELECT') return false;
                const free = e.cloneNode(true);
                free.style.position = 'absolute';
                free.style.width = 'auto';
                document.body.append(free);
                const needed = free.getBoundingClientRect().width;
                free.remove();
                return needed > box.width + 0.5;
              }).map((e) => e.id || e.tagName)""")
        self.assertEqual(cut, [])


class Listening(unittest.TestCase):
    """The page listening to a song through Chromium's fake capture device: the beat it drives
    the plug-in with (SET_BEATINFO) against the song's own beats, heard in the same samples."""

    BPM, FIRST_BEAT, SECONDS, RATE = 125, 0.25, 40, 44100
    SETTLED = 10  # seconds the tracker may take to lock on

    # Records the kicks as they arrive (the first sample of each above a fifth of full scale,
    # on the audio clock) and every beat report the page sends to the plug-in.
    HOOKS = """
      window.kntKicks = []; window.kntSent = [];
      const Worklet = window.AudioWorkletNode;
      window.AudioWorkletNode = class extends Worklet {
        constructor(context, name, options) {
          super(context, name, options);
          window.kntContext = context;
          let quietUntil = 0;
          this.port.addEventListener('message', (e) => {
            const {samples, frame} = e.data;
            for (let i = 0; i < samples.length; ++i) {
              if (Math.abs(samples[i]) < 0.2 || frame + i < quietUntil) continue;
              window.kntKicks.push((frame + i) / context.sampleRate);
              quietUntil = frame + i + 0.2 * context.sampleRate;
            }
          });
        }
      };
      let create;
      Object.defineProperty(window, 'createKinetra', {configurable: true, get: () => create,
        set: (made) => { create = (...args) => made(...args).then((module) => {
          const beat = module._kntWebBeat;
          module._kntWebBeat = (bpm, phase) => {
            window.kntSent.push([window.kntContext.currentTime, bpm, phase]);
            return beat(bpm, phase);
          };
          return module;
        }); }});"""

    @classmethod
    def write_song(cls, path):
        """Kicks (a falling sine, 150 ms) on every beat from FIRST_BEAT, mono 16-bit."""
        samples = [0.0] * (cls.RATE * cls.SECONDS)
        kick = [0.8 * math.exp(-x * 25) * math.sin(2 * math.pi * (50 + 80 * math.exp(-x * 40)) * x)
                for x in (i / cls.RATE for i in range(int(0.15 * cls.RATE)))]
        beat = cls.FIRST_BEAT
        while beat < cls.SECONDS:
            start = round(beat * cls.RATE)
            for i, value in enumerate(kick[:len(samples) - start]):
                samples[start + i] = value
            beat += 60 / cls.BPM
        with wave.open(path, "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(cls.RATE)
            out.writeframes(b"".join(int(v * 32767).to_bytes(2, "little", signed=True) for v in samples))

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        song = os.path.join(self.folder.name, "kicks.wav")
        self.write_song(song)
        self.browser = Browser(flags=["--use-fake-device-for-media-stream", "--use-fake-ui-for-media-stream",
                                      "--use-file-for-fake-audio-capture=" + song])
        self.browser.start()

    def tearDown(self):
        self.browser.stop()
        self.folder.cleanup()

    def test_punches_land_on_the_song_beats(self):
        b = self.browser
        b.on_new_pages(self.HOOKS)
        b.open(page_url(prompt="zoom đập theo nhịp", size="64x36"), READY)
        b.evaluate("""(() => { const clock = document.getElementById('clock');
          clock.value = 'listen'; clock.dispatchEvent(new Event('change')); })()""", gesture=True)
        b.wait_for("window.kntKicks.length > 0 && window.kntContext.currentTime - window.kntKicks[0] > %d"
                   % (self.SETTLED + 10), timeout=90)
        kicks, sent = b.evaluate("[window.kntKicks, window.kntSent]")
        self.assertRegex(b.evaluate("document.getElementById('clock-state').textContent"), r"^12[4-6]\.\d bpm heard")
        # A punch is where the reported position in the bar passes a whole beat.
        punches = []
        for (t0, _, phase0), (t1, bpm, phase1) in zip(sent, sent[1:]):
            x0, x1 = phase0 * 4, phase1 * 4
            if x1 < x0 - 2:
                x1 += 4  # the bar turned
            if math.floor(x1) > math.floor(x0) and t0 > kicks[0] + self.SETTLED:
                punches.append(t0 + (math.floor(x1) - x0) * 60 / bpm)
        self.assertGreater(len(punches), 8)
        misses = [round(min(abs(p - k) for k in kicks), 3) for p in punches]
        self.assertLess(max(misses), 0.05, misses)
        # A tap says where the bar starts: the beat nearest it becomes beat 1. The tap comes a
        # tenth of a second after a kick, so that kick is the nearest beat.
        kick = b.evaluate("""new Promise((done) => { const wait = () => {
          const kick = window.kntKicks.at(-1), since = window.kntContext.currentTime - kick;
          if (since > 0.08 && since < 0.12) done(kick); else setTimeout(wait, 2); }; wait(); })""")
        b.press("t")
        t, bpm, phase = b.evaluate("""new Promise((done) => { const count = window.kntSent.length;
          const wait = () => window.kntSent.length > count ? done(window.kntSent.at(-1)) : setTimeout(wait, 2);
          wait(); })""")
        in_bar = phase * 4 - (4 if phase > 0.5 else 0)  # beats since the bar line (before it: < 0)
        self.assertLess(abs(t - in_bar * 60 / bpm - kick), 0.05)
        # A recording made while listening carries the sound heard.
        b.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": self.folder.name})
        b.press("r")
        time.sleep(2)
        b.press("r")
        b.wait_for("document.documentElement.dataset.recorded", timeout=10)
        deadline = time.monotonic() + 10
        while not [f for f in os.listdir(self.folder.name) if f.endswith(".webm")] and time.monotonic() < deadline:
            time.sleep(0.1)
        recorded = [os.path.join(self.folder.name, f) for f in os.listdir(self.folder.name) if f.endswith(".webm")]
        streams = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0",
                                  *recorded], check=True, capture_output=True, text=True).stdout.split()
        self.assertEqual(sorted(streams), ["audio", "video"])
        self.assertEqual(b.take_problems(), [])


class Stage(unittest.TestCase):
    """What a VJ plays the page with: keys, the picture alone, recording, sharing."""

    def test_keys_choose_presets_and_show_the_picture_alone(self):
        browser.open(page_url(size="%dx%d" % SIZE), READY)
        listed = browser.evaluate("""[...document.querySelectorAll('#preset-list li')]
          .map((li) => li.querySelector('.hint').textContent)""")
        numbered = [line for line in kinetra("presets").splitlines() if line.split() and line.split()[0].isdigit()]
        self.assertEqual(len(listed), len(numbered))
        for prompt in listed:
            self.assertIn(prompt, kinetra("presets"))
        browser.press("3")
        self.assertEqual(browser.evaluate("document.getElementById('prompt').value"), listed[2])
        self.assertEqual(shown_read(), read(listed[2]))
        browser.evaluate("document.getElementById('prompt').focus()")
        browser.press("5")  # typed into the prompt, not a preset
        self.assertEqual(browser.evaluate("document.getElementById('prompt').value"), listed[2] + "5")
        browser.evaluate("document.getElementById('prompt').blur()")
        browser.press("f")
        browser.wait_for("document.fullscreenElement && document.fullscreenElement.id === 'view-frame'", timeout=5)
        # The picture alone: the canvas is all that shows, and it fills the screen.
        alone = browser.evaluate("""(() => { const c = document.getElementById('view').getBoundingClientRect();
          return {shown: [...document.getElementById('view-frame').children]
                    .filter((e) => e.getClientRects().length > 0).map((e) => e.id),
                  fills: Math.round(c.width) === innerWidth || Math.round(c.height) === innerHeight}; })()""")
        self.assertEqual(alone, {"shown": ["view"], "fills": True})
        browser.evaluate("document.exitFullscreen()")
        self.assertEqual(browser.take_problems(), [])

    def test_records_the_picture_to_a_webm_file(self):
        with tempfile.TemporaryDirectory() as folder:
            browser.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder})
            browser.open(page_url(size="160x90"), READY)
            browser.press("r")
            browser.wait_for("document.getElementById('record').textContent.startsWith('Stop')", timeout=5)
            time.sleep(2)
            browser.press("r")
            browser.wait_for("document.documentElement.dataset.recorded", timeout=10)
            deadline = time.monotonic() + 10
            while not [f for f in os.listdir(folder) if f.endswith(".webm")] and time.monotonic() < deadline:
                time.sleep(0.1)
            files = [f for f in os.listdir(folder) if f.endswith(".webm")]
            self.assertEqual(len(files), 1, os.listdir(folder))
            probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                    "stream=codec_name,width,height", "-of", "csv=p=0", os.path.join(folder, files[0])],
                                   check=True, capture_output=True, text=True).stdout.strip()
        self.assertIn(probe, ("vp9,160,90", "vp8,160,90"))
        self.assertEqual(browser.evaluate("document.getElementById('record').textContent"), "Record")

    def test_copy_link_copies_the_look(self):
        browser.call("Browser.grantPermissions", {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"],
                                                  "origin": "http://127.0.0.1:%d" % server.server_address[1]})
        browser.call("Emulation.setFocusEmulationEnabled", {"enabled": True}, session=browser.session)
        browser.open(page_url(prompt="xoay chậm, <b>", bpm=128), READY)
        browser.evaluate("document.getElementById('share').click()", gesture=True)
        browser.wait_for("document.getElementById('share').textContent === 'Link copied'", timeout=5)
        copied = urllib.parse.urlsplit(browser.evaluate("navigator.clipboard.readText()", gesture=True))
        look = urllib.parse.parse_qs(copied.fragment)
        self.assertEqual((look["prompt"], look["bpm"]), (["xoay chậm, <b>"], ["128"]))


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
                    self.assertEqual(browser.evaluate(STATE), "ready")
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
