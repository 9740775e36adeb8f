// What the targets of data-set readers share: a data set opened through the
// data access layer and read as a viewer and an attribute table would
// (sizes, lines of each channel, tables, georeferencing, layers, shapes and
// their fields), every call inside its own trap; and inputs cut into files.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/projinfo.h"
#include "fuzzcommon.h"

namespace fuzz {

// Sizes, the first, middle and last line of the first three channels (as
// bytes and as reals), the colour and lookup tables, a window of the first
// bitmap, the georeferencing and the projection.
inline void ReadImage(FILE* fp) {
  int pixels = 0, lines = 0, channels = 0;
  IMPTrap([&] { GDBSizeInfo(fp, &pixels, &lines, &channels); });
  if (pixels <= 0 || lines <= 0) return;
  // A row at most as wide as a file could sensibly hold, so that a header
  // claiming more is the reader's to refuse.
  const int width = std::clamp(pixels, 1, 1 << 16);
  std::vector<uint8_t> row(static_cast<size_t>(width));
  std::vector<float> reals(static_cast<size_t>(width));
  for (int c = 1; c <= channels && c <= 3; ++c) {
    IMPTrap([&] { GDBChanType(fp, c); });
    for (int line : {0, lines / 2, lines - 1}) {
      IMPTrap([&] { GDBByteChanIO(fp, 0, 0, line, width, 1, row.data(), width, 1, 1, &c); });
      IMPTrap([&] { GDBRealChanIO(fp, 0, 0, line, width, 1, reals.data(), width, 1, 1, &c); });
    }
  }
  std::vector<uint8_t> table(768);
  IMPTrap([&] {
    if (GDBSegNext(fp, GDB_SEG_PCT, 0) > 0) GDBPctIO(fp, 0, GDBSegNext(fp, GDB_SEG_PCT, 0), table.data());
  });
  IMPTrap([&] {
    if (GDBSegNext(fp, GDB_SEG_LUT, 0) > 0) GDBLutIO(fp, 0, GDBSegNext(fp, GDB_SEG_LUT, 0), table.data());
  });
  IMPTrap([&] {
    const int bitmap = GDBSegNext(fp, GDB_SEG_BITMAP, 0);
    if (bitmap > 0) GDBBitmapIO(fp, 0, bitmap, 0, 0, width, 1, row.data(), width, 1);
  });
  char geosys[64] = {};
  double x = 0, dx = 0, y = 0, dy = 0;
  IMPTrap([&] { GDBGeorefIO(fp, 0, geosys, &x, &dx, &y, &dy); });
  ProjInfo_t projection{};
  IMPTrap([&] { GDBProjectionIO(fp, 0, &projection); });
}

// Every vector layer: its fields, extents and projection, and its first
// shapes with every value shown as text.
inline void ReadLayers(FILE* fp) {
  int segment = 0;
  for (int k = 0; k < 16 && IMPTrap([&] { segment = GDBSegNext(fp, GDB_SEG_VECTOR, segment); }) && segment > 0; ++k) {
    GDBLayer_t* layer = nullptr;
    IMPTrap([&] { layer = GDBGetLayer(fp, segment); });
    if (!layer) continue;
    IMPTrap([&] {
      GDBVertex low, high;
      GDBGetExtents(layer, &low, &high);
    });
    IMPTrap([&] {
      ProjInfo_t projection{};
      GDBGetProjectionInfo(layer, &projection);
    });
    int fields = 0;
    IMPTrap([&] { fields = std::min(GDBGetNumFields(layer), 64); });
    int id = -1;
    for (int n = 0; n < 256 && IMPTrap([&] { id = GDBGetNext(layer, id); }) && id != -1; ++n) {
      IMPTrap([&] { GDBShapeFree(layer, GDBGetShape(layer, id)); });
      for (int f = 0; f < fields; ++f) IMPTrap([&] { GDBGetValueString(layer, id, f); });
    }
  }
}

// Opens the path through the data access layer, reads it as an image and
// as layers, lists its metadata and closes it.
inline void OpenAndRead(const std::string& path) {
  FILE* fp = nullptr;
  IMPTrap([&] { fp = GDBOpen(path.c_str(), "r"); });
  if (!fp) return;
  ReadImage(fp);
  ReadLayers(fp);
  IMPTrap([&] { DestroyStringList(GDBMetaDataIO(fp, 0, GDB_LAYERTYPE_FILE, 0, nullptr)); });
  IMPTrap([&] { DestroyStringList(GDBMetaDataIO(fp, 0, GDB_LAYERTYPE_IMAGE, 1, nullptr)); });
  IMPTrap([&] { GDBClose(fp); });
}

// Writes the pieces of the input under the names, in order; a name whose
// piece the input lacks is removed, so that no file of an earlier input
// stays beside this one's.
inline void PutPieces(const uint8_t* data, size_t size, std::initializer_list<const char*> names) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t breakSize = std::strlen(kFileBreak);
  size_t start = 0;
  for (const char* name : names) {
    if (start == std::string::npos) {
      std::remove((Scratch() + "/" + name).c_str());
      continue;
    }
    const size_t end = all.find(kFileBreak, start);
    Put(name, all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? end : end + breakSize;
  }
}

// Makes the scratch folder and runs the registration, the first time only.
template <typename Registration>
void RegisterOnce(Registration registration) {
  static const bool once = [&] {
    Scratch();
    registration();
    return true;
  }();
  (void)once;
}

// The target of a reader of a data set: its drivers registered once, the
// input written under the names (the whole input under one name, else its
// pieces) and the first name read through the data access layer.
template <typename Registration>
int ReadFiles(Registration registration, const uint8_t* data, size_t size, std::initializer_list<const char*> names) {
  RegisterOnce(registration);
  if (names.size() == 1)
    Put(*names.begin(), data, size);
  else
    PutPieces(data, size, names);
  OpenAndRead(Scratch() + "/" + *names.begin());
  return 0;
}

}  // namespace fuzz
