// Sample buffers of tiles, kept in blocks of their own, apart from the
// tiles' objects, names and masks: a walk over thousands of tiles'
// bookkeeping then stays on few pages. Internal to the tile classes.
#pragma once

#include <cstdint>

// A buffer of `bytes` bytes, its contents undefined; null when bytes is not
// positive or no memory can be had.
unsigned char* TYRNTakeTileBuffer(int64_t bytes);
// Gives back a buffer of TYRNTakeTileBuffer (null: nothing). Its memory
// goes back to the system with its block's last buffer, or with the pages
// of the other free buffers once more than 8 MiB of them lie idle.
void TYRNGiveTileBuffer(unsigned char* buffer);
// Buffers of fewer bytes than this come from the heap (4 KiB: smaller ones
// would waste most of their page). Answers the old value; tests lower it so
// that small tiles are kept in the blocks too.
int64_t TYRNSetTileBufferSmallest(int64_t bytes);
// The bytes of the blocks that hold tile buffers now.
int64_t TYRNTileBufferBlockBytes();
// The bytes of the free blocks whose pages were made ahead: once no block
// has been taken for a few milliseconds, at most half the bytes of the
// blocks in use, and 32 MiB.
int64_t TYRNTileBufferAheadBytes();
