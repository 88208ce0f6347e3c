// A child program started without a shell: its arguments go to it exactly as given, never
// through a command line that something could reinterpret. One of its standard streams is a
// pipe to this process; what it writes on stderr is kept for error messages. Nothing here
// blocks past a signal caught by an InterruptGuard: a pending write, read or wait gives up,
// and a wait stops the child first.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace knt {

// How a child ended.
struct ExitStatus {
  int code = -1;             // its exit code when it exited, else -1
  int signal = 0;            // the signal that ended it, else 0
  bool killedHere = false;   // this process stopped it (Subprocess::stop or an interruption)
  bool outOfMemory = false;  // SIGKILL from elsewhere while the kernel's OOM killer struck

  bool succeeded() const { return code == 0; }
};

// A child's end as a reader understands it: "exit status 255", "killed by signal 11
// (Segmentation fault)", "out of memory (the kernel killed it)", ...
std::string exitText(const ExitStatus& status);

class Subprocess {
 public:
  enum class Pipe {
    ToStdin,     // we write, the child reads its standard input
    FromStdout,  // the child writes its standard output, we read
    Both,        // both of the above
  };

  Subprocess() = default;
  ~Subprocess();  // kills and reaps a child that is still running
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;

  // Starts argv[0] (looked up through PATH unless it contains "/") with exactly `argv`; a
  // standard stream without a pipe reads or writes /dev/null. False, with the reason, when the
  // program cannot be started (ENOENT when it is not found). SIGPIPE is at its default in the
  // child, whose environment is ours with each "NAME=value" of `environment` set on top.
  bool start(const std::vector<std::string>& argv, Pipe pipe, std::string& error,
             const std::vector<std::string>& environment = {});

  // Writes all `size` bytes to the child's stdin; false with errno EPIPE when the child
  // stopped reading, or EINTR when this process was interrupted. The caller ignores SIGPIPE
  // while writing (see SigpipeIgnored).
  bool writeAll(const void* data, size_t size);
  // Reads up to `size` bytes from the child's stdout, waiting for all of them unless the
  // stream ends or this process is interrupted first; returns the number read.
  size_t readFull(void* data, size_t size);
  // Closes the child's standard input: it reads the end of it.
  void closeInput();

  // Closes our ends of the pipes and waits for the child to end (an interruption stops it).
  ExitStatus finish();
  // Closes our ends of the pipes, gives the child up to `graceMs` to end by itself, then kills
  // it (SIGKILL); reaps it either way.
  ExitStatus stop(int graceMs = 0);

  bool running() const { return pid > 0; }
  // The end of what the child wrote on stderr (at most 16 KiB); "" when nothing.
  std::string errorOutput() const;

 private:
  ExitStatus end(int graceMs);  // graceMs < 0: no limit

  pid_t pid = -1;
  int inputFd = -1, outputFd = -1;  // our ends of the pipes, non-blocking; -1 for none
  int logFd = -1;   // an unnamed file that receives the child's stderr
  long oomKillsAtStart = 0;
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

}  // namespace knt
