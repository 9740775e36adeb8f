// What the swath driver and the cube functions share: the state of a cube
// swath, its headers, the line decoder, the index unpacker and the cipher
// of the stored code book.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct VQCube_t {
  int32_t swath = -1;
  int64_t codeBookLength = 0, indexMapLength = 0;
  int32_t bookVersion = 0, mapVersion = 0;
  int32_t dataType = 0, valueSize = 0, bits = 0, vectors = 0, bands = 0, lines = 0, pixels = 0;
  bool bookLoaded = false;
  std::vector<uint8_t> book;  // deciphered, values in host order
  int32_t first = -1, last = -1;
  std::vector<uint16_t> window;
};

int VQValueSize(int dataType);
// Reads both headers through the swath; a version other than 1, a type
// outside 1 to 4 or a code book shorter than its header says fails.
void VQReadHeaders(VQCube_t* cube);
void HESReadVQLine(VQCube_t* cube, const void* owner, int channel, int line, int pixels, void* buffer);
void VQUnpackIndexes(const uint8_t* bytes, int firstBit, int bits, int64_t count, uint16_t* out);
// Enciphers and deciphers alike.
void VQCodeBookCipher(uint8_t* data, int64_t words);
// The cube of a swath handle, or null; its sizes.
VQCube_t* HESCubeOf(FILE* fp);
