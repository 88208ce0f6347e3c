// Runs the kinetra tool in-process with its output captured, for the tool's tests (with the
// scratch files they write).
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_files.h"
#include "tools/commands.h"

namespace knt {

struct ToolRun {
  int code;
  std::string out, err;
};

inline ToolRun runKinetra(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
  std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
  const int code = runTool(args);
  std::cout.rdbuf(oldOut);
  std::cerr.rdbuf(oldErr);
  return {code, out.str(), err.str()};
}

}  // namespace knt
