// What the benchmark programs that run the kinetra tool share: their command line (the tool to
// run, the one built beside them unless a path is given, and the numbers that follow, in
// order) and starting the tool.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

extern char** environ;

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

// Starts the program args[0] with exactly `args`, its stdout to /dev/null; its pid, or -1
// when it cannot start.
inline pid_t startQuietly(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}
