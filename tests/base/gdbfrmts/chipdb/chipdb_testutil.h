// Fixtures of the chip database tests: chip records to insert, and a
// reader of the file's bytes written apart from the database's own code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace chiptest {

// The fields that define the format, read from the raw bytes.
struct RawDatabase {
  std::string bytes;
  explicit RawDatabase(const std::string& path) : bytes(ReadFile(path)) {}

  std::string Text(size_t at, size_t width) const { return bytes.substr(at, width); }
  // A right-justified decimal field; blank reads as 0.
  int64_t Num(size_t at, size_t width) const {
    std::string f = Text(at, width);
    size_t b = f.find_first_not_of(' ');
    return b == std::string::npos ? 0 : std::stoll(f.substr(b));
  }
  int64_t LastBlock() const { return Num(16, 16); }
  int64_t ChipCount() const { return Num(340, 16); }
  // Pointer i of a table that starts at block 2.
  size_t Pointer(int i) const { return 512 + 699 * static_cast<size_t>(i); }
  char State(int i) const { return bytes[Pointer(i)]; }
  int64_t HeaderBlock(int i) const { return Num(Pointer(i) + 103, 16); }
  // The chip id text up to its padding.
  std::string Id(int i) const {
    std::string f = Text(Pointer(i) + 149, 20);
    return f.substr(0, f.find_first_of(std::string(" \0", 2)));
  }
  static size_t Block(int64_t block) { return static_cast<size_t>(block - 1) * 512; }
  // Fields of the chip header of chip i.
  int64_t HeaderNum(int i, size_t at, size_t width) const { return Num(Block(HeaderBlock(i)) + at, width); }
};

inline CDBChipPointer Pointer(const char* id, char second = 'N') {
  CDBChipPointer p{};
  p.state = 'A';
  std::strcpy(p.name, "ridge");
  std::strcpy(p.date, "15Mar2021");
  std::strcpy(p.geosys, "UTM 11 S E000");
  std::strcpy(p.id, id);
  p.x = 500000.0;
  p.y = 4100000.0;
  p.pixelSizeX = p.pixelSizeY = 10.0;
  p.secondImage = second;
  return p;
}

inline CDBChipHeader Header(int channels, int type, int width, int height, int width2 = 0, int height2 = 0) {
  CDBChipHeader h{};
  std::strcpy(h.description, "test chip");
  h.channels = channels;
  h.type = type;
  h.width = width;
  h.height = height;
  h.secondMark = width2 > 0 ? 'Y' : 'N';
  h.secondWidth = width2;
  h.secondHeight = height2;
  return h;
}

// Distinct bytes for the pixels of a chip of n x width x height samples.
inline std::vector<uint8_t> Bytes(size_t count, int seed) {
  std::vector<uint8_t> b(count);
  for (size_t i = 0; i < count; ++i) b[i] = static_cast<uint8_t>(seed * 31 + i * 7);
  return b;
}

// Inserts a one-channel 8U chip of width x height; answers its number.
inline int InsertBytes(FILE* fp, const char* id, int width, int height, int seed) {
  CDBChipPointer p = Pointer(id);
  CDBChipHeader h = Header(1, 1, width, height);
  std::vector<uint8_t> pixels = Bytes(static_cast<size_t>(width) * height, seed);
  return CDBInsertChip(fp, &p, &h, pixels.data(), nullptr);
}

}  // namespace chiptest
