// Heap helpers of the ordinary heap.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdlib>
#include <memory>

// A new heap copy of the text, freed with free(); a null text gives a fresh
// empty text.
ZYQ_API char* _HString(const char* text);

// Owners of texts and blocks from the ordinary heap.
struct HeapFree {
  void operator()(void* p) const { std::free(p); }
};
using HeapText = std::unique_ptr<char, HeapFree>;
