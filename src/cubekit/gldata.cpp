// Blocks of cube samples, sub-cube extents and what the two data providers
// share: the data range, the cube buffer, the sampling grid, sub-cube
// extraction, and the monitor and warnings shown while loading.
#include "cubekit/gldata.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "wux/display.h"
#include "wux/monitor.h"
#include "wux/parent.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Stores v into sample i of a buffer of the type, narrowing as the type
// does (integers from the readers are already whole).
void Store(unsigned char* buffer, int type, uint64_t i, double v) {
  // Any type other than 1, 2 or 3 falls to the four-byte real, the same fallback as SampleWidth
  // and Fetch. The three must agree, since the width fixes the byte offset of sample i.
  switch (type) {
    case 1:
      // The cast goes through int64_t because converting a double that does not fit a narrow
      // integer directly is undefined in C++. Through the wide type the value is cut toward zero
      // and wraps: 2.9 is stored as 2 and 300 as 44.
      buffer[i] = static_cast<uint8_t>(static_cast<int64_t>(v));
      break;
    case 2: {
      int16_t s = static_cast<int16_t>(static_cast<int64_t>(v));
      // memcpy moves the bytes without treating the byte buffer as an array of int16_t, so neither
      // alignment nor aliasing rules matter.
      std::memcpy(buffer + 2 * i, &s, 2);
      break;
    }
    case 3: {
      uint16_t s = static_cast<uint16_t>(static_cast<int64_t>(v));
      std::memcpy(buffer + 2 * i, &s, 2);
      break;
    }
    default: {
      float f = static_cast<float>(v);
      std::memcpy(buffer + 4 * i, &f, 4);
      break;
    }
  }
}

// Reads sample i back as Store wrote it; the type must be the one used for storing, because the
// buffer itself carries no mark of it.
double Fetch(const unsigned char* buffer, int type, uint64_t i) {
  switch (type) {
    case 1:
      return buffer[i];
    case 2: {
      int16_t v;
      std::memcpy(&v, buffer + 2 * i, 2);
      return v;
    }
    case 3: {
      uint16_t v;
      std::memcpy(&v, buffer + 2 * i, 2);
      return v;
    }
    default: {
      float v;
      std::memcpy(&v, buffer + 4 * i, 4);
      return v;
    }
  }
}

}  // namespace

GLData::GLData(uint16_t type, uint32_t xSize, uint32_t ySize, uint32_t zSize)
    : type(type), xSize(xSize), ySize(ySize), zSize(zSize) {
  // A constructor cannot report failure, so a block without memory has a null GetData(), which
  // Extract tests.
  Allocate();
}

GLData::~GLData() { std::free(data); }

int GLData::SampleWidth(int type) {
  if (type == 1) return 1;
  if (type == 2 || type == 3) return 2;
  return 4;
}

int GLData::Allocate() {
  std::free(data);
  // Cleared before the early returns, so that a refused size leaves a null pointer and not one to
  // freed memory.
  data = nullptr;
  uint64_t samples = static_cast<uint64_t>(xSize) * ySize;
  // Dividing the limit instead of multiplying the samples keeps the test itself from overflowing.
  // With zSize 200 the limit is 10737418 positions, so 4000 x 3000 is refused. A zSize of 0 skips
  // the division and is caught by the zero test below.
  if (zSize && samples > kGLMaxSamples / zSize) {
    Debug("GLData: %u x %u x %u samples are more than a cube may hold\n", xSize, ySize, zSize);
    return 0;
  }
  samples *= zSize;
  if (samples == 0) return 0;
  data = static_cast<unsigned char*>(std::calloc(samples, SampleWidth(type)));
  return data != nullptr;
}

void GLData::GetSize(uint32_t* x, uint32_t* y, uint32_t* z) const {
  if (x) *x = xSize;
  if (y) *y = ySize;
  if (z) *z = zSize;
}

// Needs a held buffer and an index below x size * y size * z size; neither is checked here.
double GLData::GetValue(uint64_t i) const { return Fetch(data, type, i); }

