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
