// Load requests that bring a file's image channels, lookup tables and
// vector segments into a context's planes and vector lists.
#pragma once

#include <cstdio>
#include <vector>

#include "base/xom/events.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class Context_t;
struct Counter_t;

// Kinds of request.
enum {
  LOAD_IMAGE_CHANNELS = 10,
  LOAD_BITMAP_SEGMENTS = 11,
  LOAD_VECTOR_SEGMENT = 12,
  LOAD_LUT_SEGMENTS = 13,
  LOAD_PCT_SEGMENT = 14
};
// Flags: the vector segment goes into a vector object of the context
// rather than a memory data set.
enum { LOAD_FLAG_DIRECT_VECTORS = 0x10 };

class ZYQ_API LoadPanel_t : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "LoadPanel_t"; }

  int kind = 0;
  Context_t* context = nullptr;
  // The part of the file to read and of the planes to fill; null: all.
  XOMRect* sourceWindow = nullptr;
  FILE* file = nullptr;
  XOMRect* destinationWindow = nullptr;
  int entryCount = 0;
  // Entry i: the channel or segment for plane i + 1; 0 leaves it alone.
  std::vector<int> entries;
  void (*load)(LoadPanel_t* request) = nullptr;
  Counter_t* counter = nullptr;
  double noData = 1e50;
  int flags = 0;
  int averaged = 0;
};

ZYQ_API LoadPanel_t* CreateLoadPanel(Context_t* context, int kind, int value);
ZYQ_API void DestroyLoadPanel(XOMEvent* event);
ZYQ_API void LoadImageChannels(LoadPanel_t* request);
ZYQ_API void ReadChannelsIntoPlanes(LoadPanel_t* request);
// The name that opens child data set n (from 1) of an HDF container, made
// from the container's name and its metadata ("%s:hdf4:%s"); null when
// the container lists no such child. The caller frees it.
ZYQ_API char* HDFChildDataSetName(FILE* file, int n);
// Each plane whose entry is nonzero gets channel 1 of that child of the
// request's HDF container; a child that does not open is reported and
// the other planes still load. The request's file is the last child read.
ZYQ_API void LoadHDFChildChannels(LoadPanel_t* request);
ZYQ_API void LoadBitmapSegments(LoadPanel_t* request);
ZYQ_API void LoadLUTSegments(LoadPanel_t* request);
ZYQ_API void LoadPCTSegment(LoadPanel_t* request);
ZYQ_API void LoadVectorSegment(LoadPanel_t* request);
