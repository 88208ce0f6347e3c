// Outputs appear under their name only when complete, and replacing a file keeps what it is.
#include "media/pending_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/scratch_files.h"

namespace knt {
namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string, since
// the stream iterator starts at its end.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes `text` through a PendingFile for `path` and commits it.
void replace(const std::string& path, const std::string& text) {
  // The steps must run as create, write, commit; a failing ASSERT returns from this helper only,
  // so the calling test goes on and its later checks report the damage.
  PendingFile file;
  std::string error;
  ASSERT_TRUE(file.create(path, error)) << error;
  ASSERT_TRUE(file.write(text.data(), text.size(), error)) << error;
  ASSERT_TRUE(file.commit(error)) << error;
}

// Keeps the permission bits plus setuid, setgid and sticky, and drops the file-type bits; stat
// follows symlinks, so a link reports its target's mode, and a path that cannot be stat'ed gives
// 0.
mode_t modeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(PendingFile, TheFinalNameAppearsOnlyOnCommit) {
  ScratchDir dir;
  const std::string target = dir / "clip.mp4";
  std::ofstream(target) << "old";
  std::string error;
  {
    PendingFile file;
    ASSERT_TRUE(file.create(target, error)) << error;
    EXPECT_EQ(directoryOf(file.temporaryPath()), dir.path);
    // rfind from position 0 can only match at the start, so this is a prefix test: the temporary
    // is the target's name with a leading dot and a ".tmp-" suffix, in the same directory.
    EXPECT_EQ(file.temporaryPath().rfind(dir / ".clip.mp4.tmp-", 0), 0u);
    ASSERT_TRUE(file.write("new", 3, error)) << error;
    EXPECT_EQ(contents(target), "old");
    ASSERT_TRUE(file.commit(error)) << error;
  }
  EXPECT_EQ(contents(target), "new");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"clip.mp4"});
}

