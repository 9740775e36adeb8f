// Heap helpers of the ordinary heap.
#pragma once

// A new heap copy of the text, freed with free(); a null text gives a fresh
// empty text.
char* _HString(const char* text);
