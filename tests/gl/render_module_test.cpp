// `kinetra render --module`: the built module, loaded as a host loads it, renders the bytes the
// plug-in inside the tool renders. Both get their time only as a host gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/tool_run.h"

namespace knt {
namespace {

TEST(RenderModule, TheBuiltModuleRendersTheBuiltInPluginsBytes) {
  // A step timed in seconds, beat-timed motion and the cover's easing: everything that ran on
  // the machine's clock in a module before it was given the host's time.
  ScratchDir dir;
  for (const std::string sub : {"inside/", "module/"}) {
    std::vector<std::string> args = {"render", "--size", "64x36", "--bars", "1", "--out", dir / sub};
    if (sub == "module/") args.insert(args.end(), {"--module", KINETRA_MODULE_PATH});
    args.push_back("lia sang phải trong 1 giây > zoom đập theo nhịp, xoay chậm");
    const ToolRun r = runKinetra(args);
    ASSERT_EQ(r.code, 0) << sub << ": " << r.err;
  }
  const std::vector<std::string> frames = dir.entries("inside");
  ASSERT_EQ(frames, dir.entries("module"));
  ASSERT_EQ(frames.size(), 60u);
  for (const std::string& name : frames)
    EXPECT_TRUE(fileBytes(dir / ("inside/" + name)) == fileBytes(dir / ("module/" + name))) << name;
}

}  // namespace
}  // namespace knt
