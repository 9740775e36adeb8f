// VEMBL classified maps stored as linear quadtrees (format 81, "MAP"): one read-only channel of class values
// decoded tile by tile from the leaf stream, with the classes' names and colours, a pseudo-colour table and
// overviews read from the quadtree at coarser levels (format 121, "QUO").
#pragma once

#include "platform/export/zyqapi.h"

enum { QUADTREE_FORMAT = 81, QUADTREE_OVERVIEW_FORMAT = 121 };

ZYQ_API void QuadtreeRegister();
// The quad address of a cell: bit 2k is bit k of x and bit 2k + 1 bit k of
// y; a negative coordinate gives 0.
ZYQ_API int VEMBLMortonEncode(int x, int y);
