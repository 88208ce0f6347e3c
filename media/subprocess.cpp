#include "media/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "media/interrupt.h"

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
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/kinetra-ffmpeg-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.data());
  return fd;
}

// Our environment with each "NAME=value" of `settings` in place of the variable of that name.
std::vector<std::string> childEnvironment(const std::vector<std::string>& settings) {
  std::vector<std::string> result;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('=') + 1);
    const bool replaced = std::any_of(settings.begin(), settings.end(),
                                      [&](const std::string& s) { return s.compare(0, name.size(), name) == 0; });
    if (!replaced) result.push_back(variable);
  }
  result.insert(result.end(), settings.begin(), settings.end());
  return result;
}

// A pipe of 1 MiB (the most an unprivileged process may ask for) passes a video frame in a
// few writes instead of dozens, each of which may switch to the child and back.
constexpr int PIPE_BYTES = 1 << 20;

// How often a wait for a child looks whether it has ended.
constexpr int WAIT_POLL_MS = 10;

// Waits until `fd` is ready for `events` or this process is interrupted; false when
// interrupted.
bool awaitReady(int fd, short events) {
  struct pollfd fds[2] = {{fd, events, 0}, {interruptFd(), POLLIN, 0}};
  while (interruptSignal() == 0) {
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return true;  // let the call itself fail
    if (fds[0].revents != 0) return true;
  }
  errno = EINTR;
  return false;
}

// The kernel's count of processes its OOM killer has ended since boot; -1 when unknown.
long oomKillCount() {
  std::ifstream vmstat("/proc/vmstat");
  std::string name;
  long value = 0;
  while (vmstat >> name >> value)
    if (name == "oom_kill") return value;
  return -1;
}

// Starts argv[0] with `in`, `out` and `err` (each -1 for none) as its standard streams, with
// SIGPIPE, SIGINT and SIGTERM at their defaults and no signal blocked, and with our environment
// and each "NAME=value" of `environment` set on top. Returns posix_spawnp's result, 0 when the
// child runs.
int spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int in, int out, int err,
          pid_t& child) {
  // dup2 onto 0, 1 and 2 clears close-on-exec there; every other descriptor of ours, including
  // the pipes of other children, stays closed in the child.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, 0);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
  if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, 2);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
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
  std::vector<std::string> variables;
  std::vector<char*> envp;
  if (!environment.empty()) {
    variables = childEnvironment(environment);
    for (const std::string& v : variables) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
  }
  const int rc =
      posix_spawnp(&child, args[0], &actions, &attributes, args.data(), envp.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return rc;
}

}  // namespace

Subprocess::~Subprocess() {
  stop();
  closeFd(logFd);
}

bool Subprocess::start(const std::vector<std::string>& argv, Pipe pipe, std::string& error,
                       const std::vector<std::string>& environment) {
  stop();
  closeFd(logFd);
  if (argv.empty()) {
    error = "no program given";
    return false;
  }
  // Our ends of the pipes: inputFd writes the child's standard input, outputFd reads its
  // standard output. A stream without a pipe is /dev/null.
  const bool writes = pipe != Pipe::FromStdout, reads = pipe != Pipe::ToStdin;
  int toChild[2] = {-1, -1}, fromChild[2] = {-1, -1};
  if ((writes && pipe2(toChild, O_CLOEXEC) != 0) || (reads && pipe2(fromChild, O_CLOEXEC) != 0)) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
      if (fd >= 0) close(fd);
    return false;
  }
  const int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
  logFd = openLogFile();
  const int childIn = writes ? toChild[0] : nullFd, childOut = reads ? fromChild[1] : nullFd;
  inputFd = toChild[1];
  outputFd = fromChild[0];
  for (int fd : {inputFd, outputFd}) {
    if (fd < 0) continue;
    // Our ends never block, so that waiting on them can also watch for an interruption.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
#ifdef F_SETPIPE_SZ
    fcntl(fd, F_SETPIPE_SZ, PIPE_BYTES);  // a smaller pipe still works
#endif
  }

  pid_t child = -1;
  const int rc = spawn(argv, environment, childIn, childOut, logFd, child);
  for (int fd : {toChild[0], fromChild[1], nullFd})
    if (fd >= 0) close(fd);
  if (rc != 0) {
    error = "cannot run \"" + argv[0] + "\": " + std::strerror(rc);
    closeFd(inputFd);
    closeFd(outputFd);
    closeFd(logFd);
    errno = rc;
    return false;
  }
  pid = child;
  oomKillsAtStart = oomKillCount();
  return true;
}

bool Subprocess::writeAll(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    if (inputFd < 0) {
      errno = EPIPE;
      return false;
    }
    const ssize_t n = write(inputFd, p, size);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        if (!awaitReady(inputFd, POLLOUT)) return false;
        continue;
      }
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
  while (done < size && outputFd >= 0) {
    const ssize_t n = read(outputFd, p + done, size - done);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      if (!awaitReady(outputFd, POLLIN)) break;
      continue;
    }
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

void Subprocess::closeInput() { closeFd(inputFd); }

ExitStatus Subprocess::finish() { return end(-1); }

ExitStatus Subprocess::stop(int graceMs) { return end(std::max(0, graceMs)); }

ExitStatus Subprocess::end(int graceMs) {
  closeFd(inputFd);
  closeFd(outputFd);
  if (pid <= 0) return {};
  // Polled rather than blocking, so that an interruption or the grace period ends the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, graceMs));
  bool killed = false;
  int status = 0;
  pid_t r;
  while ((r = waitpid(pid, &status, killed ? 0 : WNOHANG)) == 0 || (r < 0 && errno == EINTR)) {
    if (killed) continue;
    if (interruptSignal() != 0 || (graceMs >= 0 && std::chrono::steady_clock::now() >= deadline)) {
      ::kill(pid, SIGKILL);
      killed = true;
      continue;
    }
    struct pollfd wake = {interruptFd(), POLLIN, 0};
    poll(&wake, 1, WAIT_POLL_MS);
  }
  pid = -1;
  ExitStatus result;
  if (r < 0) return result;
  result.killedHere = killed;
  if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    // SIGKILL that did not come from us is what the OOM killer sends; it is only called out
    // of memory when the kernel's count of OOM kills went up meanwhile.
    const long oomKills = oomKillCount();
    result.outOfMemory = result.signal == SIGKILL && !killed && oomKillsAtStart >= 0 && oomKills > oomKillsAtStart;
  }
  return result;
}

std::string Subprocess::errorOutput() const {
  if (logFd < 0) return "";
  const off_t end = lseek(logFd, 0, SEEK_END);
  if (end <= 0) return "";
  const off_t start = std::max<off_t>(0, end - 16384);
  std::string text(size_t(end - start), '\0');
  const ssize_t n = pread(logFd, &text[0], text.size(), start);
  text.resize(n > 0 ? size_t(n) : 0);
  return text;
}

std::string exitText(const ExitStatus& status) {
  if (status.code >= 0) return "exit status " + std::to_string(status.code);
  if (status.signal == 0) return "no exit status";
  if (status.outOfMemory) return "out of memory: the kernel killed it";
  std::string text = "killed by signal " + std::to_string(status.signal) + " (" + strsignal(status.signal) + ")";
  if (status.signal == SIGKILL && !status.killedHere)
    text += ", not by kinetra; the kernel does this when memory runs out";
  return text;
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
