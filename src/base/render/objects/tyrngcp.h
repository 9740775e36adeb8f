// Ground control points as objects: the point, the undoable set of points
// with the coordinate systems of both sides, the layer of a GCP segment
// that reads and writes its set through the data set's driver, and the
// math model that fits a polynomial or thin-plate spline to a set.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnlayer.h"
#include "base/render/objects/tyrnmathmodel.h"
#include "base/xom/containers.h"

struct GDBFileServiceHooks;

class PTNSubTree;

// One point: an id (normally a decimal number), a flag kept with it, and
// the map and raster positions with heights.
class ZYQ_API TYRNGCP : public XOMObject {
 public:
  enum { kIdSize = 128 };
  TYRNGCP();
  TYRNGCP(const char* id, int flag, double geoX, double geoY, double geoZ, double rasterX, double rasterY,
          double rasterZ);
  const char* GetClassName() const override { return "TYRNGCP"; }

  char id[kIdSize];
  int flag = 0;
  double geoX = 0, geoY = 0, geoZ = 0;
  double rasterX = 0, rasterY = 0, rasterZ = 0;
};

class ZYQ_API TYRNGCPSet : public TYRNUndo {
 public:
  TYRNGCPSet(TYRNObject* parent, const char* name);
  ~TYRNGCPSet() override;

  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNGCPSet"; }
  int Serialize(PTNSubTree* instanceInfo) const override;
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo);

  void* SaveState() override;
  void* RestoreState(void* state, int isUndo, int keepCurrent) override;
  void DestroyState(void* state, int isRedo) override;

  int GetNumGCPs() const { return points.GetCount(); }
  // The point of a slot, or null for an empty or missing slot.
  TYRNGCP* GetGCPRef(int index) const;
  const XOMArray& GetGCPsRef() const { return points; }
  void SetGCP(int index, const TYRNGCP* point);
  // The set owns the point from now on.
  void AddGCP(TYRNGCP* point);
  void RemoveGCP(int index);
  void ClearGCPs();

  void SetGeoProjection(const ProjInfo_t* projection);
  void SetRasterProjection(const ProjInfo_t* projection);
  const ProjInfo_t* GetGeoProjectionRef() const { return &geoProjection; }
  const ProjInfo_t* GetRasterProjectionRef() const { return &rasterProjection; }
  void SetDefaultOrder(int order);
  int GetDefaultOrder() const { return defaultOrder; }
  void SetGeoElevUnits(const char* units);
  void SetRasterElevUnits(const char* units);
  const char* GetGeoElevUnitsRef() const { return geoElevUnits; }
  const char* GetRasterElevUnitsRef() const { return rasterElevUnits; }

  void SetFrom(const TYRNGCPSet* other);
  int IsEqual(const TYRNGCPSet* other) const;

  // The classic array form. Reading: with *count below the number of
  // points only *count is set (to the size needed); else the points the
  // selection takes are stored and *count says how many. The four texts
  // are 20-byte buffers: raster and map projection names, raster and map
  // height units.
  void GetClassicGCPs(int* count, int selection, char* rasterUnits, char* geoUnits, char* rasterElevUnits,
                      char* geoElevUnits, int* ids, double* rasterX, double* rasterY, double* rasterZ, double* geoX,
                      double* geoY, double* geoZ) const;
  void SetClassicGCPs(int count, int selection, const char* rasterUnits, const char* geoUnits,
                      const char* rasterElevUnits, const char* geoElevUnits, const int* ids, const double* rasterX,
                      const double* rasterY, const double* rasterZ, const double* geoX, const double* geoY,
                      const double* geoZ);

 private:
  void Changed();
  void DestroyPoints();

  int defaultOrder = 1;
  ProjInfo_t geoProjection;
  ProjInfo_t rasterProjection;
  char* geoElevUnits = nullptr;
  char* rasterElevUnits = nullptr;
  XOMArray points;
};

class ZYQ_API TYRNGCPLayer : public TYRNLayer {
 public:
  TYRNGCPLayer(int segment, FILE* fp, TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TYRNGCPLayer"; }

  // The set, read from the data set on first use.
  TYRNGCPSet* GetGCPSetRef();
  void EnableUndo(int on) override;
  void UndoMark() override;
  void Commit() override;
  void DiscardChanges() override;

 private:
  void ReadGCPs();
  void WriteGCPs();
  static void GCPSetChangedCB(XOMEvent* event);

  int reading = 0;
  TYRNGCPSet* set = nullptr;
};

class ZYQ_API TYRNGCPTransform : public TYRN2DMathModel {
 public:
  enum { kThinPlate = -1 };
  TYRNGCPTransform(TYRNObject* parent, const char* name, const void* binary = nullptr);
  ~TYRNGCPTransform() override;
  const char* GetClassName() const override { return "TYRNGCPTransform"; }
  int Serialize(PTNSubTree* instanceInfo) const override;
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* instanceInfo);

  int RasterToGeoref(double* xs, double* ys, double* zs, int count) override;
  int GeorefToRaster(double* xs, double* ys, double* zs, int count) override;
  TYRNMathModel* Duplicate(TYRNObject* parent, const char* name) const override;
  int IsEqual(const TYRNMathModel* other) const override;
  int GetCapability() const override { return 0; }
  void SetCapability(int) override {}
  const char* GetNiceNameMathModel() const override { return nullptr; }
  const ProjInfo_t* GetGeoProjectionRef() const override { return nullptr; }
  void* ConvertToBinary() const override { return nullptr; }
  void InitializeFromBinary(const void*) override {}

  // 0 not chosen, 1-5 the polynomial order, -1 the thin-plate spline.
  void SetAlgorithm(int algorithm);
  int GetAlgorithm() const { return algorithm; }
  // Copies the set into the transform's own "GCPData".
  void SetGCPs(const TYRNGCPSet* set);
  TYRNGCPSet* GetGCPSetRef() const { return set; }
  void SetTransformDirty(int dirty) { transformDirty = dirty; }
  int GetTransformDirty() const { return transformDirty; }
  // The prepared models (a polynomial or a thin-plate record); the
  // transform owns them.
  void* GetPsToRaster() const { return toRaster; }
  void* GetPsToGeoref() const { return toGeoref; }
  void SetPsToRaster(void* model) { toRaster = model; }
  void SetPsToGeoref(void* model) { toGeoref = model; }

 private:
  int Prepare();
  int Convert(double* xs, double* ys, int count, bool toMap);
  void DiscardModels();
  static void CompleteCreateCB(XOMEvent* event);
  static void SetChangedCB(XOMEvent* event);

  TYRNGCPSet* set = nullptr;
  int algorithm = 0;
  int transformDirty = 1;
  void* toGeoref = nullptr;
  void* toRaster = nullptr;
  // Models fitted from the set as it stands; any change of the set, of the
  // algorithm or a new set drops them.
  int fitted = 0;
};

// A new GCP model ("GCPTransform", no parent, the caller's) over the GCP set
// of the data set's GCP layer of that segment; null when the data set has
// no such layer.
TYRNMathModel* TYRNNewGCPModel(FILE* fp, int segment);
// The GCP model that the data set's file-level "GEOREF_GCP_REF" names, a
// new object the caller owns; null without the reference, and, with a
// warning, when the referenced file cannot be found or the segment is not
// a GCP segment.
TYRNMathModel* TYRNGCPModelOfFile(FILE* fp);

// Registers the maker of GCP layers and fills the services of GCP layers
// and models (TYRNInitLayer installs the table).
void TYRNFillGCPHooks(GDBFileServiceHooks& services);
// The same into the installed table, keeping its other members.
void TYRNInstallGCPHooks();
