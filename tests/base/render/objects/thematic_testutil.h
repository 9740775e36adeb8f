// A thematic image for the raster join and spatial operator tests: the
// in-memory vector data sets "VEC:<name>" (vector segments 1 and 2) given
// image channels as well, of integer class values with a georeferencing
// of their own, so that a channel can be joined to a table of the same
// data set. Every window read is logged.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "../../gdb/vector/vectorfakes.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/joins.h"
#include "base/proj/gctpconv.h"
#include "base/render/objects/shapeidlist.h"
#include "base/render/objects/spatialop.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace thematic {

struct Window {
  int channel, x, y, w, h;
};

struct Image {
  int width = 10, height = 10;
  double ulx = 100, uly = 200, dx = 1, dy = 1;
  std::string geosys = "UTM 11 S E000";
  std::vector<std::function<int(int, int)>> channels;
  std::vector<Window> reads;
};

inline std::map<FILE*, Image>& Images() {
  static std::map<FILE*, Image> images;
  return images;
}

inline Image* ImageOf(FILE* fp) {
  auto it = Images().find(fp);
  return it == Images().end() ? nullptr : &it->second;
}

inline int SizeInfo(FILE* fp, int* w, int* h, int* n) {
  const Image* im = ImageOf(fp);
  if (w) *w = im ? im->width : 0;
  if (h) *h = im ? im->height : 0;
  if (n) *n = im ? static_cast<int>(im->channels.size()) : 0;
  return 1;
}

inline int ChanType(FILE*, int) { return 2; }

template <class T>
void Read(FILE* fp, int x, int y, int w, int h, T* buffer, int channel) {
  Image* im = ImageOf(fp);
  im->reads.push_back({channel, x, y, w, h});
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col)
      buffer[row * w + col] = static_cast<T>(im->channels[static_cast<size_t>(channel - 1)](x + col, y + row));
}

inline int IntChanIO(FILE* fp, int, int x, int y, int w, int h, int32_t* buffer, int, int, int, const int* ch) {
  Read(fp, x, y, w, h, buffer, ch[0]);
  return 0;
}

inline int RealChanIO(FILE* fp, int, int x, int y, int w, int h, float* buffer, int, int, int, const int* ch) {
  Read(fp, x, y, w, h, buffer, ch[0]);
  return 0;
}

inline int ProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  const Image* im = ImageOf(fp);
  if (mode != 0 || !im) return 0;
  return Geosys2ProjInfo(projection, im->geosys.c_str(), im->ulx, im->uly, im->dx, -im->dy);
}

// A new vector segment after the last.
inline GDBLayer_t* CreateLayer(FILE* fp, const char*, const char*, const char*) {
  auto& segments = vecfakes::gData()[fp].segments;
  const int segment = segments.empty() ? 1 : segments.rbegin()->first + 1;
  segments[segment];
  return vecfakes::VecGetLayer(fp, segment);
}

inline void AddRasterSlots() {
  GDBInfo_s* r = GDBGetFormatInfo(vecfakes::kVec);
  r->SizeInfo = SizeInfo;
  r->ChanType = ChanType;
  r->IntChanIO = IntChanIO;
  r->RealChanIO = RealChanIO;
  r->ProjectionIO = ProjectionIO;
  r->CreateLayer = CreateLayer;
}

using List = std::unique_ptr<GDBShapeIdList>;

inline std::vector<int> Ids(const GDBShapeIdList* list) {
  if (!list || !list->GetShapeIds()) return {};
  return std::vector<int>(list->GetShapeIds(), list->GetShapeIds() + list->GetCount());
}

inline List Explicit(std::vector<int> ids) {
  int* array = nullptr;
  if (!ids.empty()) {
    array = static_cast<int*>(std::malloc(sizeof(int) * ids.size()));
    std::memcpy(array, ids.data(), sizeof(int) * ids.size());
  }
  return List(new GDBShapeIdList(array, static_cast<int>(ids.size()), 0));
}

// A data set whose channel 1 is a class map joined by its "Value" field
// to the table in vector segment 1, and whose segment 2 holds plain
// shapes.
class ThematicTest : public vecfakes::VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    AddRasterSlots();
    TYRNInstallDataAccessHooks();
    TYRNInstallRasterLayerHooks();
    TYRNInstallRasterJoinHooks();
    TYRNInstallSpatialOpHooks();
    GDBSetUseInside(0);
    GDBSetWhollyWithin(0);
    GDBSetUseBoundary(1);
  }
  void TearDown() override {
    for (FILE* fp : opened_) GDBCloseTYRNFile(fp);
    VectorTest::TearDown();
    Images().clear();
    TYRNInstallDataAccessHooks();
  }
  // Opens the data set with the image; `classes` gives the value of each
  // pixel (column, row) of channel 1.
  FILE* OpenThematic(const char* name, std::function<int(int, int)> classes, Image image = Image()) {
    FILE* fp = Open(name);
    image.channels = {std::move(classes)};
    Images()[fp] = image;
    return fp;
  }
  // A table record with the class value as its key.
  void AddClass(FILE* fp, int id, int value, std::vector<GDBVertex> vertices = {}) {
    Seed(GDBGetLayer(fp, 1), id, std::move(vertices), value);
  }
  void Join(FILE* fp, int channel = 1) {
    GDBLayer_t* table = GDBGetLayer(fp, 1);
    GDBRasterAddJoin(fp, channel, table, GDBGetFieldIndex(table, "Value"));
  }
  TYRNRasterLayer* Raster(FILE* fp, int channel = 1) {
    TYRNLayer* layer = fp2TYRNFile(fp)->GetLayerRef(2, channel);
    EXPECT_TRUE(layer && layer->IsA("TYRNRasterLayer"));
    return static_cast<TYRNRasterLayer*>(layer);
  }
  TYRNVectorLayer* Vector(FILE* fp, int segment) {
    TYRNLayer* layer = fp2TYRNFile(fp)->GetLayerRef(116, segment);
    EXPECT_TRUE(layer && layer->IsA("TYRNVectorLayer"));
    return static_cast<TYRNVectorLayer*>(layer);
  }
};

}  // namespace thematic
