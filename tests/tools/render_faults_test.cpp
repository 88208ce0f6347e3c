// `kinetra render` against the faults a user's machine has: a full disk, an ffmpeg that dies,
// lies or says little, outputs that are symlinks or have their own mode, the longest names.
// Whatever happens, a file under a requested name is whole or as it was, nothing temporary
// is left, and the message names the cause.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "host/image.h"
#include "tests/tools/tool_run.h"
#include "media/pending_file.h"

namespace knt {
namespace {

// Small, quick clips: one bar at 120 bpm is 60 frames.
constexpr int CLIP_FRAMES = 60;
std::vector<std::string> renderArgs(std::vector<std::string> args) {
  args.insert(args.begin(), {"render", "--size", "64x36", "--bars", "1"});
  args.push_back("snow");
  return args;
}

// A 1 MiB file system for the full-disk cases: a tmpfs mounted on a scratch directory where
// this process may mount one (as root, which the tests run as here and on CI). Elsewhere, or
// with KINETRA_TEST_NO_MOUNT set, a plain directory where the disk's end is simulated: the
// tool's own writes fail once the space is used up, and ffmpeg is wrapped so that its output
// is cut there and it complains as it does on a full disk (and still ends well).
class SmallDisk {
 public:
  SmallDisk() {
    if (!std::getenv("KINETRA_TEST_NO_MOUNT"))
      mounted = mount("tmpfs", dir.path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0;
  }
  ~SmallDisk() {
    limitPendingWritesForTesting(-1);
    if (mounted) umount2(dir.path.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  std::string operator/(const std::string& name) const { return dir / name; }
  std::string path() const { return dir.path; }

  // Uses up the space but for about `bytes`.
  void leaveFree(long bytes) {
    if (mounted) {
      struct statvfs fs;
      ASSERT_EQ(statvfs(dir.path.c_str(), &fs), 0);
      const long available = long(fs.f_bavail * fs.f_frsize);
      ASSERT_GT(available, bytes);
      std::ofstream(dir / ".filler") << std::string(size_t(available - bytes), 'x');
      return;
    }
    limitPendingWritesForTesting(bytes);
    writeScript(scripts / "ffmpeg",
                "case \"$*\" in *framecrc*) exec ffmpeg \"$@\";; esac\n"
                "ffmpeg \"$@\" || exit\n"
                "for last; do :; done\n"
                "out=${last#file:}\n"
                "if [ $(wc -c < \"$out\") -gt " +
                    std::to_string(bytes) +
                    " ]; then\n"
                    "  truncate -s " +
                    std::to_string(bytes) +
                    " \"$out\"\n"
                    "  echo 'av_interleaved_write_frame(): No space left on device' >&2\n"
                    "fi");
  }
  // The ffmpeg to render with.
  std::string ffmpeg() const { return mounted ? "ffmpeg" : scripts / "ffmpeg"; }
  // The names on the disk, but for the filler.
  std::vector<std::string> entries(const std::string& sub = "") const {
    std::vector<std::string> names = dir.entries(sub);
    names.erase(std::remove(names.begin(), names.end(), ".filler"), names.end());
    return names;
  }

 private:
  ScratchDir dir, scripts;
  bool mounted = false;
};

TEST(RenderFaults, AFullDiskFailsTheRenderAndKeepsWhatWasThere) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // output names on the disk, written "@name"
    long freeBytes;
    std::string existing;  // a good file there before, which must stay as it was
    std::string message;   // the end of stderr, "@" for the disk; numbers stand for any
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"a contact sheet over a good one",
       {"--out", "@sheet.png"},
       4096,
       "sheet.png",
       "cannot write @/sheet.png: no space left on @; nothing was written",
       {"sheet.png"}},
      {"a GIF over a good one",
       {"--out", "@clip.gif"},
       8192,
       "clip.gif",
       "cannot write @/clip.gif: no space left on @; nothing was written",
       {"clip.gif"}},
      // The PNG frames that stand in for a video ffmpeg could not write would not fit either.
      {"an MP4 with a contact sheet",
       {"--out", "@clip.mp4", "--sheet", "@sheet.png"},
       8192,
       "",
       "cannot write @/clip.mp4: no space left on @; nothing was written",
       {}},
      {"PNG frames standing in for a video ffmpeg cannot make",
       {"--out", "@clip.mp4", "--ffmpeg", "@no-ffmpeg"},
       40000,
       "",
       "; keeping the frames as PNG failed too: cannot write @/clip-frames/frame-00007.png: no space left on "
       "@/clip-frames; nothing was written",
       {}},
      {"PNG frames asked for",
       {"--out", "@frames/"},
       40000,
       "",
       "cannot write @/frames/frame-00007.png: no space left on @/frames; kept 7 of 60 frames in @/frames/",
       {"frames"}},
  };
  for (const Case& c : cases) {
    SmallDisk disk;
    const std::string good = "a good file from before";
    if (!c.existing.empty()) std::ofstream(disk / c.existing) << good;
    disk.leaveFree(c.freeBytes);
    std::vector<std::string> args = {"--ffmpeg", disk.ffmpeg()};
    for (const std::string& a : c.args) args.push_back(a[0] == '@' ? disk / a.substr(1) : a);
    const ToolRun r = runKinetra(renderArgs(args));

    EXPECT_EQ(r.code, 1) << c.what << "\n" << r.err;
    EXPECT_NE(withoutNumbers(r.err).find(withoutNumbers(withPath(c.message, disk.path())) + "\n"), std::string::npos)
        << c.what << "\n"
        << r.err;
    EXPECT_EQ(disk.entries(), c.entries) << c.what;
    if (!c.existing.empty()) {
      EXPECT_EQ(fileBytes(disk / c.existing), good) << c.what;
    }
    EXPECT_TRUE(temporaryFilesUnder(disk.path()).empty()) << c.what;
    if (c.entries == std::vector<std::string>{"frames"}) {
      // The frames that are said to be kept are there, each of them whole.
      const size_t kept = disk.entries("frames").size();
      EXPECT_GT(kept, 0u);
      EXPECT_NE(r.err.find("kept " + std::to_string(kept) + " of 60 frames"), std::string::npos) << r.err;
      expectWholePngs(disk / "frames", 64, 36);
    }
  }
}

TEST(RenderFaults, AnFfmpegThatFailsOrLiesGivesWayToPngFramesAndSaysWhy) {
  struct Case {
    const char* what;
    const char* output;
    std::string script;   // run for every call but ffmpeg's reading back, which is the real one
    std::string message;  // in stderr
  };
  const Case cases[] = {
      {"exit status 255", "clip.mp4",
       "head -c 20000 >/dev/null; echo 'Error initializing output stream' >&2; exit 255",
       "ffmpeg stopped taking frames (exit status 255): Error initializing output stream"},
      {"killed by a signal it did not get from us", "clip.mp4", "head -c 20000 >/dev/null; kill -9 $$",
       "ffmpeg stopped taking frames (killed by signal 9"},
      {"an error followed by generic lines", "clip.mp4",
       "cat >/dev/null; echo \"Stream map '0:v:0' matches no streams.\" >&2\n"
       "echo \"To ignore this, add a trailing '?' to the map.\" >&2; exit 1",
       "ffmpeg failed (exit status 1): Stream map '0:v:0' matches no streams.;"},
      {"success without a file", "clip.mp4", "cat >/dev/null",
       "ffmpeg ended well, but what it wrote does not read back whole: it is empty;"},
      {"success with half a file", "clip.mp4",
       "ffmpeg \"$@\" || exit\nfor last; do :; done\nout=${last#file:}\n"
       "truncate -s $(( $(wc -c < \"$out\") / 2 )) \"$out\"",
       "ffmpeg ended well, but what it wrote does not read back whole: "},
      // The contact sheet is complete after the palette's pass; only the frames are rendered
      // again.
      {"a GIF that fails in its second pass", "clip.gif",
       "case \"$*\" in *paletteuse*) cat >/dev/null; echo 'muxer gave up' >&2; exit 1;; esac\nexec ffmpeg \"$@\"",
       "ffmpeg failed (exit status 1): muxer gave up; the frames are kept as PNG in "},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string good = "a good file from before";
    std::ofstream(dir / c.output) << good;
    writeScript(dir / "ffmpeg", "case \"$*\" in *framecrc*) exec ffmpeg \"$@\";; esac\n" + c.script);
    // Frames large enough that the clip outgrows the pipe to the encoder, so that an encoder
    // that dies early is found out by a write.
    const ToolRun r = runKinetra(renderArgs(
        {"--size", "160x90", "--ffmpeg", dir / "ffmpeg", "--out", dir / c.output, "--sheet", dir / "sheet.png"}));

    EXPECT_EQ(r.code, 1) << c.what;
    EXPECT_NE(r.err.find("kinetra: could not write " + dir / c.output + ": " + c.message), std::string::npos)
        << c.what << "\n"
        << r.err;
    EXPECT_NE(r.err.find("the frames are kept as PNG in " + dir / "clip-frames/"), std::string::npos) << r.err;
    EXPECT_EQ(fileBytes(dir / c.output), good) << c.what;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"clip-frames", c.output, "ffmpeg", "sheet.png"})) << c.what;
    EXPECT_EQ(dir.entries("clip-frames").size(), size_t(CLIP_FRAMES)) << c.what;
    EXPECT_TRUE(temporaryFilesUnder(dir.path).empty()) << c.what;
  }
}

