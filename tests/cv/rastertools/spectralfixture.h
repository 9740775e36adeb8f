// What the spectral plot cases share: a hyperspectral cube of 8-bit
// bands with band-response metadata, the value each pixel holds, and the
// viewer cursor put over a pixel of the shown image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/viewercommands.h"

namespace spectralfixture {

constexpr int kWidth = 16, kHeight = 16, kBands = 50;

// The value of a band (1-based) at a pixel: every band and pixel differs.
inline int Value(int band, int x, int y) { return (x * 7 + y * 3 + band * 5) % 251; }

inline float Centre(int band) { return 400.0f + 10.0f * static_cast<float>(band - 1); }

// The cube at the path; with responses, every band's centre at 400, 410,
// ... nm and a Gaussian response of 10 nm.
inline bool MakeCube(const std::string& path, bool responses, int bands = kBands) {
  ALLRegister();
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), kWidth, kHeight, bands, 1, "BAND");
  if (!fp) return false;
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (int c = 1; c <= bands; ++c) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        pixels[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(Value(c, x, y));
    GDBByteChanIO(fp, 1, 0, 0, kWidth, kHeight, pixels.data(), kWidth, kHeight, 1, &c);
    if (!responses) continue;
    GDBSetMetaDataEntry(fp, 2, c, "ResponseProfile_Type", "gaussian");
    GDBSetMetaDataEntry(fp, 2, c, "ResponseProfile_Centre", std::to_string(Centre(c)).c_str());
    GDBSetMetaDataEntry(fp, 2, c, "ResponseProfile_FWHM", "10");
  }
  GDBClose(fp);
  return true;
}

// The cube shown in the viewer's current area as an RGB layer of its
// first three bands, made the active object as a click on its row makes
// it; null when it could not be opened.
inline TYRNMapRGBLayer* ShowCube(const std::string& path) {
  FMFileManager* files = GetProjectFileManager();
  TYRNFile* file = files ? files->GetTYRNFile(files->OpenFile(path.c_str(), "r")) : nullptr;
  TYRNMap* map = ViewerCurrentMap();
  if (!file || !map) return nullptr;
  auto* layer = new TYRNMapRGBLayer(static_cast<TYRNRasterLayer*>(file->GetLayerRef(2, 1)),
                                    static_cast<TYRNRasterLayer*>(file->GetLayerRef(2, 2)),
                                    static_cast<TYRNRasterLayer*>(file->GetLayerRef(2, 3)), -1);
  map->AddLayerToArea(layer, map->GetCurrentArea(), 1);
  ViewerProject()->SetActiveObject(layer);
  return layer;
}

// The paper place of a pixel's centre of the layer's image; false without.
inline bool PaperOfPixel(TYRNMapRGBLayer* layer, double column, double row, double* px, double* py) {
  TYRNMapLayerPort* port = layer ? layer->FindPort("RedImage") : nullptr;
  auto* red = port ? dynamic_cast<TYRNRasterLayer*>(port->GetObject()) : nullptr;
  TYRNGeoref* georef = red ? red->GetFileGeorefRef() : nullptr;
  TYRNMap* map = ViewerCurrentMap();
  TYRNMapArea* area = map ? map->GetCurrentArea() : nullptr;
  double gx = 0, gy = 0;
  return georef && area && georef->RasterToGeoref(column + 0.5, row + 0.5, &gx, &gy) &&
         area->GeorefToPaper(gx, gy, px, py);
}

// Puts the viewer's cursor over a pixel of the layer's image (column and
// row may lie outside it, on the map).
inline bool CursorOver(TYRNMapRGBLayer* layer, double column, double row) {
  double px = 0, py = 0;
  return PaperOfPixel(layer, column, row, &px, &py) && GetTKVApp()->SetCursorPosition(px, py);
}

}  // namespace spectralfixture
