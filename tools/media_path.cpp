#include "tools/media_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/cli.h"

namespace knt {

void checkMediaPath(const std::string& path, const std::string& what, Reads reads, const char* why) {
  const std::string prefix = "cannot read " + what + quotedName(path) + ": ";
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || access(path.c_str(), R_OK) != 0)
    throw UsageError(prefix + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw UsageError(prefix + "it is a directory");
  if (S_ISSOCK(info.st_mode)) throw UsageError(prefix + "it is a socket");
  if (S_ISFIFO(info.st_mode) && reads == Reads::Again)
    throw UsageError(prefix + "it is a named pipe, which can be read only once, and " + why +
                     "; save it to a file first");
}

}  // namespace knt