GLDataExtents::GLDataExtents(uint32_t xOff, uint32_t xSize, uint32_t yOff, uint32_t ySize, uint32_t zOff,
                             uint32_t zSize, uint32_t xSample, uint32_t ySample, uint32_t zSample) {
  Init(xOff, xSize, yOff, ySize, zOff, zSize, xSample, ySample, zSample);
}

void GLDataExtents::Init(uint32_t xOff, uint32_t xSize, uint32_t yOff, uint32_t ySize, uint32_t zOff, uint32_t zSize,
                         uint32_t xSample, uint32_t ySample, uint32_t zSample) {
  XOff = xOff;
  XSize = xSize;
  YOff = yOff;
  YSize = ySize;
  ZOff = zOff;
  ZSize = zSize;
  XSample = xSample;
  YSample = ySample;
  ZSample = zSample;
}

void GLDataExtents::GetExtents(uint32_t* xOff, uint32_t* xSize, uint32_t* yOff, uint32_t* ySize, uint32_t* zOff,
                               uint32_t* zSize, uint32_t* xSample, uint32_t* ySample, uint32_t* zSample) const {
  GetXOff(xOff);
  GetXSize(xSize);
  GetYOff(yOff);
  GetYSize(ySize);
  GetZOff(zOff);
  GetZSize(zSize);
  GetXSample(xSample);
  GetYSample(ySample);
  GetZSample(zSample);
}

void GLDataExtents::GetSize(uint32_t* x, uint32_t* y, uint32_t* z) const {
  GetXSize(x);
  GetYSize(y);
  GetZSize(z);
}

GLDataProvider::GLDataProvider(WUXParent* parent) : parent(parent), dataMin(DBL_MAX), dataMax(-DBL_MAX) {}

GLDataProvider::~GLDataProvider() {
  // Both pointers are released with free, so derived classes must fill them from the malloc family
  // and not with new.
  std::free(cube);
  std::free(fileName);
}

void GLDataProvider::GetDataSize(uint32_t* x, uint32_t* y, uint32_t* z) const {
  if (x) *x = reducedX;
  if (y) *y = reducedY;
  if (z) *z = count;
}

int GLDataProvider::SetTypeFromChannels(const int* types, int n) {
  // An empty list becomes type 0, which the range test below refuses. A list such as 1, 1, 2 ends
  // as type 4, so that one cube can hold every channel.
  dataType = n > 0 ? static_cast<uint16_t>(types[0]) : 0;
  for (int i = 1; i < n; ++i)
    if (types[i] != types[0]) {
      dataType = 4;
      break;
    }
  if (dataType < 1 || dataType > 4) {
    Debug("Unsupported data type %d\n", dataType);
    return 0;
  }
  sampleWidth = GLData::SampleWidth(dataType);
  return 1;
}

int GLDataProvider::SetReducedSizes() {
  if (xInterval < 1 || yInterval < 1) {
    Debug("Sampling intervals %d and %d must be at least 1\n", xInterval, yInterval);
    return 0;
  }
  // The integer division drops an incomplete last group: a window 10 wide with interval 3 gives 3
  // columns.
  reducedX = static_cast<uint32_t>(window[2] / xInterval);
  reducedY = static_cast<uint32_t>(window[3] / yInterval);
  return 1;
}

// Relies on the reduced sizes, count and sampleWidth, so SetTypeFromChannels and SetReducedSizes
// have to come first.
int GLDataProvider::AllocateCube(const char* who) {
  uint64_t samples = static_cast<uint64_t>(reducedX) * reducedY;
  if (count && samples > kGLMaxSamples / count) {
    Debug("%s: Couldn't allocate memory for pBuffer\n", who);
    return 0;
  }
  cube = static_cast<unsigned char*>(std::calloc(samples * count, sampleWidth));
  if (!cube) Debug("%s: Couldn't allocate memory for pBuffer\n", who);
  return cube != nullptr;
}

int64_t GLDataProvider::KeptRow(int64_t r) const {
  if ((r + 1) % yInterval != 0) return -1;
  int64_t row = (r + 1) / yInterval - 1;
  return row < reducedY ? row : -1;
}

