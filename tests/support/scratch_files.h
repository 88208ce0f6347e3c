// Scratch directories, environment variables and files for tests that write files: what the
// tool's and the media's tests share.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/image.h"

namespace knt {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : key(name) {
    const char* old = std::getenv(name);
    hadOld = old != nullptr;
    if (old) oldValue = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (hadOld)
      ::setenv(key, oldValue.c_str(), 1);
    else
      ::unsetenv(key);
  }

 private:
  const char* key;
  bool hadOld;
  std::string oldValue;
};

// A fresh empty directory under the system's temporary directory, removed with its contents.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kinetra-test-XXXXXX").string();
    if (mkdtemp(&pattern[0])) path = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string operator/(const std::string& name) const { return path + "/" + name; }
  // The names in the directory, sorted; hidden ones included.
  std::vector<std::string> entries(const std::string& sub = "") const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(sub.empty() ? path : path + "/" + sub, ec))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string path;
};

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Temporary files are dotted names with ".tmp-" beside their final name; none may survive
// a run. The ones under `dir`, at any depth.
inline std::vector<std::string> temporaryFilesUnder(const std::string& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) found.push_back(e.path().string());
  return found;
}

// `text` with every run of digits read as "N", to compare messages whose counts may vary.
inline std::string withoutNumbers(const std::string& text) {
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool continuesANumber = isDigit(text[i]) && i > 0 && isDigit(text[i - 1]);
    if (!continuesANumber) out += isDigit(text[i]) ? 'N' : text[i];
  }
  return out;
}

// `text` with every "@" replaced by `path`.
inline std::string withPath(const std::string& text, const std::string& path) {
  std::string out;
  for (char c : text) out += c == '@' ? path : std::string(1, c);
  return out;
}

// Every file in `dir` is a whole PNG of width x height.
inline void expectWholePngs(const std::string& dir, int width, int height) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    Image picture;
    EXPECT_TRUE(loadImage(e.path().string(), picture)) << e.path();
    EXPECT_EQ(picture.width, width) << e.path();
    EXPECT_EQ(picture.height, height) << e.path();
  }
}

// The name of frame `n` in a directory of PNG frames.
inline std::string frameName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05d.png", n);
  return name;
}

// Frame `n` of the PNG frames in `sub` of `dir`.
inline Image frameAt(const ScratchDir& dir, const std::string& sub, int n) {
  Image image;
  EXPECT_TRUE(loadImage(dir / (sub + "/" + frameName(n)), image)) << sub << " frame " << n;
  return image;
}

// The mean absolute difference of the bytes of two pictures: how far a frame is from another.
inline double meanDifference(const Image& a, const Image& b) {
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
    sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
  return sum / double(std::max<size_t>(1, a.pixels.size()));
}

// A shell script at `path` that stands in for a program (a fake ffmpeg, say).
inline void writeScript(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  chmod(path.c_str(), 0755);
}

}  // namespace knt
