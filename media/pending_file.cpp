#include "media/pending_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "media/media_path.h"

namespace knt {

namespace {

std::atomic<unsigned> g_pendingCounter{0};
std::atomic<long long> g_writeBudget{-1};  // bytes left before writes fail; negative: no limit

std::string reason(int code) { return std::strerror(code); }

// The file that writing `path` replaces: `path` itself, or the end of the symlink chain it
// names (which need not exist yet). False for a loop.
bool followLinks(const std::string& path, std::string& resolved) {
  resolved = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = readlink(resolved.c_str(), &link[0], link.size());
    if (n < 0) return true;
    link.resize(size_t(n));
    const std::string dir = directoryOf(resolved);
    resolved = link[0] == '/' || dir.empty() ? link : (dir == "/" ? "" : dir) + "/" + link;
  }
  return false;
}

// ".NAME.tmp-PID-N" within `limit` bytes: NAME is cut, at a UTF-8 character boundary, as
// far as needed.
std::string temporaryName(const std::string& name, unsigned serial, long limit) {
  const std::string suffix = ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(serial);
  size_t keep = name.size();
  if (1 + keep + suffix.size() > size_t(limit)) {
    keep = size_t(std::max(0L, limit - 1 - long(suffix.size())));
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  }
  return "." + name.substr(0, keep) + suffix;
}

// Splits ".NAME.tmp-PID-N" into NAME and PID; false for any other name.
bool splitTemporaryName(const std::string& entry, std::string& name, long& pid) {
  const size_t tmp = entry.rfind(".tmp-");
  if (entry.size() < 2 || entry[0] != '.' || tmp == std::string::npos || tmp < 1) return false;
  const std::string tail = entry.substr(tmp + 5);
  const size_t dash = tail.find('-');
  auto digits = [](const std::string& t) {
    return !t.empty() && t.size() <= 10 && t.find_first_not_of("0123456789") == std::string::npos;
  };
  if (dash == std::string::npos || !digits(tail.substr(0, dash)) || !digits(tail.substr(dash + 1))) return false;
  name = entry.substr(1, tmp - 1);
  pid = std::stol(tail.substr(0, dash));
  return true;
}

// Whether process `pid` has ended. A process of another user, which may not be signalled,
// runs; so does this one.
bool processEnded(long pid) { return pid > 0 && pid != getpid() && kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

// Removes the stale temporary files in `directory` whose NAME part `isOurs(NAME, cut)`
// accepts; `cut` says that the temporary name reaches the length limit, so that NAME may
// be a shortened one.
template <typename Ours>
void removeStale(const std::string& directory, Ours isOurs) {
  const std::string dir = directory.empty() ? "." : directory;
  const long nameLimit = pathconf(dir.c_str(), _PC_NAME_MAX);
  const size_t limit = size_t(nameLimit > 0 ? nameLimit : NAME_MAX);
  DIR* listing = opendir(dir.c_str());
  if (!listing) return;
  while (const dirent* e = readdir(listing)) {
    const std::string entry = e->d_name;
    std::string name;
    long pid;
    // create() cuts NAME back to a character boundary, up to three bytes short of the limit.
    if (!splitTemporaryName(entry, name, pid) || !isOurs(name, entry.size() + 3 >= limit)) continue;
    const std::string path = (dir == "/" ? "" : dir) + "/" + entry;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && processEnded(pid))
      unlink(path.c_str());
  }
  closedir(listing);
}

}  // namespace

void removeStaleTemporaries(const std::string& path) {
  std::string target;
  if (!followLinks(path, target)) return;
  const std::string finalName = target.substr(target.find_last_of('/') + 1);
  removeStale(directoryOf(target), [&finalName](const std::string& name, bool cut) {
    return name == finalName || (cut && !name.empty() && finalName.compare(0, name.size(), name) == 0);
  });
}

