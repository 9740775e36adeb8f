// Stored code-vector components, and the cube file transfers through the
// base library's cube functions.
#include "spekra/hycubeio.h"

#include <cmath>
#include <cstring>

#include "base/gdbfrmts/hdf/vqube.h"

int HYCubeComponentBytes(int type) {
  switch (type) {
    case 1:
      return 1;
    case 2:
    case 3:
      return 2;
    case 4:
      return 4;
    default:
      return 0;
  }
}

float HYCubeComponent(const void* buffer, int type, int64_t index) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  switch (type) {
    case 1:
      return bytes[index];
    case 2: {
      int16_t v;
      std::memcpy(&v, bytes + index * 2, 2);
      return v;
    }
    case 3: {
      uint16_t v;
      std::memcpy(&v, bytes + index * 2, 2);
      return v;
    }
    default: {
      float v;
      std::memcpy(&v, bytes + index * 4, 4);
      return v;
    }
  }
}

void HYCubeSetComponent(void* buffer, int type, int64_t index, float value) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  if (type == 4) {
    std::memcpy(bytes + index * 4, &value, 4);
    return;
  }
  // Truncated toward zero, the low bits kept without clamping; values no
  // integer holds become 0 rather than undefined.
  double t = std::trunc(static_cast<double>(value));
  uint64_t bits = std::isfinite(t) && std::fabs(t) < 9.0e18 ? static_cast<uint64_t>(static_cast<int64_t>(t)) : 0;
  if (type == 1) {
    bytes[index] = static_cast<unsigned char>(bits & 0xff);
  } else {
    uint16_t v = static_cast<uint16_t>(bits & 0xffff);
    std::memcpy(bytes + index * 2, &v, 2);
  }
}

int HYCubeGetCodeBook(FILE* fp, void* buffer) { return VQubeGetCodeBook(fp, buffer); }

int HYCubeGetIndexMap(FILE* fp, const int* window, uint16_t* buffer) { return VQubeGetIndexMap(fp, window, buffer); }

// The buffer holds `components` values per code vector, one for each band
// of the code book, and all of them are stored.
int HYCubePutCodeBook(const char* name, int codeVectors, int type, int components, int, const int*,
                      const void* values) {
  return VQubePutCodeBook(name, codeVectors, type, components, components, nullptr, values);
}

int HYCubePutIndexMap(const char* name, const int* window, int codeVectors, int xSize, int ySize,
                      const uint16_t* indexes) {
  return VQubePutIndexMap(name, window, codeVectors, xSize, ySize, indexes);
}
