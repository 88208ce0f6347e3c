// The files the tool reads media from (an --input picture or video, a song): checked before
// anything reads them, without opening them, since opening a named pipe would take its
// writer's data.
#pragma once

#include <stdexcept>
#include <string>

#include "host/image.h"

namespace knt {

// A file given to read media from cannot be used (missing, unreadable, a directory, a socket,
// a named pipe that would be read twice). The message ("cannot read NAME: WHY") is for a user.
struct UnreadableFile : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The file is not there or may not be read (a fault of the system, not of how the file was
// named: the tool exits with 1 for it, not with the 2 of a usage error).
struct MissingFile : UnreadableFile {
  using UnreadableFile::UnreadableFile;
};

// A file name as a message shows it: as it is when the shell would read it so (letters,
// digits, "/._-+,:@%=~" and any non-ASCII UTF-8), else quoted the way the shell reads it
// back: 'my song.mp3', with a control character such as a newline written $'a\nb', so that
// no name can break a message into lines.
std::string quotedName(const std::string& name);

// How often a file is read.
enum class Reads {
  Once,   // in one pass from start to end, which a named pipe can give
  Again,  // more than once (a looped video, a song heard and then carried), which it cannot
};

// Throws UnreadableFile "cannot read WHAT NAME: WHY" when `path` is missing or unreadable (a
// MissingFile), a directory or a socket, or a named pipe that `reads` would read more than once (`why`
// says why it is read again). `what` is "input " or "".
void checkMediaPath(const std::string& path, const std::string& what, Reads reads, const char* why = "");

// checkMediaPath for an --input, which is read again: a picture is tried first, and a video
// loops.
void checkInputPath(const std::string& path);

// Reads the --input file as a still picture; false for anything else, and for a GIF, which
// may move and so is read as a video.
bool loadStill(const std::string& path, Image& picture);

}  // namespace knt
