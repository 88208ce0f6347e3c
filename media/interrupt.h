// Ending a long job cleanly on Ctrl-C, SIGTERM or a closed terminal (SIGHUP). While an
// InterruptGuard lives these signals are caught instead of ending the process: the job sees
// the signal through interruptSignal(), and anything that blocks (a pipe to a child, a wait
// for a child) also watches interruptFd(), which turns readable when a signal arrives, so no
// blocking call can outlast the signal. The job then stops its children, removes its
// temporary files and ends with exit code 128 + the signal.
#pragma once

namespace knt {

class InterruptGuard {
 public:
  InterruptGuard();   // catches SIGINT, SIGTERM and SIGHUP; forgets any earlier signal
  ~InterruptGuard();  // the previous handlers come back
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// The first signal caught since the guard was made; 0 for none (or without a guard).
int interruptSignal();

// A descriptor that becomes readable, and stays so, once a signal is caught; -1 without a
// guard (poll() ignores it then).
int interruptFd();

// Thrown to unwind a job that was interrupted; the exit code is 128 + signal.
struct Interrupted {
  int signal;
};

// Throws Interrupted when a signal has been caught.
void throwIfInterrupted();

}  // namespace knt
