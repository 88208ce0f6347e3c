// Music made in code for the beat tracking tests and benchmark: click tracks and simple drum
// loops on known beat times, and a small WAV writer, so that no audio file is checked in.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace knt {

enum class Groove {
  Clicks,    // a metronome: a short 1 kHz click on every beat, louder on beat 1 of each bar
  DrumLoop,  // a kick on every beat, a bass note on beat 1, a snare on 2 and 4, hats on eighths
};

// Beat times from `start` until `end` at `bpm`, switching to `laterBpm` from the first beat
// at or after `changeAt`. Beat 0 starts a bar.
inline std::vector<double> beatTimes(double bpm, double start, double end, double changeAt = HUGE_VAL,
                                     double laterBpm = 0) {
  std::vector<double> beats;
  for (double t = start; t < end; t += 60.0 / (t < changeAt ? bpm : laterBpm)) beats.push_back(t);
  return beats;
}

namespace material {

constexpr double PI = 3.14159265358979323846;

// A decaying sine whose pitch glides from `fromHz` down to `toHz` (glide time constant
// `glide` seconds), lasting about six decay time constants.
inline void addTone(std::vector<float>& s, int rate, double at, double fromHz, double toHz, double glide, double decay,
                    double amplitude) {
  const size_t first = size_t(std::lround(at * rate)), length = size_t(6 * decay * rate);
  double phase = 0;
  for (size_t i = first; i < s.size() && i < first + length; ++i) {
    const double t = double(i - first) / rate;
    phase += 2 * PI * (toHz + (fromHz - toHz) * std::exp(-t / glide)) / rate;
    s[i] += float(amplitude * std::exp(-t / decay) * std::sin(phase));
  }
}

// A decaying noise burst; `bright` keeps only its high frequencies (a first difference).
inline void addNoise(std::vector<float>& s, int rate, double at, double decay, double amplitude, bool bright,
                     std::mt19937& random) {
  std::uniform_real_distribution<float> white(-1, 1);
  const size_t first = size_t(std::lround(at * rate)), length = size_t(6 * decay * rate);
  float previous = 0;
  for (size_t i = first; i < s.size() && i < first + length; ++i) {
    const float n = white(random);
    const float v = bright ? (n - previous) / 2 : n;
    previous = n;
    s[i] += float(amplitude * std::exp(-double(i - first) / rate / decay) * v);
  }
}

}  // namespace material

// `seconds` of mono audio at `rate` playing `groove` on `beats` (beat 0 of a bar first).
inline std::vector<float> synthesize(Groove groove, const std::vector<double>& beats, int rate, double seconds,
                                     unsigned seed = 1) {
  using namespace material;
  std::vector<float> s(size_t(seconds * rate), 0.0f);
  std::mt19937 random(seed);
  for (size_t i = 0; i < beats.size(); ++i) {
    const double t = beats[i];
    const bool barStart = i % 4 == 0;
    if (groove == Groove::Clicks) {
      addTone(s, rate, t, 1000, 1000, 1, 0.01, barStart ? 0.8 : 0.4);
      continue;
    }
    const double next = i + 1 < beats.size() ? beats[i + 1] : t + (i > 0 ? t - beats[i - 1] : 0.5);
    addTone(s, rate, t, 150, 45, 0.03, 0.15, 0.7);              // kick
    if (barStart) addTone(s, rate, t, 55, 55, 1, 0.4, 0.5);     // bass note
    if (i % 2 == 1) {                                           // snare
      addNoise(s, rate, t, 0.08, 0.35, false, random);
      addTone(s, rate, t, 190, 190, 1, 0.05, 0.25);
    }
    addNoise(s, rate, t, 0.02, 0.15, true, random);             // hats
    addNoise(s, rate, (t + next) / 2, 0.02, 0.12, true, random);
  }
  for (float& v : s) v = std::fmax(-1.0f, std::fmin(1.0f, v));
  return s;
}

// A song made of parts, each some bars of one arrangement at one tempo, with what a listener
// should hear in it: its beats, its bar starts, its tempo changes and its sections.
struct Part {
  int bars;
  double bpm;
  std::string label;  // the section label the part should read as
  bool kick = false;  // on every beat (four on the floor) or, with halfTime, on 1 and the "and" of 3
  bool backbeat = false;  // a snare on 2 and 4
  bool hats = false;      // hats on the off-beat eighths (and on the beats too with halfTime)
  bool harmony = false;   // a bass note and a chord each bar, along a four-chord progression
  bool halfTime = false;  // kick on 1 and the "and" of 3, hats on every eighth
  int beatsPerBar = 4;
};

struct MadeSong {
  std::string name;
  std::vector<Part> parts;
  double start = 0.5;  // seconds of silence before the first bar
  double tail = 1.5;   // seconds after the last bar

  std::vector<float> samples;        // mono, at the rate given to makeSong
  std::vector<double> beats;         // every beat, the first a bar start
  std::vector<double> downbeats;     // every bar start
  std::vector<int> partFirstBar;     // the bar (from 1) each part starts on
  std::vector<double> partStart;     // the time each part starts
  double seconds = 0;
};

