// The raster warper: turns a source raster layer into an output tile layer
// that lies in another raster geometry (another pixel size, origin,
// rotation or map projection, or a pixel transform the caller supplies).
//
// The warper is driven by events: the output tile layer's data requests
// are answered by filling the requested tiles; changes of the source's
// pixels invalidate the output pixels they reach; georeferencing changes
// on either side classify the mapping between output and source pixels
// again. The classification (the transform type) keeps per-pixel
// georeferencing out of the cases that do not need it: identical geometry
// copies tiles, an integer translation copies rows, an axis-parallel
// stretch scales whole tiles and an affine mapping uses six coefficients.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>
#include <vector>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnobject.h"

struct TYRNRasterServiceHooks;
#include "base/render/renderers/tyrnwarpresample.h"

class TYRNGeoref;
class TYRNProcess;
class TYRNRasterLayer;
class TYRNRasterWarperInfo;
class TYRNTile;
class TYRNTileLayer;
class TYRNTileRegion;
class TYRNTransparencyNoDataValue;
class XOMRect;

// How output pixels map to source pixels.
enum JWTransformType : int {
  JWTNone = 0,                    // no mapping; nothing is filled
  JWTUserPixelByPixel = 1,        // the caller's point functions
  JWTUserScanlineByScanline = 2,  // the caller's scanline functions
  JWTOneToOne = 3,                // identical georeferencing
  JWTOneToOneOffset = 4,          // integer translation
  JWTStretch = 5,                 // axis-parallel scale and translation
  JWTAffine = 6,                  // six coefficients
  JWTGenericGeoref = 7,           // through map coordinates of one system
  JWTReprojection = 8             // through map coordinates and a reprojection
};

// (user data, x, y, out x, out y) -> non-zero on success.
typedef int (*TYRNWarpPointFunction)(void* userData, double x, double y, double* outX, double* outY);
// (user data, xs, ys, out xs, out ys, count) -> non-zero on success.
typedef int (*TYRNWarpScanlineFunction)(void* userData, double* xs, double* ys, double* outXs, double* outYs,
                                        int count);

class ZYQ_API TYRNRasterWarper : public TYRNObject {
 public:
  TYRNRasterWarper(TYRNObject* parent, const char* name);
  ~TYRNRasterWarper() override;

  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNRasterWarper"; }
  void DestroyRespond() override;

  // ---- set-up ----
  void SetSourceData(TYRNRasterLayer* layer);
  void SetOutputData(TYRNTileLayer* layer);
  void SetProcess(TYRNProcess* process);
  void SetActiveArea(const TYRNDoubleRect* area);
  void SetPixelTransform(TYRNWarpPointFunction outputToSource, TYRNWarpPointFunction sourceToOutput, void* userData);
  void SetScanlineTransform(TYRNWarpScanlineFunction outputToSource, TYRNWarpScanlineFunction sourceToOutput,
                            void* userData);
  // Null stands for "NEAREST".
  void SetOverviewResampling(const char* name);
  void SetWarperBG(TYRNTransparencyNoDataValue* background);
  // 1 nearest neighbour, 2 bilinear, 3 cubic convolution.
  void SetResampleMethod(int method);
  // Further channels warped with the main one: at most two pairs.
  void AddAdditionalLayer(TYRNTileLayer* source, TYRNTileLayer* output);
  void ResetAdditionalLayerList();

  // ---- getters ----
  TYRNRasterLayer* GetSourceData() const { return sourceLayer; }
  TYRNTileLayer* GetOutputData() const { return outputTileLayer; }
  int GetResampleMethod() const { return resampleMethod; }
  const char* GetOverviewResampling() const { return overviewResampling; }
  JWTransformType GetTransformType() const { return transformType; }
  TYRNGeoref* GetSourceGeorefRef() const { return sourceGeoref; }
  TYRNTransparencyNoDataValue* GetWarperBGRef() const { return background; }
  const TYRNDoubleRect& GetActiveArea() const { return activeArea; }
  // Sets the source tile layer up first when there is none.
  TYRNTileLayer* GetSourceTileLayer();
  // The approximate source region of the pass in hand (null outside one).
  TYRNTileRegion* GetApproxRegion() const { return approxRegion; }
  void* GetSourceRegionData() const { return regionData; }
  unsigned char* GetSourceRegionBitmap() const { return regionBitmap; }

  // Copies a rectangle of full-resolution pixels into the matching part
  // of a reduced tile layer (when resample is non-zero) and answers that
  // part, at least 1 x 1, in the reduced layer's pixels.
  static XOMRect ResampleFullResToOverview(TYRNTileLayer* full, TYRNTileLayer* overview, XOMRect* rect, int resample);

