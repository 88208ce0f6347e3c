// ffmpeg as the tool runs it: argument vectors that no file name can subvert, and child
// processes that fail without taking the tool down.
#include "media/video_io.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch_files.h"
#include "media/interrupt.h"
#include "media/subprocess.h"

namespace knt {
namespace {

// Checks the finished file at `path` as the tool does, the reader started and finished at once.
bool verifyVideo(const std::string& program, const std::string& path, Codec codec, int frames, int width, int height,
                 std::string& error, double soundSeconds = 0) {
  VideoCheck check;
  return check.start(program, path, {codec, frames, width, height, soundSeconds}, error) && check.finish(error);
}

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
    for (Codec codec : {Codec::H264, Codec::Hap, Codec::HapAlpha, Codec::HapQ, Codec::ProRes, Codec::ProRes4444,
                        Codec::Vp9})
      expectOnlyAsFile(encoderArguments("ffmpeg", name, 64, 36, 30, codec),
                       encoderArguments("ffmpeg", "plain.mp4", 64, 36, 30, codec), name);
    expectOnlyAsFile(paletteArguments("ffmpeg", name, 64, 36, 30), paletteArguments("ffmpeg", "plain.mp4", 64, 36, 30),
                     name);
    expectOnlyAsFile(gifEncoderArguments("ffmpeg", name, "p.png", 64, 36, 30),
                     gifEncoderArguments("ffmpeg", "plain.mp4", "p.png", 64, 36, 30), name);
    expectOnlyAsFile(gifEncoderArguments("ffmpeg", "a.gif", name, 64, 36, 30),
                     gifEncoderArguments("ffmpeg", "a.gif", "plain.mp4", 64, 36, 30), name);
    expectOnlyAsFile(decoderArguments("ffmpeg", name, 64, 36, 30), decoderArguments("ffmpeg", "plain.mp4", 64, 36, 30),
                     name);
    expectOnlyAsFile(mp4EncoderArguments("ffmpeg", "a.mp4", 64, 36, 30, SoundTrack{name, 1, 2}),
                     mp4EncoderArguments("ffmpeg", "a.mp4", 64, 36, 30, SoundTrack{"plain.mp4", 1, 2}), name);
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
  ASSERT_TRUE(writer.start({"sh", "-c", "head -c 10 >/dev/null; echo 'encoder gave up' >&2; exit 3"}, 64, 36, false, error))
      << error;
  Image frame(64, 36);
  bool failed = false;
  for (int i = 0; i < 200 && !failed; ++i) failed = !writer.write(frame, error);
  ASSERT_TRUE(failed);  // and this process is still alive
  EXPECT_EQ(error, "ffmpeg stopped taking frames (exit status 3): encoder gave up");
}

// ffmpeg runs with the malloc settings that keep it from mapping every frame afresh, after
// which the user's own settings still apply; the rest of the environment is ours.
TEST(VideoIo, FfmpegGetsOurEnvironmentWithItsMallocSettings) {
  ScopedEnv kept("KINETRA_TEST_KEPT", "kept");
  ScopedEnv own("GLIBC_TUNABLES", "glibc.malloc.perturb=0");
  SigpipeIgnored sigpipe;
  VideoWriter writer;
  std::string error;
  ASSERT_TRUE(writer.start({"sh", "-c", "echo \"$KINETRA_TEST_KEPT $GLIBC_TUNABLES\" >&2; exit 3"}, 64, 36, false,
                           error));
  EXPECT_FALSE(writer.finish(error));
  EXPECT_EQ(error,
            "ffmpeg failed (exit status 3): kept glibc.malloc.mmap_threshold=33554432:"
            "glibc.malloc.trim_threshold=268435456:glibc.malloc.hugetlb=1:glibc.malloc.perturb=0");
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

TEST(VideoIo, AChildsEndReadsAsWhatItWas) {
  EXPECT_EQ(exitText(ExitStatus{}), "no exit status");
  EXPECT_EQ(exitText(ExitStatus{255, 0, false, false}), "exit status 255");  // not a signal
  EXPECT_EQ(exitText(ExitStatus{-1, SIGSEGV, false, false}), "killed by signal 11 (Segmentation fault)");
  EXPECT_EQ(exitText(ExitStatus{-1, SIGKILL, true, false}), "killed by signal 9 (Killed)");
  EXPECT_EQ(exitText(ExitStatus{-1, SIGKILL, false, false}),
            "killed by signal 9 (Killed), not by kinetra; the kernel does this when memory runs out");
  EXPECT_EQ(exitText(ExitStatus{-1, SIGKILL, false, true}), "out of memory: the kernel killed it");

  // What Subprocess reports for real children.
  for (const auto& [script, text] : std::vector<std::pair<std::string, std::string>>{
           {"exit 255", "exit status 255"},
           {"kill -TERM $$", "killed by signal 15 (Terminated)"},
       }) {
    Subprocess p;
    std::string error;
    ASSERT_TRUE(p.start({"sh", "-c", script}, Subprocess::Pipe::ToStdin, error)) << error;
    EXPECT_EQ(exitText(p.finish()), text) << script;
  }
}

TEST(VideoIo, TheErrorLineIsTheOneThatNamesTheError) {
  const struct {
    const char* stderrText;
    const char* line;
  } cases[] = {
      {"", ""},
      {"Stream map '0:v:0' matches no streams.\nTo ignore this, add a trailing '?' to the map.\n",
       "Stream map '0:v:0' matches no streams."},
      {"[h264 @ 0x55f0dcaace80] Invalid NAL unit size (1156 > 995).\n"
       "Error while decoding stream #0:0: Invalid data found when processing input\n"
       "Cannot determine format of input stream 0:0 after EOF\nError marking filters as finished\n",
       "Error while decoding stream #0:0: Invalid data found when processing input"},
      {"[gif @ 0x5581] Error writing frame\r\nav_interleaved_write_frame(): No space left on device\n"
       "Error writing trailer of file:x.gif: No space left on device\n",
       "av_interleaved_write_frame(): No space left on device"},
      {"Unknown encoder 'libx264'\n", "Unknown encoder 'libx264'"},
      {"Conversion failed!\n", "Conversion failed!"},  // nothing better to show
  };
  for (const auto& c : cases) EXPECT_EQ(ffmpegErrorLine(c.stderrText), c.line) << c.stderrText;
  EXPECT_EQ(ffmpegErrorLine(std::string(1000, 'x')).size(), 300u);
  EXPECT_TRUE(ffmpegRanOutOfSpace("av_interleaved_write_frame(): No space left on device"));
  EXPECT_TRUE(ffmpegRanOutOfSpace("Error writing trailer: Disk quota exceeded"));
  EXPECT_FALSE(ffmpegRanOutOfSpace("Conversion failed!"));
}

// A clip made by ffmpeg itself, then cut short: only the whole one reads back as written.
TEST(VideoIo, OnlyAWholeFileReadsBack) {
  ScratchDir dir;
  for (const std::string name : {"clip.mp4", "clip.gif"}) {
    const std::string path = dir / name;
    Subprocess make;
    std::string error;
    ASSERT_TRUE(make.start({"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                            "testsrc=size=64x36:rate=30", "-frames:v", "30", "-y", path},
                           Subprocess::Pipe::ToStdin, error))
        << error;
    ASSERT_TRUE(make.finish().succeeded()) << make.errorOutput();
    EXPECT_TRUE(verifyVideo("ffmpeg", path, Codec::H264, 30, 64, 36, error)) << error;
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    EXPECT_FALSE(verifyVideo("ffmpeg", path, Codec::H264, 30, 64, 36, error)) << name;
  }
  // What is found is said.
  std::string error;
  EXPECT_FALSE(verifyVideo("ffmpeg", dir / "clip.gif", Codec::Gif, 31, 64, 36, error));
  EXPECT_EQ(error.rfind("it holds ", 0), 0u) << error;
  EXPECT_FALSE(verifyVideo("ffmpeg", dir / "clip.gif", Codec::Gif, 30, 128, 72, error));
  EXPECT_EQ(error, "it reads back as 64x36 frames, not 128x72");
  std::ofstream(dir / "junk.mp4") << "not a video";
  EXPECT_FALSE(verifyVideo("ffmpeg", dir / "junk.mp4", Codec::H264, 30, 64, 36, error));
  EXPECT_EQ(error.rfind("ffmpeg cannot read it back (exit status 1): ", 0), 0u) << error;
  std::ofstream(dir / "empty.mp4") << "";
  EXPECT_FALSE(verifyVideo("ffmpeg", dir / "empty.mp4", Codec::H264, 30, 64, 36, error));
  EXPECT_EQ(error, "it is empty");
}

// Clips written as the tool writes them, then cut: the last frame half there is a frame short
// (an MP4 that starts with its index keeps its frames at the very end), and a cut through the
// middle of a QuickTime or WebM file fails it too.
TEST(VideoIo, AClipCutShortDoesNotPassForWhole) {
  ScratchDir dir;
  const Image frame(64, 36);
  struct Cut {
    Codec codec;
    bool half;  // else the last byte
  };
  for (const Cut cut : {Cut{Codec::H264, false}, Cut{Codec::H264, true}, Cut{Codec::Hap, true},
                        Cut{Codec::Vp9, true}}) {
    const std::string path = dir / (std::string("clip") + codecInfo(cut.codec).extension);
    SigpipeIgnored sigpipe;
    VideoWriter writer;
    std::string error;
    ASSERT_TRUE(writer.start(encoderArguments("ffmpeg", path, 64, 36, 30, cut.codec), 64, 36, false, error)) << error;
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(writer.write(frame, error)) << error;
    ASSERT_TRUE(writer.finish(error)) << error;
    ASSERT_TRUE(verifyVideo("ffmpeg", path, cut.codec, 30, 64, 36, error)) << error;
    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, cut.half ? size / 2 : size - 1);
    EXPECT_FALSE(verifyVideo("ffmpeg", path, cut.codec, 30, 64, 36, error))
        << codecInfo(cut.codec).name << (cut.half ? " cut in half" : " without its last byte");
  }
}

// The check starts while the video does not exist yet, as it does beside a render, and reads
// the file as it is when finish() is called.
TEST(VideoIo, ACheckStartedEarlyReadsTheFinishedFile) {
  ScratchDir dir;
  const std::string path = dir / "clip.mov";
  VideoCheck check;
  std::string error;
  ASSERT_TRUE(check.start("ffmpeg", path, {Codec::Hap, 5, 64, 36}, error)) << error;
  SigpipeIgnored sigpipe;
  VideoWriter writer;
  ASSERT_TRUE(writer.start(encoderArguments("ffmpeg", path, 64, 36, 30, Codec::Hap), 64, 36, false, error)) << error;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(writer.write(Image(64, 36), error)) << error;
  ASSERT_TRUE(writer.finish(error)) << error;
  EXPECT_TRUE(check.finish(error)) << error;
}

// Premultiplied frames go to an alpha codec straight and come back premultiplied as they went;
// a file whose alpha plane is missing does not pass for one with alpha.
TEST(VideoIo, AlphaSurvivesTheRoundTrip) {
  ScratchDir dir;
  Image frame(64, 36);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint8_t alpha = uint8_t(x * 4), colour[4] = {uint8_t(alpha * 3 / 4), uint8_t(alpha / 2), 0, alpha};
      std::copy(colour, colour + 4, frame.at(x, y));
    }
  for (Codec codec : {Codec::HapAlpha, Codec::ProRes4444, Codec::Vp9}) {
    const std::string path = dir / (std::string("clip") + codecInfo(codec).extension);
    SigpipeIgnored sigpipe;
    VideoWriter writer;
    std::string error;
    ASSERT_TRUE(writer.start(encoderArguments("ffmpeg", path, 64, 36, 30, codec), 64, 36, true, error)) << error;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.write(frame, error)) << error;
    ASSERT_TRUE(writer.finish(error)) << error;
    EXPECT_TRUE(writer.sawTransparency());
    EXPECT_TRUE(verifyVideo("ffmpeg", path, codec, 3, 64, 36, error)) << codecInfo(codec).name << ": " << error;
    if (codec == Codec::Vp9) continue;  // ffmpeg's own VP9 decoder, which reads inputs, drops alpha

    VideoReader reader;
    Image back;
    ASSERT_TRUE(reader.open(decoderArguments("ffmpeg", path, 64, 36, 30), 64, 36, error)) << error;
    ASSERT_TRUE(reader.read(back, error)) << error;
    int worst = 0;
    for (size_t i = 0; i < back.pixels.size(); ++i)
      worst = std::max(worst, std::abs(int(back.pixels[i]) - int(frame.pixels[i])));
    EXPECT_LE(worst, 12) << codecInfo(codec).name;
  }
  // An opaque ProRes is not a ProRes 4444 with alpha, however whole.
  SigpipeIgnored sigpipe;
  VideoWriter writer;
  std::string error;
  ASSERT_TRUE(writer.start(encoderArguments("ffmpeg", dir / "opaque.mov", 64, 36, 30, Codec::ProRes), 64, 36, false,
                           error));
  ASSERT_TRUE(writer.write(frame, error) && writer.finish(error)) << error;
  EXPECT_TRUE(verifyVideo("ffmpeg", dir / "opaque.mov", Codec::ProRes, 1, 64, 36, error)) << error;
  EXPECT_FALSE(verifyVideo("ffmpeg", dir / "opaque.mov", Codec::ProRes4444, 1, 64, 36, error));
  EXPECT_EQ(error, "it reads back without its alpha plane");
}

