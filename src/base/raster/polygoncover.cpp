// Raster polygon covers read from a channel: pixel counts and first
// pixels per value, with the perimeters and shared boundaries measured by
// the raster perimeter accumulator.
#include "base/raster/polygoncover.h"

#include <utility>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/raster/rasterperimeter.h"

void RasterPolygon::InitializeMembers() {
  firstColumn = -1;
  firstRow = -1;
  pixelCount = 0;
  perimeter = 0.0;
  neighbourPerimeters.clear();
}

void FreeRP_PolygonCoverEntry(std::pair<const float, RasterPolygon*>& entry) {
  delete entry.second;
  entry.second = nullptr;
}

int RP_FormPolygon::DestroyPolygonCoverFormationObject(PolygonCover* cover) {
  if (!cover) return 1;
  for (auto& entry : *cover) FreeRP_PolygonCoverEntry(entry);
  delete cover;
  return 1;
}

int RP_FormPolygon::ReadPolygonCover(FILE* fp, int channel, double noData, RP_CreationOptions option,
                                     PolygonCover* cover) {
  if (!fp || !cover) return 0;
  const float nd = static_cast<float>(noData);
  const int width = GDBChanXSize(fp), height = GDBChanYSize(fp);
  ComputeRasterPerimeter perimeter;
  perimeter.SetParameters(fp, nd);
  perimeter.SetCreateOption(option >= 2 ? PERI_WITH_NEIGHBOURS : PERI_TOTALS_ONLY);
  std::map<float, RasterPolygon*> found;
  for (auto& entry : *cover) found.emplace(entry.first, entry.second);
  auto polygon = [&](float value) {
    RasterPolygon*& p = found[value];
    if (!p) {
      p = new RasterPolygon;
      cover->emplace(value, p);
    }
    return p;
  };
  const int step = height > 100 && progress ? height / 100 : 1;
  const int total = height > 100 && progress ? 100 : height;
  int reported = -1;
  std::vector<float> previous(static_cast<size_t>(width), nd), current(static_cast<size_t>(width));
  for (int line = 0; line <= height && width > 0; ++line) {
    if (progress && line < height && line / step != reported) {
      reported = line / step;
      if (!progress(static_cast<double>(reported) / total, nullptr, progressData)) {
        proceed = 0;
        break;
      }
    }
    if (line < height) {
      int c = channel;
      GDBRealChanIO(fp, 0, 0, line, width, 1, current.data(), width, 1, 1, &c);
    } else {
      current.assign(static_cast<size_t>(width), nd);
    }
    for (int x = 0; x < width && line < height; ++x) {
      if (current[x] == nd) continue;
      RasterPolygon* p = polygon(current[x]);
      if (p->firstColumn < 0) {
        p->firstColumn = x;
        p->firstRow = line;
      }
      ++p->pixelCount;
    }
    if (option > 0) perimeter.Process(line, previous.data(), current.data());
    std::swap(previous, current);
  }
  if (option > 0) {
    for (int more = perimeter.GoToFirstPixel(); more > 0; more = perimeter.GoToNextPixel()) {
      const float value = perimeter.GetPixel();
      if (value == nd) continue;
      RasterPolygon* p = polygon(value);
      p->perimeter = perimeter.GetPixelPerimeter();
      if (option < 2) continue;
      for (int n = perimeter.GotoFirstNeighbor(); n > 0; n = perimeter.GotoNextNeighbor())
        if (perimeter.GetNgbrPixel() != nd)
          p->neighbourPerimeters[perimeter.GetNgbrPixel()] = perimeter.GetNgbrPixelPerimeter();
    }
  }
  return 1;
}
