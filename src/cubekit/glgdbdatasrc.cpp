// The data provider of raster files: opens the file through the data
// access layer, reads the window in strips of a few lines and keeps the
// positions of the sampling grid.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chancheck.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/imptrapcall.h"
#include "cubekit/gldata.h"
#include "wux/monitor.h"

namespace {

// Loads a window of raster channels into a thinned cube in memory. The constructor opens the file
// and, if that works, loads it; both stages record their outcome in flags, which CreateInstance
// reads to return a loaded source or null. Opening settles the window, the channel list and the
// data type, and loading relies on all three. Loading then reads full-resolution strips and keeps
// the last column of each sampling interval and the rows KeptRow accepts. GetData later cuts
// sub-cubes out of the result.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

}  // namespace

// A constructor cannot return failure, so the three flags are read here; a source that failed at
// either stage is deleted before the caller sees it.
GLGDBDataSrc* GLGDBDataSrc::CreateInstance(WUXParent* parent, const char* fileName, const int* window, int count,
                                           const int* channels, int xInterval, int yInterval) {
  auto* source = new GLGDBDataSrc(parent, fileName, window, count, channels, xInterval, yInterval);
  if (source->IsDataSetOpened() && source->IsDataSetLoaded() && !source->IsScheduledForDestruction()) return source;
  delete source;
  return nullptr;
}

GLGDBDataSrc::GLGDBDataSrc(WUXParent* parent, const char* name, const int* win, int n, const int* list, int xi, int yi)
    : GLDataProvider(parent) {
  fileName = strdup(name ? name : "");
  xInterval = xi;
  yInterval = yi;
  // Copies the whole member array, so the caller's window must be as long: x offset, y offset,
  // width, height.
  if (win) std::memcpy(window, win, sizeof window);
  int ok = 1;
  // A null list asks for all channels, which OpenDataset fills in. A list with no positive count
  // stops the construction before the file is opened.
  if (list) {
    if (n <= 0) {
      ok = 0;
    } else if (!(mpanDBIC = static_cast<int*>(std::malloc(sizeof(int) * size_t(n))))) {
      Debug("GLGDBDataSrc: Couldn't allocate memory for mpanDBIC\n");
      ok = 0;
    } else {
      std::memcpy(mpanDBIC, list, sizeof(int) * size_t(n));
      count = static_cast<uint32_t>(n);
    }
  }
  if (ok && OpenDataset()) LoadData();
  EndConstruction("GLGDBDataSrc");
}

GLGDBDataSrc::~GLGDBDataSrc() {
  if (fp) GDBClose(fp);
  std::free(mpanDBIC);
}

// Only the last step sets ok, so an early return or a trapped error leaves it 0 and leads to the
// common cleanup below.
int GLGDBDataSrc::OpenDataset() {
  int ok = 0;
  // Errors of the data access layer (a bad window or channel) end here.
  IMPTrapCallHere([&] {
    fp = GDBOpen(fileName, "r");
    if (!fp) return;
    CheckWin(fp, "DBIW", window);
    if (!SetReducedSizes()) return;
    if (!mpanDBIC) {
      int n = GDBChanNum(fp);
      if (n <= 0) return;
      mpanDBIC = static_cast<int*>(std::malloc(sizeof(int) * size_t(n)));
      if (!mpanDBIC) return;
      // Channels are numbered from 1: a file with three gives 1, 2, 3.
      for (int i = 0; i < n; ++i) mpanDBIC[i] = i + 1;
      count = static_cast<uint32_t>(n);
    }
    CheckChan(fp, "DBIC", mpanDBIC, static_cast<int>(count));
    std::vector<int> types(count);
    for (uint32_t i = 0; i < count; ++i) types[i] = GDBChanType(fp, mpanDBIC[i]);
    ok = SetTypeFromChannels(types.data(), static_cast<int>(count));
  });
  if (ok) {
    opened = 1;
    return 1;
  }
  Debug("Early return in GLGDBDataSrc::OpenDataset\n");
  Warn("@CViewer-OpenFailed:Unable to open the selected dataset");
  // The pointers are nulled as well as released, because the destructor still runs on this object
  // and would release them again.
  std::free(mpanDBIC);
  mpanDBIC = nullptr;
  if (fp) GDBClose(fp);
  fp = nullptr;
  opened = 0;
  scheduledForDestruction = 1;
  return 0;
}

