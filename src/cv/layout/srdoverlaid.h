// The layout elements drawn around or over the map frame itself
// (neatline, border, grid): each covers the master frame grown outwards by
// four spacings in paper millimetres, and is generated where it belongs.
// Dragging the element or editing its shapes turns into new spacings.
#pragma once

#include <cstdint>

#include "cv/layout/srdobject.h"

class ZYQ_API SRDOverlayable : public SRDObject {
 public:
  SRDOverlayable(TYRNObject* parent, const char* name);
  SRDOverlayable(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* rst,
                 TYRNObject* symbolSource, int createStyles);
  SRDOverlayable(TYRNObject* parent, const char* name, void* unused, TYRNObject* symbolSource, SRDStyleMaker maker,
                 double top, double bottom, double left, double right, int32_t moved, int32_t resized, int32_t rescaled,
                 int32_t deleted);

  const char* GetClassName() const override { return "SRDOverlayable"; }
  int IsOverlayable() const override { return 1; }
  int Generate(int sendEvents) override;
  void Reposition(int sendEvents) override;
  int MoveBy(double dx, double dy) override;
  int CommonSerialize(PTNSubTree* tree) const override;
  int CommonDeserialize(const PTNSubTree* tree) override;
  int SetFromQuickStyle(TYRNObject* quickStyle, int sendEvent) override;

  virtual int SetFromQuickStyle(TYRNObject* quickStyle);
  virtual void SetAllSpacings(double value);
  virtual void SetTopSpacing(double value);
  virtual void SetBottomSpacing(double value);
  virtual void SetLeftSpacing(double value);
  virtual void SetRightSpacing(double value);
  virtual void SetKeepSpacingsEqual(int32_t flag);
  virtual double GetTopSpacing() const { return top; }
  virtual double GetBottomSpacing() const { return bottom; }
  virtual double GetLeftSpacing() const { return left; }
  virtual double GetRightSpacing() const { return right; }
  virtual int32_t GetKeepSpacingsEqual() const { return keepEqual; }
  // Side 0 top, 1 bottom, 2 left, 3 right; any other side answers 0.
  virtual double GetSpacing(int side) const;
  virtual int GetMasterLowerLeftPaperPoint(ANCPoint* out) const;
  virtual int GetCoveredLowerLeftPaperPoint(ANCPoint* out) const;
  // The master frame grown by the spacings; 0 without a master frame.
  virtual int GetCoveredPaperExtents(ANCRect* out) const;
  ANCRect GetCoveredPaperExtents() const;

 protected:
  void GenerationAreaMovedCB(double dx, double dy) override;
  void GenerationLayerShapeAddedDeletedModifiedCB(int code) override;

 private:
  void Initialize(int32_t equal, double t, double b, double l, double r);
  void RegisterClass();
  void SetOneSpacing(double* member, double value);
  void SendMoved(double dx, double dy);

  int32_t keepEqual = 0;
  double top = 0;
  double bottom = 0;
  double left = 0;
  double right = 0;
};

// Helpers of the editor over an area and four spacings; each answers 0
// when the area or an output is null, else 1. Rectangles are (x0, y0, x1,
// y1).
ZYQ_API int GrowAreaPaperRect(TYRNMapArea* area, double right, double left, double top, double bottom, ANCRect* out);
ZYQ_API int GrowAreaGeoRect(TYRNMapArea* area, double right, double left, double top, double bottom, ANCRect* out);
ZYQ_API int SpacingsFromPaperRect(TYRNMapArea* area, double x0, double y0, double x1, double y1, double* right,
                                  double* left, double* top, double* bottom);
