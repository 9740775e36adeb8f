// The thumbnails of the tile tool: every channel of a multi-channel data
// set is a map area of one map, laid out on a grid of cells over the
// paper. The viewer chooses which thumbnails are shown from a channel
// list, and stretches them all with one combined histogram or each with
// its own.
#pragma once

#include <cstdio>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class TYRNEnhancement;
class TYRNHistogram;
class TYRNMap;
class TYRNMapArea;
class XOMArray;

class ZYQ_API TYRNTileToolViewer : public TYRNObject {
 public:
  ~TYRNTileToolViewer() override;
  TYRNTileToolViewer(const TYRNTileToolViewer&) = delete;
  TYRNTileToolViewer& operator=(const TYRNTileToolViewer&) = delete;
  const char* GetClassName() const override { return "TYRNTileToolViewer"; }

  // One thumbnail area per map layer of the array (the map takes them).
  void BuildThumbnails(XOMArray* layers);
  TYRNMapArea* FindThumbnail(int number) const;
  static int GetThumbnailNumber(TYRNMapArea* area);
  void HideAll();
  // Fits the area to the first cell of a grid for count thumbnails and
  // sizes the paper to the grid; the area's paper extents (x, y, width,
  // height).
  XOMRect LayoutGrid(int count, TYRNMapArea* area, double* cell = nullptr);
  // A new array (the caller frees it with delete[]) of the channels the
  // text names: channel numbers and ranges ("3,5-8"), or with mode 1
  // wavelength ranges; empty text names every thumbnail.
  int* ParseChannels(int mode, const char* text, int* count) const;
  void ShowChannels(int mode, const char* text);
  // The child "CombineHist", made from the shown thumbnails on first use
  // (*created tells which).
  TYRNHistogram* GetCombinedHistogram(int* created);
  void EnhanceCombined(const TYRNEnhancement& enhancement);
  // Stretches every shown thumbnail by its own histogram ("NONE" takes
  // the tables away).
  void EnhanceEach(const TYRNEnhancement& enhancement);

  TYRNMap* GetThumbnailMap() const { return thumbnails; }

 protected:
  // The tile view window makes the viewer; tests make it through these.
  TYRNTileToolViewer(TYRNObject* parent, const char* name);
  void SetDataSet(FILE* fp) { dataSet = fp; }
  void SetChannelCount(int count) { channelCount = count; }

 private:
  static void Show(TYRNMapArea* area, int on);

  TYRNMap* thumbnails = nullptr;
  FILE* dataSet = nullptr;
  int channelCount = 0;
};
