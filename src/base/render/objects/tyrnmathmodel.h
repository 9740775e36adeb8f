// Math models: transforms between raster positions and map coordinates
// that are not affine (a polynomial fitted to ground control points, for
// instance). A georeferencing object applies its model after its affine
// transform from raster to map, and before the affine inverse back.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

#include "base/render/objects/tyrnobject.h"

struct ProjInfo_t;

class ZYQ_API TYRNMathModel : public TYRNObject {
 public:
  const char* GetClassName() const override { return "TYRNMathModel"; }

  // In place; z may be null. 1 on success.
  virtual int RasterToGeoref(double* xs, double* ys, double* zs, int count) = 0;
  virtual int GeorefToRaster(double* xs, double* ys, double* zs, int count) = 0;
  // A new model of the same kind and state.
  virtual TYRNMathModel* Duplicate(TYRNObject* parent, const char* name) const = 0;
  virtual int IsEqual(const TYRNMathModel* other) const = 0;
  virtual int GetCapability() const = 0;
  virtual void SetCapability(int capability) = 0;
  // A text for display, or null.
  virtual const char* GetNiceNameMathModel() const = 0;
  // The model's map coordinate system, or null.
  virtual const ProjInfo_t* GetGeoProjectionRef() const = 0;
  // A heap block of the model in its own layout (the caller frees it), or
  // null when the model cannot be stored that way.
  virtual void* ConvertToBinary() const = 0;
  virtual void InitializeFromBinary(const void* block) = 0;

 protected:
  TYRNMathModel(TYRNObject* parent, const char* name);
};

// The height of a map position.
class ZYQ_API ZValue {
 public:
  virtual ~ZValue() = default;
  virtual double GetZValue(double x, double y) const = 0;
};

// Heights from an elevation model; no model is read yet, so every height
// is 0.
class ZYQ_API DEMElevation : public ZValue {
 public:
  double GetZValue(double, double) const override { return 0.0; }
  void SetDEMElevation(FILE* /*dem*/, int /*channel*/) {}
};

// One height everywhere.
class ZYQ_API ConstantElevation : public ZValue {
 public:
  explicit ConstantElevation(double height = 0.0) : height(height) {}
  double GetZValue(double, double) const override { return height; }
  void SetConstantElevation(double value) { height = value; }
  double GetConstantElevation() const { return height; }

 private:
  double height;
};

// A model in the plane, with an elevation source for the heights of its
// points.
class ZYQ_API TYRN2DMathModel : public TYRNMathModel {
 public:
  const char* GetClassName() const override { return "TYRN2DMathModel"; }

 protected:
  TYRN2DMathModel(TYRNObject* parent, const char* name);

  ConstantElevation elevation{0.0};
};

// Builds the models that data sets refer to; one per process.
class ZYQ_API TYRNMathModelFactory : public TYRNObject {
 public:
  const char* GetClassName() const override { return "TYRNMathModelFactory"; }

  // The factory "MathModelFactory", made on the first call.
  static TYRNMathModelFactory* Instance();

  // The GCP model of the data set's GCP segment when the data set refers
  // to one ("GEOREF_GCP_REF"); the caller owns it. Null without the
  // reference or without that GCP layer. A handle that is not open is
  // error 46.
  TYRNMathModel* GetMathModel(FILE* fp, int segment);
  // Models are not looked up by name: null.
  TYRNMathModel* GetMathModel(FILE* fp, const char* modelName);

 private:
  TYRNMathModelFactory();
};
