// ffmpeg as the tool runs it: argument vectors that no file name can subvert, and child
// processes that fail without taking the tool down.
#include "tools/video_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "tools/subprocess.h"

namespace knt {
namespace {

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The arguments for `name` differ from those for a plain name in one place only, where the
// name stands as "file:NAME".
void expectOnlyAsFile(std::vector<std::string> withName, std::vector<std::string> plain, const std::string& name) {
  ASSERT_EQ(withName.size(), plain.size()) << name;
  int differences = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    if (withName[i] == plain[i]) continue;
    ++differences;
    EXPECT_EQ(plain[i], "file:plain.mp4");
    EXPECT_EQ(withName[i], "file:" + name);
  }
  EXPECT_EQ(differences, 1) << name;
}

TEST(VideoIo, FileNamesReachFfmpegOnlyAsFiles) {
  // Names that would be options, protocols or other inputs if handed over bare.
  for (const std::string name : {"-y.mp4", "-i", "http://example.com/x.mp4", "pipe:1", "a b;rm -rf x.mp4"}) {
    expectOnlyAsFile(mp4EncoderArguments("ffmpeg", name, 64, 36, 30),
                     mp4EncoderArguments("ffmpeg", "plain.mp4", 64, 36, 30), name);
    expectOnlyAsFile(paletteArguments("ffmpeg", name, 64, 36, 30), paletteArguments("ffmpeg", "plain.mp4", 64, 36, 30),
                     name);
    expectOnlyAsFile(gifEncoderArguments("ffmpeg", name, "p.png", 64, 36, 30),
                     gifEncoderArguments("ffmpeg", "plain.mp4", "p.png", 64, 36, 30), name);
    expectOnlyAsFile(gifEncoderArguments("ffmpeg", "a.gif", name, 64, 36, 30),
                     gifEncoderArguments("ffmpeg", "a.gif", "plain.mp4", 64, 36, 30), name);
    expectOnlyAsFile(decoderArguments("ffmpeg", name, 64, 36, 30), decoderArguments("ffmpeg", "plain.mp4", 64, 36, 30),
                     name);
  }
  const std::vector<std::string> gif = gifEncoderArguments("ffmpeg", "a.gif", "p.png", 64, 36, 25);
  EXPECT_EQ(gif.front(), "ffmpeg");
  EXPECT_TRUE(contains(gif, "64x36"));
  EXPECT_TRUE(contains(gif, "25"));
  EXPECT_TRUE(contains(gif, "gif"));
  EXPECT_TRUE(contains(gif, "pipe:0"));
}

TEST(VideoIo, AProgramThatCannotRunIsReportedAsSuch) {
  Subprocess p;
  std::string error;
  EXPECT_FALSE(p.start({"kinetra-no-such-program"}, Subprocess::Pipe::ToStdin, error));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(error, "cannot run \"kinetra-no-such-program\": No such file or directory");
  EXPECT_FALSE(p.running());
}

TEST(VideoIo, AChildThatStopsReadingFailsTheWriteWithItsMessage) {
  SigpipeIgnored sigpipe;
  VideoWriter writer;
  std::string error;
  // Arguments go to the program exactly as given: the script is one argument to sh.
  ASSERT_TRUE(writer.start({"sh", "-c", "head -c 10 >/dev/null; echo 'encoder gave up' >&2; exit 3"}, 64, 36, error))
      << error;
  Image frame(64, 36);
  bool failed = false;
  for (int i = 0; i < 200 && !failed; ++i) failed = !writer.write(frame, error);
  ASSERT_TRUE(failed);  // and this process is still alive
  EXPECT_EQ(error, "ffmpeg stopped taking frames (exit status 3): encoder gave up");
}

TEST(VideoIo, TheReaderPremultipliesWhatTheDecoderGives) {
  VideoReader reader;
  std::string error;
  // Two 2 x 1 frames: (200, 100, 50, 128) and opaque white; then the stream ends.
  ASSERT_TRUE(reader.open(
      {"printf", "\\310\\144\\062\\200\\310\\144\\062\\200\\377\\377\\377\\377\\377\\377\\377\\377"}, 2, 1, error))
      << error;
  Image frame;
  ASSERT_TRUE(reader.read(frame, error)) << error;
  EXPECT_EQ(frame.width, 2);
  EXPECT_EQ((std::vector<uint8_t>(frame.pixels.begin(), frame.pixels.begin() + 4)),
            (std::vector<uint8_t>{100, 50, 25, 128}));
  ASSERT_TRUE(reader.read(frame, error));
  EXPECT_EQ(frame.pixels[0], 255);
  EXPECT_FALSE(reader.read(frame, error));
  EXPECT_EQ(error, "");  // a clean end, not a failure
}

}  // namespace
}  // namespace knt