void removeStaleTemporariesIn(const std::string& directory, bool (*isOurs)(const std::string& name)) {
  removeStale(directory, [isOurs](const std::string& name, bool) { return isOurs(name); });
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  while (slash > 0 && path[slash - 1] == '/') --slash;
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string lowerExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string firstMissingDirectory(const std::string& directory) {
  struct stat info;
  if (directory.empty() || lstat(directory.c_str(), &info) == 0) return "";
  const std::string parent = directoryOf(directory);
  const std::string missing = parent == directory ? "" : firstMissingDirectory(parent);
  return missing.empty() ? directory : missing;
}

bool makeDirectories(const std::string& directory, std::string& error) {
  if (directory.empty()) return true;
  struct stat info;
  if (stat(directory.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    error = quotedName(directory) + " exists and is not a directory";
    return false;
  }
  std::string parent = directoryOf(directory);
  if (!parent.empty() && parent != directory && !makeDirectories(parent, error)) return false;
  if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot create " + quotedName(directory) + ": " + writeErrorText(directory, errno);
    return false;
  }
  return true;
}

std::string writeErrorText(const std::string& path, int code) {
  if (code == ENOSPC) {
    std::string dir = directoryOf(path);
    if (dir.empty()) {
      char cwd[PATH_MAX];
      dir = getcwd(cwd, sizeof cwd) ? cwd : "the current directory";
    }
    return "no space left on " + quotedName(dir);
  }
  return reason(code);
}

void limitPendingWritesForTesting(long long bytes) { g_writeBudget = bytes; }

PendingFile::~PendingFile() { discard(); }

bool PendingFile::create(const std::string& path, std::string& error) {
  discard();
  named = path;
  if (!followLinks(path, target)) {
    error = "cannot write " + quotedName(path) + ": " + reason(ELOOP);
    return false;
  }
  const std::string dir = directoryOf(target);
  const std::string name = target.substr(target.find_last_of('/') + 1);
  const std::string prefix = dir.empty() ? "" : dir == "/" ? "/" : dir + "/";
  const long pathLimit = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  const long limit = pathLimit > 0 ? pathLimit : NAME_MAX;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = prefix + temporaryName(name, g_pendingCounter.fetch_add(1), limit);
    // The mode is the usual 0666 less the user's umask, as for any file the user creates; a
    // file that is replaced passes its own on in commit().
    fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temporary = candidate;
      return true;
    }
    if (errno != EEXIST) {
      error = "cannot write " + quotedName(path) + ": " + writeErrorText(target, errno);
      return false;
    }
  }
  error = "cannot find a free temporary name beside " + quotedName(path);
  return false;
}

bool PendingFile::write(const void* data, size_t size, std::string& error) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const long long budget = g_writeBudget;
    const size_t allowed = budget < 0 ? size : size_t(std::min<long long>(budget, static_cast<long long>(size)));
    const ssize_t n = allowed == 0 ? 0 : ::write(fd, p, allowed);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing is a full file system, as one cut short by the test limit.
      error = "cannot write " + quotedName(named) + ": " + writeErrorText(target, n < 0 ? errno : ENOSPC);
      return false;
    }
    if (budget >= 0) g_writeBudget -= n;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool PendingFile::commit(std::string& error) {
  if (temporary.empty()) {
    error = "nothing to put in place at " + quotedName(named);
    return false;
  }
  struct stat old;
  if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // Owner first: changing it clears set-user-ID bits, which the mode then restores. Only
    // the superuser may give a file away; otherwise the new file stays ours, which is fine.
    const int ignored = fchown(fd, old.st_uid, old.st_gid);
    (void)ignored;
    if (fchmod(fd, old.st_mode & 07777) != 0) {
      error = "cannot write " + quotedName(named) + ": " + reason(errno);
      discard();
      return false;
    }
  }
  // fsync makes the data durable before the rename makes it visible: a crash in between
  // leaves the old file, not an empty one. Some file systems report a full disk only here.
  const bool synced = fsync(fd) == 0;
  const int syncError = errno;
  const bool closed = close(fd) == 0;
  const int closeError = errno;
  fd = -1;
  if (!synced || !closed) {
    error = "cannot write " + quotedName(named) + ": " + writeErrorText(target, !synced ? syncError : closeError);
    discard();
    return false;
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    error = "cannot write " + quotedName(named) + ": " + writeErrorText(target, errno);
    discard();
    return false;
  }
  temporary.clear();
  return true;
}

void PendingFile::discard() {
  if (fd >= 0) close(fd);
  fd = -1;
  if (temporary.empty()) return;
  std::remove(temporary.c_str());
  temporary.clear();
}

}  // namespace knt