TEST(RenderFaults, ReplacingAnOutputKeepsWhatItIs) {
  ScratchDir dir;
  const mode_t umaskWas = umask(022);
  // A private sheet stays private.
  std::ofstream(dir / "private.png") << "old";
  ASSERT_EQ(chmod((dir / "private.png").c_str(), 0600), 0);
  // A GIF that is a symlink into another directory: the link stays, its target is replaced.
  ASSERT_TRUE(std::filesystem::create_directory(dir / "real"));
  std::ofstream(dir / "real/clip.gif") << "old";
  ASSERT_EQ(symlink("real/clip.gif", (dir / "link.gif").c_str()), 0);
  // The longest names a file system takes, counting the extension.
  const long limit = pathconf(dir.path.c_str(), _PC_NAME_MAX);
  const std::string longGif = std::string(size_t(limit) - 4, 'g') + ".gif";
  const std::string longSheet = std::string(size_t(limit) - 4, 's') + ".png";

  for (const auto& outputs : std::vector<std::vector<std::string>>{{"--out", dir / "private.png"},
                                                                    {"--out", dir / "link.gif"},
                                                                    {"--out", dir / longGif, "--sheet", dir / longSheet}}) {
    const ToolRun r = runKinetra(renderArgs(outputs));
    EXPECT_EQ(r.code, 0) << outputs[1] << "\n" << r.err;
  }
  umask(umaskWas);

  struct stat info;
  ASSERT_EQ(stat((dir / "private.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  Image sheet;
  EXPECT_TRUE(loadImage(dir / "private.png", sheet));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.gif"));
  EXPECT_EQ(fileBytes(dir / "real/clip.gif").rfind("GIF89a", 0), 0u);
  EXPECT_EQ(fileBytes(dir / longGif).rfind("GIF89a", 0), 0u);
  EXPECT_TRUE(loadImage(dir / longSheet, sheet));
  EXPECT_EQ(dir.entries().size(), 5u);
  EXPECT_TRUE(temporaryFilesUnder(dir.path).empty());
}

}  // namespace
}  // namespace knt