  // ---- point mappings, in continuous pixel coordinates ----
  // 0 when the mapping fails or there is none (the outputs are then left
  // as they were).
  int OutputToSource(double x, double y, double* sx, double* sy);
  int OutputToSource(double* xs, double* ys, int count);
  int SourceToOutput(double x, double y, double* ox, double* oy);
  int SourceToOutput(double* xs, double* ys, int count);

  static void WarperEventHandlerCB(XOMEvent* event);
  static void OutputGeorefChangedCB(XOMEvent* event);
  static void SourceGeorefChangedCB(XOMEvent* event);
  static void ProcessDestroyedCB(XOMEvent* event);
  static void BGValueDestroyedCB(XOMEvent* event);

 private:
  friend struct TYRNRasterWarperProbe;
  friend class TYRNRasterWarperInfo;

  // What a choice of resolution gives: the tile layer to read, its
  // georef, the reduced layer in use (null: full resolution) and the
  // objects the choice made, which die with the choice.
  struct Choice {
    TYRNTileLayer* input = nullptr;  // the full-resolution tile layer chosen for
    TYRNRasterLayer* overview = nullptr;
    TYRNTileLayer* tiles = nullptr;
    TYRNGeoref* georef = nullptr;
    int dynamic = 0;
    TYRNGeoref* madeGeoref = nullptr;
    TYRNRasterLayer* madeLayer = nullptr;
  };

  void ResetSourceData(TYRNRasterLayer* layer);
  void SetupSourceTileLayer();
  void DetermineTransformType(TYRNGeoref* output, TYRNGeoref* source);
  void DetermineResamplingFunction(int outputDataType);
  // 0 when the source matrix is singular.
  int PrecomputeTransformMatrix(TYRNGeoref* output, TYRNGeoref* source);
  // rect in source pixels; x < 0 invalidates the whole output.
  void InvalidateOutputLayer(const XOMRect& rect);
  void CleanUpAfterImageLayerDestroy();

  // ---- source resolution ----
  // Chooses what to read of the source layer for the output; sets the
  // source tile layer, the source georef and the dynamic overview flag
  // and answers the reduced layer in use, null for full resolution.
  TYRNRasterLayer* GetOverviewLayer(TYRNRasterLayer* layer, TYRNTileLayer* output);
  // The level's pixel diagonal covers at most 1.1 output pixels.
  static int IsOverviewAppropriate(TYRNGeoref* overviewGeoref, TYRNGeoref* outputGeoref);
  void RefreshDynamicOverview(XOMEvent* event, XOMRect* rect);
  void ChooseResolution(TYRNRasterLayer* layer, TYRNTileLayer* full, TYRNGeoref* output, Choice* choice);
  // A stored or in-memory level of the list entry, when appropriate.
  bool UseLevel(TYRNRasterLayer* layer, TYRNTileLayer* full, FILE* overviewFile, int overviewChannel,
                TYRNGeoref* output, Choice* choice);
  void ReleaseChoice(Choice* choice);
  // Forgets the choices made for the additional layers.
  void DropAdditionalChoices();
  // The source tile layer to read for an additional source.
  const Choice& AdditionalChoice(int index);

  // ---- tile filling ----
  void WarpTileRegion(TYRNTileRegion* region);
  void FillDataOneToOne(TYRNTileRegion* region);
  void FillDataOneToOneOffset(TYRNTileRegion* region);
  // Copies the source (sw x sh pixels) at a whole-pixel offset into the
  // tiles of `output` at the places of the region's tiles.
  void CopyRegion(TYRNTileRegion* region, TYRNTileLayer* output, TYRNTileLayer* source, int dx, int dy, int sw, int sh);
  // The copy cases with further channels: each channel copied as the main
  // one is, where that gives the pixels the per-pixel path would; false,
  // with nothing filled, where it would not.
  bool FillCopiesOfEveryLayer(TYRNTileRegion* region);
  void FillDataStretch(TYRNTileRegion* region);
  void FillDataAffine(TYRNTileRegion* region);
  void FillDataGeneralCase(TYRNTileRegion* region);
  // Both per-pixel cases: the source positions of each tile, then the
  // resampling routine per layer.
  void FillDataPerPixel(TYRNTileRegion* region);
  // Source positions of the centres of n x m pixels from (x, y); pixels
  // whose position cannot be had get a negative one.
  void ComputeSourcePositions(int x, int y, int n, int m);
  void GetApproxSourceRegion(TYRNTileRegion* region, TYRNTileLayer* source, int pack);
  void GetManyApproxSourceRegion(TYRNTileRegion* region, int pack);
  // The output tile, then the tile at its position in each additional
  // output (allocated, not fetched).
  std::vector<TYRNTile*> GetTilesFromManyApproxRegion(TYRNTile* tile);
  void InitializeManyApproxSourceRegion();
  // Frees the region state that no information record took over.
  void FreeRegionState();
  // Both georefs are there: classify again, select the routine again and
  // invalidate the whole output.
  void GeorefChanged();
  void AttachOutputCallbacks(TYRNTileLayer* layer, bool add);
  void AttachFullResCallbacks(TYRNTileLayer* layer, bool add);
  // Stops watching the source layer and the source tile layer for their
  // destruction and forgets the source tile layer.
  void DetachSourceTiles();
  void DetachOutput();
  // Determines the type from scratch, unless the caller's functions set it.
  void ForgetTransformType();
  // Coordinate buffers of one output tile, owned by this warper.
  void EnsureCoordinateBuffers(size_t pixels);

