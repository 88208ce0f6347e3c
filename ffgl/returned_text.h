// Texts the plug-in hands to a host by pointer. Hosts keep such pointers: some read a text long
// after asking for it, some copy the defaults they read at load time into every new effect. Two
// kinds of storage keep those pointers readable:
//   - moduleText: texts answered without an instance (names, defaults, element names), copied
//     once and kept until the module is unloaded;
//   - ReturnedTextBuffer: one thread's buffer for one kind of text of one instance, whose
//     storage is never freed while the buffer lives.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A copy of `text` that stays valid, unchanged, until the module is unloaded; equal texts share
// one copy. Thread-safe.
const char* moduleText(std::string_view text);

// The characters of the texts one thread is handed of one kind. A text stays valid until the
// next assign; a pointer kept longer reads a later text of the same kind, never freed memory:
// storage that grows is kept, not freed, until the buffer goes. Not thread-safe: each buffer
// belongs to one thread.
class ReturnedTextBuffer {
 public:
  // Copies `text` and returns the nul-terminated copy. Allocates only when the text is longer
  // than any before.
  char* assign(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks;  // the last one holds the text; the others were outgrown
  size_t capacity = 0;                          // bytes of the last block
};