namespace material {

// Roots of A minor, F, C and G major (the bass an octave or two below), and their triads.
constexpr double ROOTS[4] = {55.0, 43.65, 65.41, 49.0};
constexpr double CHORDS[4][3] = {{220.0, 261.63, 329.63}, {174.61, 220.0, 261.63},
                                 {261.63, 329.63, 392.0},  {196.0, 246.94, 293.66}};

inline void addKick(std::vector<float>& s, int rate, double t) { addTone(s, rate, t, 150, 45, 0.03, 0.15, 0.7); }

inline void addSnare(std::vector<float>& s, int rate, double t, std::mt19937& random) {
  addNoise(s, rate, t, 0.08, 0.35, false, random);
  addTone(s, rate, t, 190, 190, 1, 0.05, 0.25);
}

// One bar of `part` from `t`, `bar` counting the song's bars from 0.
inline void addBar(std::vector<float>& s, int rate, const Part& part, double t, int bar, std::mt19937& random) {
  const double beat = 60.0 / part.bpm;
  if (part.harmony) {
    addTone(s, rate, t, ROOTS[bar % 4], ROOTS[bar % 4], 1, 0.6, 0.35);
    for (double hz : CHORDS[bar % 4]) addTone(s, rate, t, hz, hz, 1, 0.5, 0.08);
  }
  for (int b = 0; b < part.beatsPerBar; ++b) {
    const double at = t + b * beat;
    if (part.kick && !part.halfTime) addKick(s, rate, at);
    if (part.kick && part.halfTime && (b == 0 || b == 2)) addKick(s, rate, at + (b == 2 ? beat / 2 : 0));
    if (part.backbeat && b % 2 == 1) addSnare(s, rate, at, random);
    if (part.hats) {
      addNoise(s, rate, at + beat / 2, 0.03, 0.15, true, random);
      if (part.halfTime) addNoise(s, rate, at, 0.02, 0.1, true, random);
    }
  }
}

}  // namespace material

// Plays `song.parts` at `rate` into song.samples and fills in its truth.
inline void makeSong(MadeSong& song, int rate, unsigned seed = 1) {
  using namespace material;
  double t = song.start;
  int bar = 0;
  for (const Part& part : song.parts) {
    song.partFirstBar.push_back(bar + 1);
    song.partStart.push_back(t);
    for (int b = 0; b < part.bars; ++b, ++bar) {
      song.downbeats.push_back(t);
      for (int k = 0; k < part.beatsPerBar; ++k) song.beats.push_back(t + k * 60.0 / part.bpm);
      t += part.beatsPerBar * 60.0 / part.bpm;
    }
  }
  song.seconds = t + song.tail;
  song.samples.assign(size_t(song.seconds * rate), 0.0f);
  std::mt19937 random(seed);
  t = song.start;
  bar = 0;
  for (const Part& part : song.parts)
    for (int b = 0; b < part.bars; ++b, ++bar) {
      addBar(song.samples, rate, part, t, bar, random);
      t += part.beatsPerBar * 60.0 / part.bpm;
    }
  for (float& v : song.samples) v = std::fmax(-1.0f, std::fmin(1.0f, v));
}

// The songs the music analysis is judged on, not yet played (see makeSong).
inline std::vector<MadeSong> madeSongs() {
  Part groove{8, 124, "drop", true, true, true, true};
  Part intro{4, 124, "intro", true, false, true, false};
  Part breakdown{8, 124, "breakdown", false, false, true, true};
  Part outro = intro;
  outro.label = "outro";
  Part halfTime{16, 87, "section", true, true, true, true, true};
  Part pad{4, 100, "intro", false, false, false, true};
  Part band{12, 100, "drop", true, true, true, true, true};
  band.halfTime = false;
  Part at120{8, 120, "section", true, true, true, true};
  Part at140 = at120;
  at140.bpm = 140;
  at140.bars = 12;
  Part twoBeats = at120;  // a bar of two beats: the bar lines move by half a bar
  twoBeats.bars = 1;
  twoBeats.beatsPerBar = 2;
  Part after = at120;
  after.bars = 12;
  const auto song = [](const char* name, std::vector<Part> parts) {
    MadeSong made;
    made.name = name;
    made.parts = std::move(parts);
    return made;
  };
  return {song("house 124 with a breakdown", {intro, groove, breakdown, groove, outro}),
          song("half-time 87", {halfTime}), song("pop 100 after a pad intro", {pad, band}),
          song("120 then 140", {at120, at140}), song("a bar of two beats", {at120, twoBeats, after})};
}

// `seconds` of a held 440 Hz tone, or of white noise: sounds without a beat.
inline std::vector<float> heldTone(int rate, double seconds) {
  std::vector<float> s(size_t(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = float(0.5 * std::sin(2 * material::PI * 440 * double(i) / rate));
  return s;
}

inline std::vector<float> whiteNoise(int rate, double seconds, unsigned seed = 5) {
  std::vector<float> s(size_t(seconds * rate));
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> white(-0.4f, 0.4f);
  for (float& v : s) v = white(random);
  return s;
}

// The F-measure of `found` against `truth` (both ascending): each true time matched by at
// most one found time within `tolerance` seconds; 1 when both are empty.
inline double fMeasure(const std::vector<double>& found, const std::vector<double>& truth, double tolerance = 0.07) {
  if (found.empty() && truth.empty()) return 1;
  size_t matched = 0, j = 0;
  for (double t : truth) {
    while (j < found.size() && found[j] < t - tolerance) ++j;
    if (j < found.size() && found[j] <= t + tolerance) {
      ++matched;
      ++j;
    }
  }
  if (matched == 0) return 0;
  const double precision = double(matched) / double(found.size()), recall = double(matched) / double(truth.size());
  return 2 * precision * recall / (precision + recall);
}

// Writes mono 16-bit PCM WAV; false when the file cannot be written.
inline bool writeWav(const std::string& path, const std::vector<float>& samples, int rate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto u32 = [f](uint32_t v) {
    const unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [f](uint16_t v) {
    const unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  const uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(uint32_t(rate));
  u32(uint32_t(rate) * 2);
  u16(2);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  for (float v : samples) u16(uint16_t(int16_t(std::lround(v * 32767.0f))));
  return std::fclose(f) == 0;
}

}  // namespace knt