// A clip whose sound is missing or cut short does not read back as a clip with its sound.
TEST(VideoIo, TheSoundReadsBackWithItsLength) {
  ScratchDir dir;
  for (const bool sound : {true, false}) {
    std::vector<std::string> make = {"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                     "testsrc=size=64x36:rate=30"};
    if (sound) make.insert(make.end(), {"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac"});
    make.insert(make.end(), {"-t", "1", "-y", dir / (sound ? "sound.mp4" : "silent.mp4")});
    Subprocess maker;
    std::string error;
    ASSERT_TRUE(maker.start(make, Subprocess::Pipe::ToStdin, error)) << error;
    ASSERT_TRUE(maker.finish().succeeded()) << maker.errorOutput();
  }
  std::string error;
  EXPECT_TRUE(verifyVideo("ffmpeg", dir / "sound.mp4", Codec::H264, 30, 64, 36, error, 1.0)) << error;
  EXPECT_FALSE(verifyVideo("ffmpeg", dir / "sound.mp4", Codec::H264, 30, 64, 36, error, 2.0));
  EXPECT_EQ(error.rfind("its sound lasts 1.0", 0), 0u) << error;
  EXPECT_NE(error.find(" s, not 2.000 s"), std::string::npos) << error;
  EXPECT_FALSE(verifyVideo("ffmpeg", dir / "silent.mp4", Codec::H264, 30, 64, 36, error, 1.0));
  EXPECT_EQ(error, "it has no sound");
  EXPECT_TRUE(verifyVideo("ffmpeg", dir / "silent.mp4", Codec::H264, 30, 64, 36, error)) << error;
}

// A child that takes no input and never ends: a signal to this process ends the write that
// waits for it and the wait for the child, which is stopped.
TEST(VideoIo, ASignalEndsAWriteIntoAStalledChildAndTheWaitForIt) {
  SigpipeIgnored sigpipe;
  for (const bool writing : {true, false}) {
    InterruptGuard guard;
    Subprocess child;
    std::string error;
    ASSERT_TRUE(child.start({"sleep", "60"}, Subprocess::Pipe::ToStdin, error)) << error;
    std::thread signaller([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      kill(getpid(), SIGTERM);
    });
    if (writing) {
      const std::vector<char> bytes(4 << 20);  // more than any pipe holds
      EXPECT_FALSE(child.writeAll(bytes.data(), bytes.size()));
      EXPECT_EQ(errno, EINTR);
    }
    const ExitStatus status = child.finish();
    signaller.join();
    EXPECT_EQ(interruptSignal(), SIGTERM);
    EXPECT_EQ(status.signal, SIGKILL);
    EXPECT_TRUE(status.killedHere);
    EXPECT_FALSE(child.running());
  }
  EXPECT_EQ(interruptSignal(), 0);  // no guard, nothing caught
}

}  // namespace
}  // namespace knt
