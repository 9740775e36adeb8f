// The exact median of every 3 x 3 window of three rows of bytes, a whole
// row at a time: for the image layer's median and the raster median filter.
#pragma once

// Sorts each of the width columns of rows a, b, c into its low, middle and
// high value.
void TYRNSortByteColumns(const unsigned char* __restrict a, const unsigned char* __restrict b,
                         const unsigned char* __restrict c, unsigned char* __restrict low,
                         unsigned char* __restrict mid, unsigned char* __restrict high, int width);
// The median of columns i, i + 1, i + 2 of the sorted columns for each of
// count pixels i.
void TYRNMedianOfByteColumns(const unsigned char* __restrict low, const unsigned char* __restrict mid,
                             const unsigned char* __restrict high, unsigned char* __restrict out, int count);
