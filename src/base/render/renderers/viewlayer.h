// A view layer: the rendered raster of a whole map at one resolution.
//
// Three 8-bit output tile layers (red, green, blue) cover the map at the
// raster size, with optionally a fourth "packed" layer of the same pixels
// already in the display's pixmap format; the chain of renderers that the
// main program builds in CreateRenderingChain fills them. Tiles are filled
// lazily: the output layers ask for missing tiles with data events, which
// the view layer answers by running its chain over the region asked for.
// In print mode the chain renders into temporary layers and the result goes
// to the head renderer's drawing context, as images or, for a trailing
// bitmap renderer, as runs of pixel centres.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/objects/tyrnobject.h"
#include "base/xom/rect.h"

class TYRNAbstractMap;
class TYRNRenderer;
class TYRNTileLayer;
class TYRNTileRegion;
struct PMHPreferPixmap;

class ZYQ_API TYRNViewLayer : public TYRNObject {
 public:
  // A tile size of 0 or less means 127. The view layer is a child of the
  // map, named "<map>-VL-<x size>-<y size>".
  TYRNViewLayer(TYRNAbstractMap* map, XOMEvObject* area, PMHPreferPixmap* pixmap, TYRNObject* view, double xSize,
                double ySize, int tileSize, unsigned char backgroundRed, unsigned char backgroundGreen,
                unsigned char backgroundBlue, int printMode);
  ~TYRNViewLayer() override;
  TYRNViewLayer(const TYRNViewLayer&) = delete;
  TYRNViewLayer& operator=(const TYRNViewLayer&) = delete;

  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNViewLayer"; }
  void DestroyRespond() override;

  // The main program's view layer creates its renderers here, as children,
  // and links them from head to tail with SetRenderLink.
  virtual void CreateRenderingChain() = 0;
  virtual void AddMapCallbacks();
  virtual void RemoveMapCallbacks();

  int Lock() { return ++lockCount; }
  int Unlock() {
    if (lockCount > 0) --lockCount;
    return lockCount;
  }
  int IsLocked() const { return lockCount > 0; }

  void SetArea(XOMEvObject* area);
  // Replaces the output layers and forgets the chain (the next request
  // builds a new one).
  void Resize(double xSize, double ySize);
  void SetBackgroundRGB(unsigned char red, unsigned char green, unsigned char blue);
  // rect (null: everything) is clipped to the raster in place.
  void InvalidateOutputCache(XOMRect* rect);

  // The pixels of rect (clipped in place to the raster): three new
  // buffers of width x height bytes, rows from the top (the caller frees
  // them); with a pixmap one packed buffer in red and the others null.
  // Null outputs when the request is empty, clipped away or cancelled.
  void GetRenderedBuffers(XOMRect* rect, unsigned char** red, unsigned char** green, unsigned char** blue);
  void GetPackedBuffer(XOMRect* rect, unsigned char** out);
  int IsPackedAvailable() const { return pixmap != nullptr; }

  int RasterToMap(double x, double y, double* mapX, double* mapY);
  int MapToRaster(double mapX, double mapY, double* x, double* y);
  int Contains(int x, int y) const;
  TYRNRenderer* GetAssociatedRenderer(TYRNObject* displayed) const;

  TYRNAbstractMap* GetMap() const { return map; }
  XOMEvObject* GetArea() const { return area; }
  TYRNObject* GetView() const { return view; }
  TYRNTileLayer* GetRedLayer() const { return red; }
  TYRNTileLayer* GetGreenLayer() const { return green; }
  TYRNTileLayer* GetBlueLayer() const { return blue; }
  TYRNTileLayer* GetPackedLayer() const { return packed; }
  TYRNRenderer* GetHeadRenderer() const { return head; }
  TYRNRenderer* GetTailRenderer() const { return tail; }
  double GetXSize() const;
  double GetYSize() const;
  int GetTileSize() const { return tileSize; }
  int GetPrintMode() const { return printMode; }
  const XOMTRect<double>* GetPrintPaperExtents() const { return paperExtents; }
  void SetPrintPaperExtents(const XOMTRect<double>* extents);
  void SetPrintOrigin(double x, double y) {
    printOriginX = x;
    printOriginY = y;
  }
  void GetPrintOrigin(double* x, double* y) const {
    if (x) *x = printOriginX;
    if (y) *y = printOriginY;
  }

  // No background caching is wired: both do nothing.
  void SetCachingCallback() {}
  void RemoveCachingCallback() {}

  static void ViewDestroyCB(XOMEvent* event);
  static void AreaDestroyCB(XOMEvent* event);
  static void DataFetchCB(XOMEvent* event);

 protected:
  // The chain the main program builds; the tail is found along the links
  // when not given.
  void SetRenderingChain(TYRNRenderer* headRenderer, TYRNRenderer* tailRenderer = nullptr);
  void AddTileLayerCallbacks();
  void RemoveTileLayerCallbacks();

 private:
  void InvalidateRenderCache(XOMRect* rect);
  void SendDataFetchIfRenderCacheInvalid(XOMRect* rect, TYRNTileRegion* region);
  // Clips rect in place to the raster; false when nothing is left.
  bool ClipToRaster(XOMRect* rect) const;
  void PrintData(XOMRect* rect);
  void PrintRGBImages(TYRNRenderer* renderer, TYRNTileLayer* r, TYRNTileLayer* g, TYRNTileLayer* b, XOMRect* rect);
  void PrintBitmapImages(TYRNRenderer* renderer, TYRNTileLayer* r, TYRNTileLayer* g, TYRNTileLayer* b, XOMRect* rect);

  unsigned char background[3];
  int tileSize;
  int lockCount = 0;
  TYRNTileLayer* red = nullptr;
  TYRNTileLayer* green = nullptr;
  TYRNTileLayer* blue = nullptr;
  TYRNTileLayer* packed = nullptr;
  PMHPreferPixmap* pixmap;
  TYRNRenderer* head = nullptr;
  TYRNRenderer* tail = nullptr;
  XOMEvObject* area = nullptr;
  TYRNAbstractMap* map;
  TYRNObject* view;
  int printMode;
  double printOriginX = 0, printOriginY = 0;
  XOMTRect<double>* paperExtents = nullptr;
};
