// The pens of the erase and raster editing tools, kept in the project so
// that it reopens with the same settings: the line width, whether drawn
// polygons are filled and (raster editing) the pixel value written, which
// must fit the data type of the layer being edited.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;

class ZYQ_API TYRNEraseEditing : public TYRNObject {
 public:
  TYRNEraseEditing(TYRNObject* parent, const char* name);
  ~TYRNEraseEditing() override;
  const char* GetClassName() const override { return "TYRNEraseEditing"; }
  int Serialize(PTNSubTree* tree) const override;
  // Keys present in the tree replace their members; 0 without a tree.
  int ReadSettings(const PTNSubTree* tree);

  int GetFillPolygon() const { return fillPolygon; }
  void SetFillPolygon(int on) { fillPolygon = on ? 1 : 0; }
  int GetLineWidth() const { return lineWidth; }
  void SetLineWidth(int width) { lineWidth = width; }

 protected:
  int fillPolygon = 1;
  int lineWidth = 1;
};

class ZYQ_API TYRNRasterEditing : public TYRNEraseEditing {
 public:
  TYRNRasterEditing(TYRNObject* parent, const char* name);
  ~TYRNRasterEditing() override;
  const char* GetClassName() const override { return "TYRNRasterEditing"; }
  int Serialize(PTNSubTree* tree) const override;
  int ReadSettings(const PTNSubTree* tree);

  double GetPixelValue() const { return pixelValue; }
  void SetPixelValue(double value) { pixelValue = value; }
  // 1 with the range of values the current raster layer of the active map
  // can hold; 0 without such a layer.
  int GetPixelValueRange(double* minimum, double* maximum) const;
  int IsPixelValueInRange() const;
  // 1 when the pixel value fits, possibly after the user corrected it in
  // the raster editing panel; 0 when the user gave up.
  int CheckPixelValue();

 private:
  double pixelValue = 1.0;
};

// What the check asks of the user interface: the question (the dialog's
// name, title, message and "|"-separated buttons; the number of the
// button pressed, 0 for none) and the raster editing panel, shown until
// the user closes it. A null entry takes the built-in dialog, and no panel.
struct TYRNRasterEditingHooks {
  int (*ask)(const char* name, const char* title, const char* message, const char* buttons);
  void (*runRasterEditPanel)();
};
ZYQ_API void TYRNSetRasterEditingHooks(const TYRNRasterEditingHooks* seams);

// The current project's settings, made with the defaults when missing;
// null without a project.
ZYQ_API TYRNEraseEditing* GetEraseEditing();
ZYQ_API TYRNRasterEditing* GetRasterEditing();
ZYQ_API TYRNObject* CreateEraseEditing(TYRNObject* parent, const char* name, PTNSubTree* tree);
ZYQ_API TYRNObject* CreateRasterEditing(TYRNObject* parent, const char* name, PTNSubTree* tree);
// 1 when the current raster layer of the active map holds 32-bit reals in
// every source.
ZYQ_API int IsActiveLayerReal();
