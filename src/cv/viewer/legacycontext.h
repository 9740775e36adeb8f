// The named contexts of equally sized image planes that scripts, file
// utilities and classification tools keep in memory, their planes and bit
// planes, and the list through which they are found.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class Georef_t;
struct ImageWindow_t;
struct DataView_t;
class ImageData_t;
class GDBVecData;
struct VectorData_t;
class LoadPanel_t;

// Where a plane's pixels came from: kind 0 nowhere, 2 a channel or segment
// of a file; plane pixel (x, y) lies at file pixel
// ((x - dest.x) / dest.width * src.width + src.x, likewise for y).
struct ZYQ_API SourceDesc_t {
  char* fileName = nullptr;
  int kind = 0;
  int channel = 0;
  XOMRect source{0, 0, 1, 1};
  XOMRect destination{0, 0, 0, 0};

  void Reset(int width, int height);
};

// Delivers a rectangle of a plane's pixels as a view of the given type.
typedef DataView_t* (*PlaneDataAccess)(void* clientData, ImageData_t* plane, const XOMRect* rect, int type);

class ZYQ_API ImageData_t : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "ImageData_t"; }
  ~ImageData_t() override;
  // Keeps the larger buffer when shrinking; a new size clears the pixels,
  // the georeferencing and the source.
  void Resize(int newWidth, int newHeight);
  int BytesPerPixel() const;

  int width = 0, height = 0;
  char* description = nullptr;
  SourceDesc_t source;
  Georef_t* georef = nullptr;
  uint8_t lut[256] = {};
  uint8_t* pixels = nullptr;
  int64_t bufferLength = 0;
  int32_t* savedHistogram = nullptr;
  int histogramStale = 1;
  float savedRange[2] = {0, 256};
  // 1 unsigned 8-bit, 2 signed 16-bit, 3 unsigned 16-bit, 4 32-bit real.
  int dataType = 1;
  float rangeMin = 0, rangeMax = 255;
  PlaneDataAccess access = nullptr;
  void* accessData = nullptr;
  int rangeFixed = 0;
  float realLut[256] = {};
  int skipNextRebuild = 0;
};

// The bit planes of a context: per pixel one bit per plane, in bytes while
// there are at most 8 planes, in 16-bit words above.
class ZYQ_API GraphicData_t : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "GraphicData_t"; }
  ~GraphicData_t() override;
  void Resize(int newWidth, int newHeight);

  int planeCount = 0, width = 0, height = 0;
  std::vector<SourceDesc_t> sources;
  std::vector<Georef_t*> georefs;
  // The colour each plane is shown in.
  std::vector<uint8_t> colours;
  uint8_t* mask8 = nullptr;
  uint16_t* mask16 = nullptr;
  int64_t bufferLength = 0;
};

class ZYQ_API Context_t : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "Context_t"; }
  ~Context_t() override;

  // Nothing for the file attached already; null lets the file go.
  void AttachFile(FILE* file, int adopt);
  void AddObject(XOMEvObject* object);
  XOMEvObject* FindObjectByClass(const char* className) const;
  // The handler (callers pass ContextManager) follows the vector data's
  // georeferencing.
  void TieVecData(GDBVecData* data, XOMEventCallback handler);
  void UntieVecData(GDBVecData* data);
  // The one being edited; it owns the context's undo buffer.
  void SetActiveVecData(GDBVecData* data);
  GDBVecData* GetActiveVecData() const { return activeVecData; }

  char* name = nullptr;
  FILE* file = nullptr;
  SourceDesc_t source;
  int width = 0, height = 0;
  Georef_t* georef = nullptr;
  int planeCount = 0;
  std::vector<ImageData_t*> planes;
  GraphicData_t* graphicData = nullptr;
  ImageWindow_t* imageWindow = nullptr;
  std::vector<XOMEvObject*> attached;
  int georefLockHeld = 0;
  // Read from files into the context's pixel coordinates; owned.
  std::vector<VectorData_t*> vectorSegments;
  // Tied, not owned: they are told when the context goes.
  std::vector<GDBVecData*> vecData;
  GDBVecData* activeVecData = nullptr;
  // The context's load requests of the kinds 10 to 14; owned.
  LoadPanel_t* loadPanels[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
};

ZYQ_API Context_t* CreateContext();
ZYQ_API Context_t* CreateNamedContext(const char* name, int width, int height, int planeCount);
// The newest context of the name, case ignored.
ZYQ_API Context_t* FindContext(const char* name);
// A plane of width x height pixels of the type, its pixels zeroed when
// asked for; null when they cannot be had.
ZYQ_API ImageData_t* CreateImageData(int width, int height, int dataType, int withPixels);
ZYQ_API GraphicData_t* CreateGraphicData(int planeCount, int width, int height);
ZYQ_API void ContextManager(XOMEvent* event);