  TYRNTransparencyNoDataValue* background = nullptr;
  TYRNTileLayer* outputTileLayer = nullptr;
  TYRNTileLayer* sourceTileLayer = nullptr;
  TYRNProcess* process = nullptr;
  TYRNRasterLayer* sourceLayer = nullptr;
  TYRNRasterLayer* overviewLayer = nullptr;
  // The source layer's full-resolution tile layer, on which the source's
  // change callbacks are registered.
  TYRNTileLayer* fullResTileLayer = nullptr;
  TYRNWarpPointFunction pointToSource = nullptr;
  TYRNWarpPointFunction pointToOutput = nullptr;
  void* pointUserData = nullptr;
  TYRNWarpScanlineFunction scanlineToSource = nullptr;
  TYRNWarpScanlineFunction scanlineToOutput = nullptr;
  void* scanlineUserData = nullptr;
  int resampleMethod = 1;
  TYRNDoubleRect activeArea;
  XOMArray additionalOutputLayers;
  XOMArray additionalSourceLayers;
  int dynamicOverview = 0;
  int outputTileWidth = 0;
  int outputTileHeight = 0;
  int outputWidth = 0;
  int outputHeight = 0;
  TYRNGeoref* outputGeoref = nullptr;
  TYRNWarpCopyRoutine copyRoutine = nullptr;
  TYRNWarpResampleRoutine resampleRoutine = nullptr;
  int sourceTileWidth = 0;
  int sourceTileHeight = 0;
  int sourceWidth = 0;
  int sourceHeight = 0;
  TYRNGeoref* sourceGeoref = nullptr;
  JWTransformType transformType = JWTNone;
  char* overviewResampling = nullptr;
  int nA1 = 0;
  int nB1 = 0;
  double A1 = 0, A2 = 1, A3 = 0;
  double B1 = 0, B2 = 0, B3 = 1;
  std::vector<double> sourceXs;
  std::vector<double> sourceYs;

  // Objects made by the choice of the main source's resolution.
  TYRNGeoref* madeGeoref = nullptr;
  TYRNRasterLayer* madeLayer = nullptr;
  std::vector<Choice> additionalChoices;

  // The approximate source region of the pass in hand.
  std::vector<TYRNRasterWarperInfo*> infos;
  TYRNTileRegion* approxRegion = nullptr;
  const XOMArray* regionTiles = nullptr;
  void* regionData = nullptr;
  unsigned char* regionBitmap = nullptr;
  // The state above belongs to the last information record made.
  bool regionHandedOver = false;
  int regionX0 = 0, regionX1 = 0, regionY0 = 0, regionY1 = 0;
  int stride = 0;
  int allValid = 0;
  int allInvalid = 0;
};

// One layer's share of a pass: the source region fetched for it, the
// layer it is read from and the layer it fills. A child of the warper,
// destroyed at the end of the pass.
class ZYQ_API TYRNRasterWarperInfo : public TYRNObject {
 public:
  // Takes over the warper's current region state for that output.
  TYRNRasterWarperInfo(TYRNRasterWarper* warper, const char* name, TYRNTileLayer* output);
  ~TYRNRasterWarperInfo() override;
  const char* GetClassName() const override { return "TYRNRasterWarperInfo"; }

  TYRNTileLayer* GetSourceTileLayer() const { return source; }
  TYRNTileLayer* GetOutputTileLayer() const { return output; }
  void* GetSourceData() const { return data; }
  unsigned char* GetSourceBitmap() const { return bitmap; }

 private:
  friend class TYRNRasterWarper;

  TYRNTileRegion* region = nullptr;
  TYRNTileLayer* source = nullptr;
  TYRNTileLayer* output = nullptr;
  void* data = nullptr;
  unsigned char* bitmap = nullptr;
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  int stride = 0;
  int allValid = 0;
  int allInvalid = 0;
  int tileWidth = 0;
  int tileHeight = 0;
};

// Fills the warper's reduction of full-resolution edits into reduced views
// among the raster layers' services (TYRNRenderersInitLayer installs the
// table).
void TYRNFillWarperHooks(TYRNRasterServiceHooks& hooks);
// The same into the installed table, keeping its other members.
void TYRNInstallWarperHooks();
