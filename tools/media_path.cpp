/*
 * Checks media files with stat and access alone, never opening them, and turns each problem into a
 * UsageError whose message starts with one shared prefix. loadStill decides by extension whether a
 * file is tried as a still picture.
 */
#include "tools/media_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "tools/cli.h"

namespace knt {

void checkMediaPath(const std::string& path, const std::string& what, Reads reads, const char* why) {
  const std::string prefix = "cannot read " + what + quotedName(path) + ": ";
  struct stat info;
  // errno comes from whichever of the two calls failed, so the message gives that call's reason.
  if (stat(path.c_str(), &info) != 0 || access(path.c_str(), R_OK) != 0)
    throw UsageError(prefix + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw UsageError(prefix + "it is a directory");
  if (S_ISSOCK(info.st_mode)) throw UsageError(prefix + "it is a socket");
  // A named pipe passes when it is read with Reads::Once.
  if (S_ISFIFO(info.st_mode) && reads == Reads::Again)
    throw UsageError(prefix + "it is a named pipe, which can be read only once, and " + why +
                     "; save it to a file first");
}

void checkInputPath(const std::string& path) {
  checkMediaPath(path, "input ", Reads::Again, "the input is read again (a picture is tried first, a video loops)");
}

bool loadStill(const std::string& path, Image& picture) {
  const size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
  // "clips/a.b/movie" has its last dot before its last slash and so no extension; "x/Song.GIF"
  // gives ".GIF", lowered next to ".gif".
  std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  // The comparison comes first, so a GIF never reaches loadImage.
  return extension != ".gif" && loadImage(path, picture);
}

}  // namespace knt
