#include "media/interrupt.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace knt {

namespace {

const int CAUGHT[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int CAUGHT_COUNT = sizeof CAUGHT / sizeof CAUGHT[0];

volatile sig_atomic_t g_signal = 0;
// The self-pipe: the handler writes a byte into it, pollers watch its read end.
int g_wakeRead = -1, g_wakeWrite = -1;
struct sigaction g_previous[CAUGHT_COUNT];

void onSignal(int signal) {
  const int savedErrno = errno;
  if (g_signal == 0) g_signal = signal;
  const char byte = 1;
  // Non-blocking: once the pipe holds a byte it is readable, and more bytes add nothing.
  ssize_t ignored = write(g_wakeWrite, &byte, 1);
  (void)ignored;
  errno = savedErrno;
}

}  // namespace

InterruptGuard::InterruptGuard() {
  g_signal = 0;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_wakeRead = fds[0];
    g_wakeWrite = fds[1];
  }
  // No SA_RESTART: a signal also ends a blocking call with EINTR where one is in progress.
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < CAUGHT_COUNT; ++i) sigaction(CAUGHT[i], &action, &g_previous[i]);
}

InterruptGuard::~InterruptGuard() {
  for (int i = 0; i < CAUGHT_COUNT; ++i) sigaction(CAUGHT[i], &g_previous[i], nullptr);
  g_signal = 0;
  for (int* fd : {&g_wakeRead, &g_wakeWrite}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

int interruptSignal() { return g_signal; }

int interruptFd() { return g_wakeRead; }

void throwIfInterrupted() {
  if (g_signal != 0) throw Interrupted{g_signal};
}

}  // namespace knt
