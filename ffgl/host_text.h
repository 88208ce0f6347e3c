// Texts a host hands over by pointer. A host may pass anything where a text belongs (a float's
// bits, a freed or made-up address), so a text is never read in place: it is copied through a
// read of the process's own memory that reports an unreadable address instead of faulting.
#pragma once

#include <cstddef>
#include <string>

// Copies the nul-terminated text at `text` into `out`, reading at most `limit` bytes: a text
// still unterminated after `limit` readable bytes is copied as those bytes. False when `text`
// is null or the text runs into memory the process cannot read; `out` is then unspecified.
// Never faults, whatever `text` is.
bool copyHostText(const char* text, size_t limit, std::string& out);