// Two files pending for one target get distinct temporaries; after a's discard only b's temporary
// is left, and b going out of scope uncommitted removes it too.
TEST(PendingFile, AnUncommittedFileLeavesNothing) {
  ScratchDir dir;
  std::string error;
  {
    PendingFile a, b;
    ASSERT_TRUE(a.create(dir / "x.gif", error));
    ASSERT_TRUE(b.create(dir / "x.gif", error));
    EXPECT_NE(a.temporaryPath(), b.temporaryPath());
    ASSERT_TRUE(a.write("partial", 7, error));
    a.discard();
    EXPECT_EQ(dir.entries().size(), 1u);
  }
  EXPECT_TRUE(dir.entries().empty());

  PendingFile nowhere;
  // Creating in a directory that does not exist fails, and the error carries the system's own
  // message.
  EXPECT_FALSE(nowhere.create(dir / "missing/x.gif", error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(PendingFile, AFullDiskFailsTheWriteAndNamesTheCause) {
  ScratchDir dir;
  std::ofstream(dir / "sheet.png") << "good";
  std::string error;
  {
    PendingFile file;
    ASSERT_TRUE(file.create(dir / "sheet.png", error)) << error;
    // Lets five bytes through, then fails further writes as a full disk would; -1 lifts the limit
    // again right after the failing write.
    limitPendingWritesForTesting(5);
    EXPECT_TRUE(file.write("12345", 5, error));
    EXPECT_FALSE(file.write("6", 1, error));
    limitPendingWritesForTesting(-1);
    EXPECT_EQ(error, "cannot write " + dir / "sheet.png" + ": no space left on " + dir.path);
  }
  // The failed write left the old file as it was, with no temporary beside it.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"sheet.png"});
  EXPECT_EQ(contents(dir / "sheet.png"), "good");
  // For ENOSPC the text names the directory of the path, "/" for a file at the root; other errors
  // give the system's message.
  EXPECT_EQ(writeErrorText("out/a.gif", ENOSPC), "no space left on out");
  EXPECT_EQ(writeErrorText("/a.gif", ENOSPC), "no space left on /");
  EXPECT_EQ(writeErrorText("out/a.gif", EACCES), "Permission denied");
}

TEST(PendingFile, ReplacingKeepsTheModeOfTheFileReplaced) {
  ScratchDir dir;
  // A fixed umask of 022 makes the mode of a newly made file predictable; the old umask is put
  // back at the end.
  const mode_t umaskWas = umask(022);
  replace(dir / "fresh.png", "new");
  EXPECT_EQ(modeOf(dir / "fresh.png"), 0644u);  // 0666 less the umask, as for any new file
  // 0444 shows that a file without write permission is still replaced, and keeps its mode.
  for (const mode_t mode : {0600u, 0640u, 0444u, 0755u}) {
    const std::string path = dir / ("kept-" + std::to_string(mode) + ".png");
    std::ofstream(path) << "old";
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    replace(path, "new");
    EXPECT_EQ(contents(path), "new") << std::oct << mode;
    EXPECT_EQ(modeOf(path), mode) << std::oct << mode;
  }
  umask(umaskWas);
}

TEST(PendingFile, ASymlinkIsWrittenThrough) {
  ScratchDir dir;
  ASSERT_TRUE(std::filesystem::create_directory(dir / "real"));
  std::ofstream(dir / "real/clip.gif") << "old";
  ASSERT_EQ(chmod((dir / "real/clip.gif").c_str(), 0600), 0);
  // chain.gif leads to link.gif, which leads to real/clip.gif; relative link targets resolve from
  // the link's own directory.
  ASSERT_EQ(symlink("real/clip.gif", (dir / "link.gif").c_str()), 0);  // relative to the link
  ASSERT_EQ(symlink((dir / "link.gif").c_str(), (dir / "chain.gif").c_str()), 0);
  ASSERT_EQ(symlink("real/later.gif", (dir / "dangling.gif").c_str()), 0);

  replace(dir / "chain.gif", "new");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain.gif"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.gif"));
  EXPECT_EQ(contents(dir / "real/clip.gif"), "new");
  EXPECT_EQ(modeOf(dir / "real/clip.gif"), 0600u);
  // A link to a file that does not exist yet makes that file.
  replace(dir / "dangling.gif", "made");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.gif"));
  EXPECT_EQ(contents(dir / "real/later.gif"), "made");
  // Exactly two names in real: no temporary is left where the final file lives.
  EXPECT_EQ(dir.entries("real"), (std::vector<std::string>{"clip.gif", "later.gif"}));

  ASSERT_EQ(symlink("loop-b", (dir / "loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", (dir / "loop-b").c_str()), 0);
  PendingFile loop;
  std::string error;
  // A symlink loop fails create with the system's ELOOP message.
  EXPECT_FALSE(loop.create(dir / "loop-a", error));
  EXPECT_NE(error.find("Too many levels of symbolic links"), std::string::npos) << error;
}

TEST(PendingFile, TheLongestLegalNameCanBeWritten) {
  ScratchDir dir;
  const long limit = pathconf(dir.path.c_str(), _PC_NAME_MAX);
  ASSERT_GT(limit, 20);
  // The longest name there is, and one whose end, where the temporary name is cut, is made
  // of two-byte characters, none of which may be split.
  const std::string longest = std::string(size_t(limit) - 4, 'a') + ".gif";
  // With a limit of 255: 251 a's plus ".gif", and 211 b's plus 40 bytes of é plus ".gif", both 255
  // bytes.
  std::string accented = std::string(size_t(limit) - 44, 'b');
  for (int i = 0; i < 20; ++i) accented += "\xc3\xa9";  // é
  accented += ".gif";
  for (const std::string& name : {longest, accented}) {
    PendingFile file;
    std::string error;
    ASSERT_TRUE(file.create(dir / name, error)) << error;
    const std::string temporary = file.temporaryPath().substr(dir.path.size() + 1);
    EXPECT_LE(temporary.size(), size_t(limit));
    EXPECT_NE(temporary.find(".tmp-"), std::string::npos);
    // No lone lead byte 0xc3 right before ".tmp-", so the cut did not split an é.
    EXPECT_EQ(temporary.find("\xc3.tmp-"), std::string::npos);
    ASSERT_TRUE(file.commit(error)) << error;
  }
  EXPECT_EQ(dir.entries().size(), 2u);
}

TEST(PendingFile, DirectoriesAreMadeWithTheirParents) {
  ScratchDir dir;
  std::string error;
  // Makes missing parents, and a second call on an existing directory still succeeds.
  EXPECT_TRUE(makeDirectories(dir / "a/b/c", error)) << error;
  EXPECT_TRUE(makeDirectories(dir / "a/b/c", error)) << error;
  std::ofstream(dir / "file") << "x";
  // Fails when the path, or any of its parents, is a regular file.
  EXPECT_FALSE(makeDirectories(dir / "file", error));
  EXPECT_FALSE(makeDirectories(dir / "file/sub", error));
  EXPECT_EQ(directoryOf("out/render.mp4"), "out");
  EXPECT_EQ(directoryOf("render.mp4"), "");
  EXPECT_EQ(directoryOf("/render.mp4"), "/");
  // Repeated slashes collapse: "a//b" gives "a"; a name without a slash gives "".
  EXPECT_EQ(directoryOf("a//b"), "a");
}

}  // namespace
}  // namespace knt