void GLDataProvider::Keep(uint64_t index, double value) {
  Store(cube, dataType, index, value);
  // The range is taken from the value as stored, after narrowing, so that it matches what later
  // reads of the cube return. A NaN fails both comparisons and leaves the range alone.
  double stored = Fetch(cube, dataType, index);
  if (stored < dataMin) dataMin = stored;
  if (stored > dataMax) dataMax = stored;
}

void GLDataProvider::EndConstruction(const char* who) {
  if (opened && loaded) return;
  Debug("Early return in %s::%s\n", who, who);
  // Both flags are cleared, so a provider that opened but did not load reports neither.
  opened = 0;
  loaded = 0;
  scheduledForDestruction = 1;
}

double GLDataProvider::CodedSample(uint32_t, uint32_t, uint32_t) const { return 0; }

GLData* GLDataProvider::Extract(GLDataExtents* e, const char* who) {
  if (!e) return nullptr;
  uint32_t xOff, xSize, yOff, ySize, zOff, zSize, xs, ys, zs;
  e->GetExtents(&xOff, &xSize, &yOff, &ySize, &zOff, &zSize, &xs, &ys, &zs);
  GLData* data = nullptr;
  if (dataType < 1 || dataType > 4) {
    Debug("Channel type %d unsupported\n", dataType);
  } else if (xs && ys && zs) {
    // A size is only ever lowered to what lies past the offset.
    auto clip = [](uint32_t off, uint32_t size, uint32_t limit) {
      // Testing the offset first keeps the unsigned subtraction from wrapping. Offset 8, size 5
      // and limit 10 give 2; an offset at or past the limit gives 0, which leads to an empty block
      // and a null result.
      uint32_t rest = off < limit ? limit - off : 0;
      return size < rest ? size : rest;
    };
    xSize = clip(xOff, xSize, reducedX);
    ySize = clip(yOff, ySize, reducedY);
    zSize = clip(zOff, zSize, count);
    data = new GLData(dataType, xSize / xs, ySize / ys, zSize / zs);
    if (auto* out = static_cast<unsigned char*>(data->GetData())) {
      uint64_t n = 0;
      // Each axis starts at offset + interval - 1, taking the last sample of a group as KeptRow
      // does. Offset 2, size 7 and interval 3 visit 4 and 7, matching the 7 / 3 = 2 allocated
      // above. The 64-bit counters keep the sums from wrapping, and z runs innermost to follow the
      // GLData layout.
      for (uint64_t y = uint64_t(yOff) + ys - 1; y < uint64_t(yOff) + ySize; y += ys)
        for (uint64_t x = uint64_t(xOff) + xs - 1; x < uint64_t(xOff) + xSize; x += xs)
          for (uint64_t z = uint64_t(zOff) + zs - 1; z < uint64_t(zOff) + zSize; z += zs) {
            double v = cube ? Fetch(cube, dataType, (y * reducedX + x) * count + z)
                            : CodedSample(static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z));
            Store(out, dataType, n++, v);
          }
    }
  } else {
    Debug("Sampling intervals of a sub-cube must be at least 1\n");
  }
  // An empty block counts as a failure too, so a caller that gets a block can rely on its buffer.
  if (data && data->GetData()) return data;
  delete data;
  Debug("Early return in %s::GetData\n", who);
  return nullptr;
}

WUXMonitor* GLDataProvider::NewMonitor(const char* name, const char* text) {
  if (!parent) return nullptr;
  auto* monitor = new WUXMonitor(parent, name, wuxText, text, WUXMonitor::OptionsKey, 1, wuxEnd);
  monitor->SetValue(0);
  monitor->Popup(0, static_cast<WUXWindow*>(nullptr));
  return monitor;
}

int GLDataProvider::Progress(WUXMonitor* monitor, double fraction) {
  // Without a monitor nobody can cancel, so the answer is 1 and loading goes on.
  return monitor ? WUXMonitorProgress(fraction, nullptr, monitor) : 1;
}

void GLDataProvider::Warn(const char* text) {
  WUXDisplay* display = parent ? parent->GetDisplay() : nullptr;
  if (display) display->PopupDialog(static_cast<WUXDialogType>(YXTDialogWarning), "@@Warning", text, "@@OK", 1);
}
