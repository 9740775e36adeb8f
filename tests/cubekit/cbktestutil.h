// What the cube viewer's cases share: native test files of known values,
// and the traces the library writes while they run.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace cbktest {

// The value of channel c (1-based) at pixel (x, y) of the test files.
inline double Value(int x, int y, int c) { return (x + 3 * y + 7 * c) % 250; }

// A native file of width x height with the channel counts of each type,
// filled with Value (8-bit 1..n8, then the 16-bit unsigned ones).
inline void MakeFile(const std::string& path, int width, int height, int n8, int n16u = 0, int n32r = 0,
                     const std::function<double(int, int, int)>& value = Value) {
  ImageRegister();
  FILE* fp = nullptr;
  ASSERT_TRUE(IMPTrap([&] { fp = IDBCreate(path.c_str(), width, height, n8, 0, n16u, n32r, "PIXEL"); }));
  ASSERT_NE(fp, nullptr);
  int n = n8 + n16u + n32r;
  std::vector<float> line(size_t(width) * n);
  std::vector<int> chans;
  for (int c = 1; c <= n; ++c) chans.push_back(c);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < n; ++c) line[size_t(x) * n + c] = float(value(x, y, c + 1));
    ASSERT_TRUE(IMPTrap([&] { GDBRealChanIO(fp, 1, 0, y, width, 1, line.data(), width, 1, n, chans.data()); }));
  }
  GDBClose(fp);
}

// Collects the traces written while it lives.
struct Traces {
  static std::string& Text() {
    static std::string text;
    return text;
  }
  Traces() {
    Text().clear();
    DebugON();
    previous = InstallDebugHandler([](const char* t) { Text() += t; });
  }
  ~Traces() {
    InstallDebugHandler(previous);
    DebugRESTORE();
  }
  bool Has(const std::string& s) const { return Text().find(s) != std::string::npos; }
  Traces(const Traces&) = delete;
  Traces& operator=(const Traces&) = delete;
  DebugHandler previous;
};

}  // namespace cbktest

#include <cstdlib>

#include "cubekit/gldata.h"

namespace cbktest {

// A provider holding a cube given in memory: type, sizes and a value per
// sample position.
class FakeProvider : public GLDataProvider {
 public:
  FakeProvider(int type, uint32_t x, uint32_t y, uint32_t z, const std::function<double(int, int, int)>& value)
      : GLDataProvider(nullptr) {
    int t = type;
    SetTypeFromChannels(&t, 1);
    reducedX = x;
    reducedY = y;
    count = z;
    AllocateCube("FakeProvider");
    for (uint32_t j = 0; j < y; ++j)
      for (uint32_t i = 0; i < x; ++i)
        for (uint32_t k = 0; k < z; ++k) Keep((uint64_t(j) * x + i) * z + k, value(int(i), int(j), int(k)));
    opened = loaded = 1;
  }
  const char* GetClassName() const override { return "FakeProvider"; }
  GLData* GetData(GLDataExtents* e) override { return Extract(e, "FakeProvider"); }
};

}  // namespace cbktest
