// The building mode: the user digitizes a new shape in the viewer and it is
// committed to the current layer, as a new shape of a vector layer or burnt
// into the pixels of a raster layer, each commit one undo step. A line on a
// line layer can start on an existing line and end on the point traced
// along it. The erasing mode is the same mode with erasing on: on a raster
// layer it burns the layer's no-data value.
#pragma once

#include "cv/editing/pedmeasure.h"
#include "platform/export/zyqapi.h"

class TYRNMapVectorLayer;

class ZYQ_API PEDBuild : public PEDMeasure {
 public:
  PEDBuild(TYRNObject* parent, const char* name);
  ~PEDBuild() override;
  const char* GetClassName() const override { return "PEDBuild"; }
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  void EnteringMode() override;
  void LeavingMode() override;
  int LeftButtonPressed(TKVMouseButtonEvent* event) override;
  int Motion(TKVMouseButtonEvent* event) override;
  int LeftDoubleClick(TKVMouseButtonEvent* event) override;
  int EnterPressed(WUXKeyEvent* key) override;
  int LeftDragReleased(TKVMouseButtonEvent* event) override;
  void ImpendingRefresh(XOMRect* rect) override;
  void CompletedRefresh(XOMRect* rect) override;
  void Reset() override;

  virtual int AddShape(TYRNMapVectorLayer* layer, int count, const GDBVertex* vertices);
  virtual void Commit();
  virtual void CommitVector();
  virtual void CommitRaster();

  int IsErasing() const { return erase; }
  int GetTracedShape() const { return tracedShape; }
  const GDBVertex& GetTracedPoint() const { return tracedPoint; }

 protected:
  // The current vector layer when its type takes lines (2 or 4), else null.
  TYRNMapVectorLayer* LineLayer() const;
  int IsTracing() const;
  void Finish(int doubleClick);
  void ClearTrace();

  int erase = 0;
  DigitizePolyline* traceLine = nullptr;
  DigitizePolyline* traceCircle = nullptr;
  DigitizePolyline* traceSquare = nullptr;
  int tracedShape = -1;
  GDBVertex tracedPoint{0, 0, 0};
};

class ZYQ_API PEDErase : public PEDBuild {
 public:
  PEDErase(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "PEDErase"; }
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);
  void EnteringMode() override;
  void LeavingMode() override;
};

// 1 when the vertices make a shape the vector layer type can hold.
ZYQ_API int PEDBuildShapeFitsLayerType(unsigned type, int count, const GDBVertex* vertices);
// Registers both classes so that edit-mode machines make them.
ZYQ_API void RegisterBuildModes();
