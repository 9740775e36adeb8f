// A device that records every call it receives, registered through
// OMXRegister like any device; its Open installs raster hooks of its own.
#pragma once

#include "base/omxrst/devices.h"

#include <string>
#include <vector>

namespace recdevice {

struct Call {
  std::string slot;
  std::vector<double> numbers;
  std::string text;
  std::vector<GDBVertex> vertices;
  std::vector<int> markers;
};

// Calls received since the last Clear.
std::vector<Call>& Calls();
void Clear();
// Answer of the next SetPattern (0: the device keeps the pattern).
extern int gSetPatternAnswer;

void PixelNormal();
void PixelPattern();
void PixelPatternCell();
void PixelTransparent();

// Fills every slot.
void FillAll(OMXDeviceFuncs_t* table);
// Fills every slot but FilledArea, RectClip's partner InitClip and GetTextBox.
void FillSparse(OMXDeviceFuncs_t* table);

// Registers (once per process, after the built-in devices) "Recorder"
// with FillAll and "Sparse" with FillSparse, with the given bits.
void Register();
constexpr uint32_t kRecorderCaps = 4;
constexpr uint32_t kSparseCaps = 0;

// A context with a registered test device open on it (width 64, height 8)
// and the call record cleared.
struct Opened {
  VDS_t* vds;
  explicit Opened(const char* device = "Recorder");
  ~Opened();
};

}  // namespace recdevice
