// A child program started without a shell: its arguments go to it exactly as given, never
// through a command line that something could reinterpret. One of its standard streams is a
// pipe to this process; what it writes on stderr is kept for error messages.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace knt {

class Subprocess {
 public:
  enum class Pipe {
    ToStdin,     // we write, the child reads its standard input
    FromStdout,  // the child writes its standard output, we read
  };

  Subprocess() = default;
  ~Subprocess();  // kills and reaps a child that is still running
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;

  // Starts argv[0] (looked up through PATH unless it contains "/") with exactly `argv`; the
  // other standard stream reads or writes /dev/null. False, with the reason, when the program
  // cannot be started (ENOENT when it is not found). SIGPIPE is at its default in the child.
  bool start(const std::vector<std::string>& argv, Pipe pipe, std::string& error);

  // Writes all `size` bytes to the child's stdin; false (with errno) when the child stopped
  // reading. The caller ignores SIGPIPE while writing (see SigpipeIgnored).
  bool writeAll(const void* data, size_t size);
  // Reads up to `size` bytes from the child's stdout, waiting for all of them unless the
  // stream ends first; returns the number read.
  size_t readFull(void* data, size_t size);

  // Closes our end of the pipe and waits for the child to end. Returns its exit code, or 128
  // plus the signal that ended it, or -1 when no child was started.
  int finish();
  // Ends the child at once (SIGKILL) unless it has ended already, and reaps it; returns what
  // finish() returns.
  int kill();

  bool running() const { return pid > 0; }
  // The last non-empty line the child wrote on stderr (at most 300 bytes); "" when none.
  std::string lastErrorLine() const;

 private:
  pid_t pid = -1;
  int pipeFd = -1;  // our end
  int logFd = -1;   // an unnamed file that receives the child's stderr
};

// Ignores SIGPIPE for as long as it lives, so that a child that dies while it is fed data
// makes write() fail with EPIPE instead of ending this process silently.
class SigpipeIgnored {
 public:
  SigpipeIgnored();
  ~SigpipeIgnored();
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  void* previous;  // struct sigaction
};

// A wait status as a reader understands it: "exit status N" or "killed by signal N".
std::string exitText(int code);

}  // namespace knt
