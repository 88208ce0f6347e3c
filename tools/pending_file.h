// A file that appears under its name only when complete: it is written under a temporary
// name in the same directory (so the final rename stays on one file system and is atomic)
// and renamed into place by commit(). Until then, and after a failure, nothing carries the
// final name; the temporary file is removed unless committed.
#pragma once

#include <string>

namespace knt {

class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();  // removes the temporary file unless committed
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates a fresh, empty temporary file beside `finalPath` (".NAME.tmp-PID-N" in its
  // directory). False, with the reason in `error`, when the directory cannot be written.
  bool create(const std::string& finalPath, std::string& error);
  // Renames the temporary file to the final name, replacing any file there.
  bool commit(std::string& error);
  // Removes the temporary file now (nothing once committed).
  void discard();

  const std::string& temporaryPath() const { return temporary; }
  const std::string& finalPath() const { return target; }

 private:
  std::string target;
  std::string temporary;  // empty when there is nothing to clean up
};

// Creates `directory` and any missing parents; false, with the reason, when that fails or the
// path exists and is not a directory.
bool makeDirectories(const std::string& directory, std::string& error);

// The directory part of `path` ("" when it has none), without a trailing "/".
std::string directoryOf(const std::string& path);

}  // namespace knt
