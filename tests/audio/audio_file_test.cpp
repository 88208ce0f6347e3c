// Songs read from files through ffmpeg: what is found before, or instead of, listening to all
// of a file. The files are written by the test (no audio is checked in).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/beat_material.h"
#include "tests/support/scratch_files.h"
#include "audio/beat_analysis.h"

namespace knt {
namespace {

// A file of hours of silence is called silent once its first five minutes are: the analysis
// stops there instead of reading on.
TEST(AudioFile, LongSilenceEndsEarly) {
  ScratchDir dir;
  ASSERT_TRUE(writeWav(dir / "silence.wav", std::vector<float>(size_t(8000 * 400), 0.0f), 8000));
  try {
    analyzeAudioFile(dir / "silence.wav", "ffmpeg");
    ADD_FAILURE() << "a beat in silence";
  } catch (const NoBeatError& e) {
    EXPECT_NE(std::string(e.what()).find("first 5 minutes are silent"), std::string::npos) << e.what();
    EXPECT_NEAR(e.duration, 400, 0.01);  // as the file says
  }
}

// A header claiming 1 Hz would make a day of audio of every minute of samples: the file is
// refused as unreadable before decoding. 8 kHz, a telephone's rate, is read.
TEST(AudioFile, AbsurdSampleRatesAreRefused) {
  ScratchDir dir;
  std::mt19937 random(1);
  std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
  std::vector<float> samples(200);
  for (float& s : samples) s = noise(random);
  ASSERT_TRUE(writeWav(dir / "one_hertz.wav", samples, 1));
  try {
    analyzeAudioFile(dir / "one_hertz.wav", "ffmpeg");
    ADD_FAILURE() << "read";
  } catch (const AudioFileError& e) {
    EXPECT_NE(std::string(e.what()).find("claims a sample rate of 1 Hz"), std::string::npos) << e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }

  const std::vector<double> beats = beatTimes(120, 0.5, 20);
  ASSERT_TRUE(writeWav(dir / "phone.wav", synthesize(Groove::DrumLoop, beats, 8000, 20), 8000));
  EXPECT_NEAR(analyzeAudioFile(dir / "phone.wav", "ffmpeg").bpm, 120, 0.5);
}

}  // namespace
}  // namespace knt
