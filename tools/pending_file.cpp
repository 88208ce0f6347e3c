/*
 * Writes a file under a temporary name beside its target and renames it into place on commit.
 * create reserves a unique name with O_EXCL. commit renames it, and discard or the destructor
 * removes an uncommitted one. directoryOf and makeDirectories handle the path's folders.
 */
#include "tools/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace knt {

namespace {

// Shared across the process; with the pid in the name, names differ between processes and between
// calls.
std::atomic<unsigned> g_pendingCounter{0};

std::string reason(int code) { return std::strerror(code); }

}  // namespace

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  while (slash > 0 && path[slash - 1] == '/') --slash;
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool makeDirectories(const std::string& directory, std::string& error) {
  if (directory.empty()) return true;
  struct stat info;
  if (stat(directory.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    error = directory + " exists and is not a directory";
    return false;
  }
  std::string parent = directoryOf(directory);
  // Parents are made first. The parent != directory test stops the recursion at "/", whose parent
  // is itself.
  if (!parent.empty() && parent != directory && !makeDirectories(parent, error)) return false;
  // EEXIST is accepted, for a directory made by something else between the stat and the mkdir.
  if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot create " + directory + ": " + reason(errno);
    return false;
  }
  return true;
}

PendingFile::~PendingFile() { discard(); }

bool PendingFile::create(const std::string& finalPath, std::string& error) {
  discard();
  target = finalPath;
  const size_t slash = finalPath.find_last_of('/');
  // dir keeps its trailing slash, so name appends directly; "./" is used when there is none.
  const std::string dir = slash == std::string::npos ? "./" : finalPath.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
  // Only EEXIST moves on to another name, for up to 100 tries.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate =
        dir + "." + name + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(g_pendingCounter.fetch_add(1));
    // The mode is the usual 0666 less the user's umask, as for any file the user creates.
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // Only the name is kept; the caller reopens the file by temporaryPath.
      close(fd);
      temporary = candidate;
      return true;
    }
    if (errno != EEXIST) {
      error = "cannot write " + finalPath + ": " + reason(errno);
      return false;
    }
  }
  error = "cannot find a free temporary name beside " + finalPath;
  return false;
}

bool PendingFile::commit(std::string& error) {
  if (temporary.empty()) {
    error = "nothing to put in place at " + target;
    return false;
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    error = "cannot write " + target + ": " + reason(errno);
    // A failed rename also removes the temporary file, so nothing is left behind.
    discard();
    return false;
  }
  // Clearing keeps the destructor's discard from touching the renamed file.
  temporary.clear();
  return true;
}

void PendingFile::discard() {
  if (temporary.empty()) return;
  // The result of remove is ignored.
  std::remove(temporary.c_str());
  temporary.clear();
}

}  // namespace knt
