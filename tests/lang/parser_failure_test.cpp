// parsePrompt under allocation failure: whatever allocation fails, the caller gets either the
// program or the empty program whose only unknown word is "?", never an exception.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "lang/parser.h"
#include "tests/lang/program_checks.h"

namespace {

// When armed, the allocation with this number (counting from 0) throws, once.
thread_local long g_failAt = -1;
thread_local long g_allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (g_failAt >= 0 && g_allocations++ == g_failAt) {
    g_failAt = -1;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The replacement pair allocates with malloc and frees with free, which the compiler cannot
// see through once it has inlined the standard allocator.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
// The nothrow pair too (std::stable_sort's buffer comes from it), so that every block freed by
// the replacement delete was allocated by the replacement new, also under AddressSanitizer.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace knt {
namespace {

TEST(ParserFailure, AnyFailedAllocationGivesTheProgramOrTheQuestionMark) {
  const std::string prompt =
      "zoom đập mạnh theo kick, rung theo nhịp, chớp trắng nhẹ nhịp 1 rồi drop, tất cả nhẹ";
  const std::string expected = dumpProgram(parsePrompt(prompt));  // also builds the lexicon

  int failures = 0;
  for (long n = 0;; ++n) {
    g_allocations = 0;
    g_failAt = n;
    Program p;
    EXPECT_NO_THROW(p = parsePrompt(prompt)) << "allocation " << n;
    const bool failed = g_failAt < 0;  // the armed allocation happened
    g_failAt = -1;
    if (!failed) {
      EXPECT_EQ(dumpProgram(p), expected);
      break;  // every allocation of the compilation has been made to fail once
    }
    ++failures;
    if (p.unknown == std::vector<std::string>{"?"}) {
      EXPECT_TRUE(p.steps.empty());
      EXPECT_TRUE(p.removed.empty());
      EXPECT_EQ(p.matchedWords, 0);
      EXPECT_EQ(p.edge, -1);
    } else {
      // The failed allocation was absorbed (a reserve that did not matter): same program.
      EXPECT_EQ(dumpProgram(p), expected) << "allocation " << n;
    }
  }
  EXPECT_GT(failures, 10);
}

}  // namespace
}  // namespace knt
