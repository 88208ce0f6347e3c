/*
 * Starts a child with posix_spawnp, wiring one end of a close-on-exec pipe to its stdin or stdout,
 * /dev/null to the other of the two, and an unlinked temporary file to its stderr. The other
 * methods share pid, pipeFd and logFd: writeAll and readFull loop over pipeFd, finish closes it
 * before reaping so that a child reading stdin sees end of input, and kill sends SIGKILL before
 * calling finish. lastErrorLine reads the tail of the log file. SigpipeIgnored swaps the SIGPIPE
 * disposition for its lifetime.
 */
#include "tools/subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace knt {

namespace {

void closeFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// An unnamed temporary file, closed on exec.
int openLogFile() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; mkostemp replaces the six X's to make the name unique.
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/kinetra-ffmpeg-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  // Unlinking at once leaves the file reachable only through fd, so it is removed when the last
  // descriptor closes.
  if (fd >= 0) unlink(name.data());
  return fd;
}

}  // namespace

Subprocess::~Subprocess() {
  kill();
  closeFd(logFd);
}

bool Subprocess::start(const std::vector<std::string>& argv, Pipe pipe, std::string& error) {
  // A second start first kills and reaps any child still running and drops its log.
  kill();
  closeFd(logFd);
  if (argv.empty()) {
    error = "no program given";
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  const int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
  logFd = openLogFile();
  const int childEnd = pipe == Pipe::ToStdin ? fds[0] : fds[1];
  pipeFd = pipe == Pipe::ToStdin ? fds[1] : fds[0];

  // dup2 onto 0, 1 and 2 clears close-on-exec there; every other descriptor of ours, including
  // the pipes of other children, stays closed in the child.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // If /dev/null cannot be opened, the child's pipe end is duplicated onto the other stream as
  // well.
  const int other = nullFd >= 0 ? nullFd : childEnd;
  posix_spawn_file_actions_adddup2(&actions, pipe == Pipe::ToStdin ? childEnd : other, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe == Pipe::FromStdout ? childEnd : other, 1);
  if (logFd >= 0) posix_spawn_file_actions_adddup2(&actions, logFd, 2);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child gets SIGPIPE, SIGINT and SIGTERM at their default actions and no blocked signals,
  // whatever this process ignores or masks.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = -1;
  const int rc = posix_spawnp(&child, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // Our copy of the child's end is closed so that only the child holds it, and end of file or
  // EPIPE reaches us when it ends.
  close(childEnd);
  if (nullFd >= 0) close(nullFd);
  if (rc != 0) {
    error = "cannot run \"" + argv[0] + "\": " + std::strerror(rc);
    closeFd(pipeFd);
    closeFd(logFd);
    // errno carries posix_spawnp's code, so callers can tell ENOENT from other failures.
    errno = rc;
    return false;
  }
  pid = child;
  return true;
}

bool Subprocess::writeAll(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    if (pipeFd < 0) {
      errno = EPIPE;
      return false;
    }
    const ssize_t n = write(pipeFd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= size_t(n);
  }
  return true;
}

size_t Subprocess::readFull(void* data, size_t size) {
  char* p = static_cast<char*>(data);
  size_t done = 0;
  while (done < size && pipeFd >= 0) {
    const ssize_t n = read(pipeFd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

int Subprocess::finish() {
  closeFd(pipeFd);
  if (pid <= 0) return -1;
  int status = 0;
  pid_t r;
  do r = waitpid(pid, &status, 0);
  while (r < 0 && errno == EINTR);
  pid = -1;
  if (r < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A death by signal is reported as 128 plus its number: SIGKILL (9) gives 137, which exitText
  // turns back into a signal.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int Subprocess::kill() {
  if (pid > 0) ::kill(pid, SIGKILL);
  return finish();
}

std::string Subprocess::lastErrorLine() const {
  if (logFd < 0) return "";
  const off_t end = lseek(logFd, 0, SEEK_END);
  if (end <= 0) return "";
  // Only the last 4096 bytes are read. Trailing newlines, carriage returns and spaces are then
  // trimmed, so the text after the last line break is the final non-empty line.
  const off_t start = std::max<off_t>(0, end - 4096);
  std::string text(size_t(end - start), '\0');
  const ssize_t n = pread(logFd, &text[0], text.size(), start);
  text.resize(n > 0 ? size_t(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const size_t cut = text.find_last_of("\r\n");
  std::string line = cut == std::string::npos ? text : text.substr(cut + 1);
  if (line.size() > 300) line = line.substr(0, 300);
  return line;
}

std::string exitText(int code) {
  if (code < 0) return "no exit status";
  if (code > 128) return "killed by signal " + std::to_string(code - 128);
  return "exit status " + std::to_string(code);
}

SigpipeIgnored::SigpipeIgnored() {
  auto* old = new struct sigaction;
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, old);
  previous = old;
}

SigpipeIgnored::~SigpipeIgnored() {
  auto* old = static_cast<struct sigaction*>(previous);
  sigaction(SIGPIPE, old, nullptr);
  delete old;
}

}  // namespace knt
