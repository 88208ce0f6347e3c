// The files the tool reads media from (an --input picture or video, a song): checked before
// anything reads them, without opening them, since opening a named pipe would take its
// writer's data.
#pragma once

#include <string>

#include "host/image.h"

namespace knt {

// How often a file is read.
enum class Reads {
  Once,   // in one pass from start to end, which a named pipe can give
  Again,  // more than once (a looped video, a song heard and then carried), which it cannot
};

// Throws UsageError "cannot read WHAT NAME: WHY" when `path` is missing, unreadable, a
// directory or a socket, or a named pipe that `reads` would read more than once (`why`
// says why it is read again). `what` is "input " or "".
void checkMediaPath(const std::string& path, const std::string& what, Reads reads, const char* why = "");

// checkMediaPath for an --input, which is read again: a picture is tried first, and a video
// loops.
void checkInputPath(const std::string& path);

// Reads the --input file as a still picture; false for anything else, and for a GIF, which
// may move and so is read as a video.
bool loadStill(const std::string& path, Image& picture);

}  // namespace knt