// Runs LoadStrips under a progress monitor, which may be null. The cancelled flag only chooses
// between the two warnings; either way the partly filled cube is dropped.
int GLGDBDataSrc::LoadData() {
  WUXMonitor* monitor = NewMonitor("LoadMonitorImageLayerM", "@CViewer-LoadingImageLayer:Loading image layer ...");
  int cancelled = 0;
  int ok = LoadStrips(monitor, &cancelled);
  if (ok) Progress(monitor, 1.0);
  if (monitor) monitor->DestroyNow();
  if (ok) {
    loaded = 1;
    return 1;
  }
  Debug("Early return in GLGDBDataSrc::LoadData\n");
  Warn(cancelled ? "@CViewer-UserCanceled:Process canceled by user"
                 : "@CViewer-LoadFailed:Unable to load the selected dataset");
  std::free(cube);
  cube = nullptr;
  loaded = 0;
  scheduledForDestruction = 1;
  return 0;
}

int GLGDBDataSrc::LoadStrips(WUXMonitor* monitor, int* cancelled) {
  if (!reducedX || !reducedY) {
    Debug("GLGDBDataSrc: Sampling size is larger than the size of the dataset window.\n");
    return 0;
  }
  if (!AllocateCube("GLGDBDataSrc")) return 0;
  const int winX = window[2], winY = window[3];
  // Clamped to 1..winY, so the loop below always advances and the buffer is no larger than the
  // window needs.
  int lines = linesPerStrip < 1 ? 1 : linesPerStrip;
  if (lines > winY) lines = winY;
  const int bytes = dataType == 1 ? 1 : 4;
  // Counted in 64 bits so that the product can be compared with the limit before anything is
  // allocated; a strip over the limit ends like a failed allocation.
  const uint64_t stripSamples = uint64_t(count) * uint64_t(winX) * uint64_t(lines);
  std::unique_ptr<unsigned char, FreeDeleter> strip(
      stripSamples <= kGLMaxSamples ? static_cast<unsigned char*>(std::malloc(stripSamples * bytes)) : nullptr);
  if (!strip) {
    Debug("GLGDBDataSrc: Couldn't allocate memory for pWindow\n");
    return 0;
  }
  const int n = static_cast<int>(count);
  for (int start = 0; start < winY; start += lines) {
    int h = winY - start < lines ? winY - start : lines;
    // Reported before the read, so a cancel saves reading the strip. With 25 lines in strips of 10
    // the values are 0.4, 0.8 and 1.0.
    if (!Progress(monitor, double(start + h) / winY)) {
      *cancelled = 1;
      return 0;
    }
    int y = window[1] + start;
    // Each strip has its own trap: an error in the read comes back as 0 and the strip buffer is
    // still freed on return.
    int read = IMPTrapCallHere([&] {
      if (dataType == 1)
        GDBByteChanIO(fp, 0, window[0], y, winX, h, strip.get(), winX, h, n, mpanDBIC);
      else if (dataType == 4)
        GDBRealChanIO(fp, 0, window[0], y, winX, h, reinterpret_cast<float*>(strip.get()), winX, h, n, mpanDBIC);
      else
        GDBIntChanIO(fp, 0, window[0], y, winX, h, reinterpret_cast<int32_t*>(strip.get()), winX, h, n, mpanDBIC);
    });
    if (!read) return 0;
    for (int line = 0; line < h; ++line) {
      int64_t row = KeptRow(start + line);
      if (row < 0) continue;
      for (uint32_t k = 0; k < reducedX; ++k) {
        // The last column of each interval is kept: an interval of 4 takes columns 3, 7, 11.
        uint64_t col = uint64_t(k) * xInterval + xInterval - 1;
        uint64_t from = (uint64_t(line) * winX + col) * count;
        uint64_t to = (uint64_t(row) * reducedX + k) * count;
        for (uint32_t c = 0; c < count; ++c) {
          double v;
          if (dataType == 1) {
            v = strip.get()[from + c];
          } else if (dataType == 4) {
            float f;
            std::memcpy(&f, strip.get() + 4 * (from + c), 4);
            v = f;
          } else {
            int32_t i;
            std::memcpy(&i, strip.get() + 4 * (from + c), 4);
            v = i;
          }
          Keep(to + c, v);
        }
      }
    }
  }
  return 1;
}

GLData* GLGDBDataSrc::GetData(GLDataExtents* extents) { return Extract(extents, "GLGDBDataSrc"); }
