// Outputs appear under their name only when complete.
#include "tools/pending_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/tools/tool_run.h"

namespace knt {
namespace {

// The temporary file lives beside the target under a hidden ".clip.mp4.tmp-" name, and the target
// keeps its old content until commit.
TEST(PendingFile, TheFinalNameAppearsOnlyOnCommit) {
  ScratchDir dir;
  const std::string target = dir / "clip.mp4";
  std::ofstream(target) << "old";
  std::string error;
  {
    PendingFile file;
    ASSERT_TRUE(file.create(target, error)) << error;
    EXPECT_EQ(directoryOf(file.temporaryPath()), dir.path);
    EXPECT_EQ(file.temporaryPath().rfind(dir / ".clip.mp4.tmp-", 0), 0u);
    std::ofstream(file.temporaryPath()) << "new";
    std::ifstream before(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "old");
    ASSERT_TRUE(file.commit(error)) << error;
  }
  std::ifstream after(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), "new");
  // No temporary is left behind after commit.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"clip.mp4"});
}

TEST(PendingFile, AnUncommittedFileLeavesNothing) {
  ScratchDir dir;
  std::string error;
  {
    PendingFile a, b;
    ASSERT_TRUE(a.create(dir / "x.gif", error));
    // Two pending files for one target get distinct temporary names.
    ASSERT_TRUE(b.create(dir / "x.gif", error));
    EXPECT_NE(a.temporaryPath(), b.temporaryPath());
    std::ofstream(a.temporaryPath()) << "partial";
    // discard removes a's temporary, while b's remains.
    a.discard();
    EXPECT_EQ(dir.entries().size(), 1u);
  }
  // Leaving the scope without commit removes b's temporary too.
  EXPECT_TRUE(dir.entries().empty());

  PendingFile nowhere;
  // create fails when the directory is missing, and the system's message lands in error.
  EXPECT_FALSE(nowhere.create(dir / "missing/x.gif", error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(PendingFile, DirectoriesAreMadeWithTheirParents) {
  ScratchDir dir;
  std::string error;
  EXPECT_TRUE(makeDirectories(dir / "a/b/c", error)) << error;
  // A directory that already exists is not an error.
  EXPECT_TRUE(makeDirectories(dir / "a/b/c", error)) << error;
  std::ofstream(dir / "file") << "x";
  // A path that is a file, or that runs through one, fails.
  EXPECT_FALSE(makeDirectories(dir / "file", error));
  EXPECT_FALSE(makeDirectories(dir / "file/sub", error));
  EXPECT_EQ(directoryOf("out/render.mp4"), "out");
  // A bare name has no directory, root stays "/", and doubled slashes count as one.
  EXPECT_EQ(directoryOf("render.mp4"), "");
  EXPECT_EQ(directoryOf("/render.mp4"), "/");
  EXPECT_EQ(directoryOf("a//b"), "a");
}

}  // namespace
}  // namespace knt
