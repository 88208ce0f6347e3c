/*
 * Keeps returned texts at fixed addresses: module-wide texts are held once each in a locked set,
 * and a buffer's texts go into blocks that are kept when outgrown.
 */
#include "ffgl/returned_text.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>

namespace {

struct ModuleTexts {
  std::mutex mutex;
  std::set<std::string, std::less<>> texts;  // a node-based set: a text never moves
};

ModuleTexts& moduleTexts() {
  static ModuleTexts texts;  // destroyed when the module is unloaded
  return texts;
}

}  // namespace

const char* moduleText(std::string_view text) {
  ModuleTexts& module = moduleTexts();
  std::lock_guard<std::mutex> lock(module.mutex);
  auto found = module.texts.find(text);
  // Inserts only when absent, so each distinct text is copied once.
  if (found == module.texts.end()) found = module.texts.emplace(text).first;
  return found->c_str();
}

char* ReturnedTextBuffer::assign(std::string_view text) {
  if (text.size() >= capacity) {
    // The new block at least doubles: capacity 64 and a 100-byte text give max(101, 128, 64) =
    // 128.
    capacity = std::max({text.size() + 1, 2 * capacity, size_t(64)});
    blocks.push_back(std::make_unique<char[]>(capacity));
  }
  char* characters = blocks.back().get();
  if (!text.empty()) std::memcpy(characters, text.data(), text.size());
  characters[text.size()] = '\0';
  return characters;
}
