// Whether a range of the process's memory can be read, for callers that
// are handed addresses they cannot vouch for.
#pragma once

#include <cstddef>

// 1 when every byte from `p` to `p + bytes - 1` lies in readable memory
// (nothing is read); 0 for a null pointer or any unreadable page.
int PLTIsReadableMemory(const void* p, size_t bytes);
