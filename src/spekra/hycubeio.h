// The library's side of a vector-quantised cube file: reading and storing
// its code book and index map, and the conversions between stored
// code-vector components and floats.
#pragma once

#include <cstdint>
#include <cstdio>

// Bytes of one stored component of the type (1 8U, 2 16S, 3 16U, 4 32R),
// 0 for another type.
int HYCubeComponentBytes(int type);
// Component `index` of a buffer of the type, as a float.
float HYCubeComponent(const void* buffer, int type, int64_t index);
// Stores a float as component `index`: the integer types take the value
// truncated toward zero and keep its low 8 or 16 bits.
void HYCubeSetComponent(void* buffer, int type, int64_t index, float value);

// The cube file's code book into the buffer, the window (x, y, width,
// height) of its index map line after line, and the two written back.
// Nonzero on success.
int HYCubeGetCodeBook(FILE* fp, void* buffer);
int HYCubeGetIndexMap(FILE* fp, const int* window, uint16_t* buffer);
int HYCubePutCodeBook(const char* name, int codeVectors, int type, int components, int bands, const int* chans,
                      const void* buffer);
int HYCubePutIndexMap(const char* name, const int* window, int codeVectors, int xSize, int ySize,
                      const uint16_t* buffer);
