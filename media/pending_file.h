// Files the tool writes appear whole or not at all. A PendingFile is written under a
// temporary name in the target's directory (so that the final rename stays on one file
// system and is atomic), made durable, and renamed over the target by commit(). Until then,
// and after any failure, the target is untouched, and the temporary file is removed unless
// committed.
//
// Replacing a file keeps what it is: a symlink is written through (the file it points to is
// replaced, the link stays), and an existing file's mode (and, where allowed, its owner and
// group) carries over to its replacement. Temporary names stay within the file system's
// limit on the length of a name, so any name that is legal can be written.
#pragma once

#include <cstddef>
#include <string>

namespace knt {

class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();  // removes the temporary file unless committed
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates a fresh, empty temporary file (".NAME.tmp-PID-N", NAME shortened when the whole
  // would be too long) beside the file `path` names. False, with the reason in `error`, when
  // the directory cannot be written or `path` is a symlink loop.
  bool create(const std::string& path, std::string& error);
  // Appends to the temporary file; false, with the reason ("no space left on out"), when a
  // write fails or falls short. Another program may write the temporary file by its name
  // instead.
  bool write(const void* data, size_t size, std::string& error);
  // Flushes the temporary file to the disk, closes it and renames it over the target; false,
  // with the reason, when any of these fails (the temporary file is removed then).
  bool commit(std::string& error);
  // Removes the temporary file now (nothing once committed).
  void discard();

  const std::string& temporaryPath() const { return temporary; }
  const std::string& finalPath() const { return named; }  // as given to create()
  const std::string& targetPath() const { return target; }  // finalPath() with its symlinks followed

 private:
  std::string named;     // the path the user gave
  std::string target;    // the file that is replaced: `named` with its symlinks followed
  std::string temporary; // empty when there is nothing to clean up
  int fd = -1;
};

// Removes the temporary files that runs of the tool killed before they could clean up left
// beside the file `path` names (".NAME.tmp-PID-N", NAME shortened as create() shortens it):
// those of processes that have ended, owned by this user. The files of a process that still
// runs, of another user, and anything else are left alone.
void removeStaleTemporaries(const std::string& path);
// The same for every file of `directory` whose name `isOurs` accepts.
void removeStaleTemporariesIn(const std::string& directory, bool (*isOurs)(const std::string& name));

// What a failed write of `path` with errno `code` tells a user: "no space left on DIR" for a
// full file system (DIR the directory of `path`), else the system's words.
std::string writeErrorText(const std::string& path, int code);

// For tests of a full disk where no small file system can be mounted: once `bytes` more
// bytes have been written, every PendingFile write fails with ENOSPC, as on a full file
// system. A negative value lifts the limit.
void limitPendingWritesForTesting(long long bytes);

// The outermost directory of `directory` and its parents that does not exist ("" when
// `directory` exists): what makeDirectories would create first.
std::string firstMissingDirectory(const std::string& directory);
// Creates `directory` and any missing parents; false, with the reason, when that fails or the
// path exists and is not a directory.
bool makeDirectories(const std::string& directory, std::string& error);

// The directory part of `path` ("" when it has none), without a trailing "/".
std::string directoryOf(const std::string& path);

// Whether `path` names a directory (through any symlinks).
bool isDirectory(const std::string& path);

// The extension of the file `path` names, with its dot and in lower case (".mp4"); "" when it
// has none.
std::string lowerExtension(const std::string& path);

}  // namespace knt
