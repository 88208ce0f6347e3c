/*
 * Formats file names for messages with shell-style quoting, and checks before any decoding that a
 * media path exists, is readable and is a kind of file that can be read as often as needed.
 * checkInputPath applies that check with the input's wording, and loadStill tries a path as a
 * still picture, leaving GIFs aside.
 */
#include "media/media_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "media/pending_file.h"

namespace knt {

// Uses three forms: the name as it is when every byte is plain, single quotes when it has no
// control bytes, and $'...' with escapes otherwise. An empty name gives ''.
std::string quotedName(const std::string& name) {
  // The `c &&` test keeps NUL from matching the terminator that strchr also searches.
  auto plain = [](unsigned char c) { return std::isalnum(c) || c >= 0x80 || (c && std::strchr("/._-+,:@%=~", c)); };
  auto control = [](unsigned char c) { return c < 0x20 || c == 0x7f; };
  if (!name.empty() && std::all_of(name.begin(), name.end(), plain)) return name;
  if (std::none_of(name.begin(), name.end(), control)) {
    std::string quoted = "'";
    // Each quote closes, escapes and reopens: it's becomes 'it'\''s'.
    for (char c : name) quoted += c == '\'' ? "'\\''" : std::string(1, c);
    return quoted + "'";
  }
  std::string quoted = "$'";
  for (char c : name) {
    char escape[8];
    switch (c) {
      case '\n': quoted += "\\n"; break;
      case '\t': quoted += "\\t"; break;
      case '\r': quoted += "\\r"; break;
      case '\'':
      case '\\': quoted += std::string("\\") + c; break;
      default:
        if (!control(static_cast<unsigned char>(c))) {
          quoted += c;
          break;
        }
        // Any other control byte becomes a hex escape, for example \x1b.
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
        quoted += escape;
    }
  }
  return quoted + "'";
}

// The message starts with `what` and the quoted path. A failed stat or access throws MissingFile,
// and directories and sockets throw UnreadableFile.
void checkMediaPath(const std::string& path, const std::string& what, Reads reads, const char* why) {
  const std::string prefix = "cannot read " + what + quotedName(path) + ": ";
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || access(path.c_str(), R_OK) != 0)
    throw MissingFile(prefix + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) throw UnreadableFile(prefix + "it is a directory");
  if (S_ISSOCK(info.st_mode)) throw UnreadableFile(prefix + "it is a socket");
  // A named pipe is refused only when the file must be read more than once.
  if (S_ISFIFO(info.st_mode) && reads == Reads::Again)
    throw UnreadableFile(prefix + "it is a named pipe, which can be read only once, and " + why +
                         "; save it to a file first");
}

void checkInputPath(const std::string& path) {
  checkMediaPath(path, "input ", Reads::Again, "the input is read again (a picture is tried first, a video loops)");
}

bool loadStill(const std::string& path, Image& picture) {
  // The && short-circuits, so loadImage is never called for a .gif path.
  return lowerExtension(path) != ".gif" && loadImage(path, picture);
}

}  // namespace knt
