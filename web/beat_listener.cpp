// The playground's ear: aubio's beat tracker, the one the kinetra tool listens to songs with,
// fed with the microphone's or line-in's samples as they arrive. The page asks after each
// block of samples whether a beat fell in it, and drives the plug-in from the beats it hears
// (web/site/playground.js).
#include <aubio.h>
#include <emscripten/emscripten.h>

namespace {

// Windows of about 23 ms moved in steps of about 6 ms at any sample rate, as the tool's
// tracker uses at 22050 Hz (512 and 128 samples).
constexpr double WINDOW_SECONDS = 512.0 / 22050, HOP_SECONDS = 128.0 / 22050;

struct Listener {
  aubio_tempo_t* tempo = nullptr;
  fvec_t* hop = nullptr;
  fvec_t* beat = nullptr;
  uint_t hopSize = 0;
  uint_t filled = 0;            // samples waiting in `hop`
  fvec_t* incoming = nullptr;   // the page writes a block here

  ~Listener() {
    if (incoming) del_fvec(incoming);
    if (beat) del_fvec(beat);
    if (hop) del_fvec(hop);
    if (tempo) del_aubio_tempo(tempo);
  }
};
Listener* g_listener = nullptr;

// The smallest power of two of at least two thirds of `samples` (aubio's FFT takes powers of
// two): 512 and 128 at 22050 Hz, 1024 and 256 at 44100 and 48000 Hz.
uint_t powerOfTwoNear(double samples) {
  uint_t size = 1;
  while (size * 3 < samples * 2) size *= 2;
  return size;
}

}  // namespace

extern "C" {

// Starts listening anew at `sampleRate` Hz. 1 when the tracker runs.
EMSCRIPTEN_KEEPALIVE int kntWebListen(int sampleRate) {
  delete g_listener;
  g_listener = nullptr;
  if (sampleRate < 8000 || sampleRate > 384000) return 0;
  Listener* listener = new Listener;
  const uint_t window = powerOfTwoNear(WINDOW_SECONDS * sampleRate);
  listener->hopSize = powerOfTwoNear(HOP_SECONDS * sampleRate);
  listener->tempo = new_aubio_tempo("default", window, listener->hopSize, uint_t(sampleRate));
  listener->hop = new_fvec(listener->hopSize);
  listener->beat = new_fvec(2);
  if (!listener->tempo || !listener->hop || !listener->beat) {
    delete listener;
    return 0;
  }
  g_listener = listener;
  return 1;
}

// Room on the heap for the next `count` samples; the page writes them there and calls
// kntWebListenFeed. 0 when not listening.
EMSCRIPTEN_KEEPALIVE float* kntWebListenSamples(int count) {
  if (!g_listener || count < 1) return nullptr;
  fvec_t*& incoming = g_listener->incoming;
  if (!incoming || incoming->length < uint_t(count)) {
    if (incoming) del_fvec(incoming);
    incoming = new_fvec(uint_t(count));
  }
  return incoming ? incoming->data : nullptr;
}

// Tracks the `count` samples written. Returns the place of the last beat among them, in
// samples from the first one fed since kntWebListen, or -1 when none fell in them.
EMSCRIPTEN_KEEPALIVE double kntWebListenFeed(int count) {
  Listener* l = g_listener;
  if (!l || !l->incoming || count < 1 || uint_t(count) > l->incoming->length) return -1;
  double found = -1;
  for (int i = 0; i < count; ++i) {
    l->hop->data[l->filled++] = l->incoming->data[i];
    if (l->filled < l->hopSize) continue;
    l->filled = 0;
    aubio_tempo_do(l->tempo, l->hop, l->beat);
    if (l->beat->data[0] != 0) found = double(aubio_tempo_get_last(l->tempo));
  }
  return found;
}

// The tempo the tracker hears, in beats per minute (0 before it has one).
EMSCRIPTEN_KEEPALIVE float kntWebListenBpm() { return g_listener ? aubio_tempo_get_bpm(g_listener->tempo) : 0; }

EMSCRIPTEN_KEEPALIVE void kntWebListenStop() {
  delete g_listener;
  g_listener = nullptr;
}

}  // extern "C"
