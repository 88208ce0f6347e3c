// The command line of the benchmark programs that run the kinetra tool: the tool to run (the
// one built beside them unless a path is given) and the numbers that follow, in order.
#pragma once

#include <string>
#include <vector>

struct ToolArguments {
  std::string kinetra = KINETRA_TOOL;
  std::vector<int> numbers;
};

inline ToolArguments toolArguments(int argc, char** argv) {
  ToolArguments a;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos)
      a.numbers.push_back(std::stoi(arg));
    else
      a.kinetra = arg;
  }
  return a;
}
