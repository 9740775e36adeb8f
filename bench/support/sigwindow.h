// What the supervised classification's benchmarks share: one SigClassify
// of a window of a file into memory, their reference, and the regions a
// renderer asks a classification process for; each answers its seconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/gdbfrmts/registration.h"
#include "base/raster/channelwindow.h"
#include "base/raster/sigclassify.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/tyrnprocess.h"
#include "base/xom/rect.h"

inline double TimedSigClassify(FILE* input, int method, std::vector<int32_t> channels, SigRecord** signatures,
                               int signatureCount, int width, int height, std::vector<uint8_t>* out) {
  out->assign(static_cast<size_t>(width) * height, 0);
  CMLRegister();
  FILE* local = GDBCreate(GDB_FORMAT_COMPRESSED_MEMORY, "Window", width, height, 1, 1, nullptr);
  CMLSetChanInfo(local, 1, 1, out->data(), 1, width, 0);
  ChannelWindow window{0, 0, width, height};
  SigClassifyOptions o{};
  InitSigClassifyOptions(&o);
  o.method = method;
  o.inputFile = input;
  o.inputWindow = &window;
  o.channelCount = static_cast<int>(channels.size());
  o.channels = channels.data();
  o.signatureCount = signatureCount;
  o.signatures = signatures;
  o.outputFile = local;
  const auto start = std::chrono::steady_clock::now();
  SigClassify(&o);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  GDBClose(local);
  return seconds;
}

// The process fills a side x side output layer of tile x tile tiles: the
// tile ranges given (columns and rows of tiles), or with none every tile
// on its own request.
inline double TimedProcessRegions(TYRNProcess* process, int side, int tile, std::vector<XOMRect> ranges) {
  TYRNGeoref* g = new TYRNGeoref(nullptr, "G");
  g->SetXYSize(side, side);
  auto* layer = new TYRNTileLayer(nullptr, "Result", g, 1, 3, 0, tile, tile);
  g->DestroyNow();
  process->AddOutputLayer(layer, 0);
  if (ranges.empty())
    for (int row = 0; row < layer->GetNumRows(); ++row)
      for (int col = 0; col < layer->GetNumCols(); ++col) ranges.emplace_back(col, row, 1, 1);
  const auto start = std::chrono::steady_clock::now();
  for (XOMRect& range : ranges) layer->GetTileRegion(&range, 1, nullptr, 0, 1)->DestroyNow();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  process->RemoveOutputLayer(0);
  layer->DestroyNow();
  return seconds;
}
