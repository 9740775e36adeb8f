// The transparent pixel values of one displayed image of a raster map
// layer: a list of values and ranges the user types ("0:10,255"), switched
// on or off, applied to the no-data object through which the renderers
// test transparency, and kept in the project.
#pragma once

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class ImageRangeTransparency;
class PTNSubTree;
class TYRNTransparencyNoDataValue;

class ZYQ_API TYRNMapRasterLayerTransparency : public TYRNObject {
 public:
  TYRNMapRasterLayerTransparency(TYRNObject* parent, const char* name);
  ~TYRNMapRasterLayerTransparency() override;

  const char* GetClassName() const override { return "TYRNMapRasterLayerTransparency"; }
  // Writes the range text, the visibility and the data type; nothing when
  // there is no tree or no range text.
  int Serialize(PTNSubTree* tree) const override;
  virtual int RestoreHook(const PTNSubTree* tree);

  // The "VALUE_TRANS" child, made on the first call.
  TYRNTransparencyNoDataValue* GetNoDataTransparency();
  // 1 when the flag changed. Either way the no-data child gets a fresh
  // range set: the ranges when on, none when off.
  int SetVisible(int on);
  int IsVisible() const { return visible; }
  // Each answers 1 when the transparent values differ from the former
  // ones; a different set switches the visibility off.
  int SetRanges(int dataType, const char* text);
  int ResetRanges(int dataType);
  // Takes the set over (null is a set like any other).
  int SetRangeTransparency(ImageRangeTransparency* ranges);
  ImageRangeTransparency* GetRangeTransparency() const { return ranges; }
  void SetNoDataTransparent(int on);
  // A new text ("0:3,7,9:10") the caller frees with free(), or null
  // when no value is transparent.
  char* GetRangeText() const;

 private:
  ImageRangeTransparency* ranges = nullptr;
  int visible = 0;
};

// Recreates a set-up from its project node; null unless the node holds all
// three of its keys.
ZYQ_API TYRNObject* CreateRasterLayerTransparency(TYRNObject* parent, const char* name, PTNSubTree* tree);
