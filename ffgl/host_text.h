// Texts and small records a host hands over by pointer. A host may pass anything where a
// pointer belongs (a float's or a double's bits, a freed or made-up address), so such data is
// never read in place: it is copied through a read of the process's own memory that reports an
// unreadable address instead of faulting.
#pragma once

#include <cstddef>
#include <string>

// Copies the nul-terminated text at `text` into `out`, reading at most `limit` bytes: a text
// still unterminated after `limit` readable bytes is copied as those bytes. False when `text`
// is null or the text runs into memory the process cannot read; `out` is then unspecified.
// Never faults, whatever `text` is.
bool copyHostText(const char* text, size_t limit, std::string& out);

// Copies the `size` bytes at `record` into `into`. False when `record` is null or any of the
// bytes cannot be read; `into` is then unspecified. Never faults, whatever `record` is.
bool copyHostRecord(const void* record, void* into, size_t size);
