// The bit-memory device's own routines: allocating or taking its bitmap, resizing it, and the function table that
// borrows the memory device's drawing and leaves out images, patterns, text and filled ellipses.

#include "base/omxrst/bitdevice.h"

#include "base/low/imperror.h"
#include "base/omxrst/llrprims.h"
#include "base/omxrst/memdevice.h"
#include "base/omxrst/seams.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void UseBuffer(VDS_t* v, uint8_t* buffer) {
  v->planes[0] = buffer;
  v->planes[1] = v->planes[2] = nullptr;
  v->firstRow = buffer;
}

// One bit a pixel and a byte to spare, sized in 64 bits; false (no
// buffer) when it cannot be had.
bool AllocateBits(VDS_t* v) {
  const int64_t bytes = int64_t{v->pixWidth} * v->pixHeight / 8 + 1;
  auto* bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
  UseBuffer(v, bits);
  if (bits) return true;
  v->pixWidth = v->pixHeight = 0;
  IMPErrMsg(18, IMP_ERROR);
  return false;
}

void WholeBitmap(VDS_t* v) {
  v->clipX0 = v->clipY0 = 0;
  v->clipX1 = v->pixWidth;
  v->clipY1 = v->pixHeight;
  v->maskOn = 0;
  std::free(v->mask);
  v->mask = nullptr;
}

}  // namespace

int MEMBitOpenDevice(VDS_t* vds, va_list* args) {
  const int width = va_arg(*args, int);
  const int height = va_arg(*args, int);
  const int own = va_arg(*args, int);
  vds->pixWidth = std::max(width, 0);
  vds->pixHeight = std::max(height, 0);
  vds->ownBuffers = own ? 1 : 0;
  vds->preferred = nullptr;
  vds->stride = 0;
  WholeBitmap(vds);
  if (own) {
    if (!AllocateBits(vds)) return 0;
  } else {
    UseBuffer(vds, va_arg(*args, uint8_t*));
  }
  LLRInstallSet(vds, kLLRBit1, true);
  return 1;
}

int MEMBitSetMedia(VDS_t* vds, va_list* args) {
  const int width = va_arg(*args, int);
  const int height = va_arg(*args, int);
  auto* buffer = va_arg(*args, uint8_t*);
  vds->pixWidth = std::max(width, 0);
  vds->pixHeight = std::max(height, 0);
  // The mask covers the old size.
  WholeBitmap(vds);
  if (!vds->ownBuffers) {
    UseBuffer(vds, buffer);
    return 1;
  }
  std::free(vds->planes[0]);
  return AllocateBits(vds) ? 1 : 0;
}

void MEMBitNativeFunction(OMXDeviceFuncs_t* t) {
  t->name = strdup("MemoryBit");
  t->Open = MEMBitOpenDevice;
  t->Close = MEMCloseDevice;
  t->SetMedia = MEMBitSetMedia;
  t->GetResolution = MEMGetResolution;
  t->Redraw = MEMRedraw;
  t->Flush = MEMFlush;
  MEMFillDrawingSlots(t);
  // A bitmap has no images, patterns or text, and no fill for ellipses:
  // both ellipse calls draw the outline.
  t->PutImage = nullptr;
  t->SetPattern = nullptr;
  t->EndPattern = nullptr;
  t->DrawText = nullptr;
  t->GetTextBox = nullptr;
  t->FilledEllipse = MEMEllipse;
}
