// The layout elements that stand beside or inside the map frame as one
// block (title, scale bar, north arrow, logo, legend): the point of the
// element's own drawn rectangle named by its anchor is put at the point of
// the master frame named by the master anchor, displaced by an offset in
// paper millimetres. Dragging or editing the element turns into new
// offsets.
#pragma once

#include <cstdint>

#include "cv/layout/srdobject.h"

// The point of a paper rectangle named by an anchor code: 0 top left, 1
// top centre, 2 top right, 3 middle left, 4 centre, 5 middle right, 6
// bottom left, 7 bottom centre, 8 bottom right (y grows upwards); any
// other code answers (0, 0).
ZYQ_API ANCPoint SRDRectAnchorPoint(const ANCRect& rect, int anchor);

class ZYQ_API SRDPositionable : public SRDObject {
 public:
  SRDPositionable(TYRNObject* parent, const char* name);
  SRDPositionable(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* rst,
                  TYRNObject* symbolSource, int createStyles);
  SRDPositionable(TYRNObject* parent, const char* name, void* unused, TYRNObject* symbolSource, SRDStyleMaker maker,
                  double offsetX, double offsetY, int32_t masterAnchor, int32_t myAnchor, int32_t moved,
                  int32_t resized, int32_t rescaled, int32_t deleted);

  const char* GetClassName() const override { return "SRDPositionable"; }
  void DestroyRespond() override;
  int IsPositionable() const override { return 1; }
  int Generate(int sendEvents) override;
  void Reposition(int sendEvents) override;
  int MoveBy(double dx, double dy) override;
  void AdaptToRescale() override;
  int CommonSerialize(PTNSubTree* tree) const override;
  int CommonDeserialize(const PTNSubTree* tree) override;
  int SetFromQuickStyle(TYRNObject* quickStyle, int sendEvent) override;

  virtual int SetFromQuickStyle(TYRNObject* quickStyle);
  virtual void SetOffsetX(double x);
  virtual void SetOffsetY(double y);
  virtual void SetOffset(double x, double y);
  virtual void SetAnchors(int32_t masterAnchor, int32_t myAnchor, double* outX, double* outY);
  virtual void SetMasterAnchor(int32_t anchor, double* outX, double* outY);
  virtual void SetMyAnchor(int32_t anchor, double* outX, double* outY);
  virtual double GetOffsetX() const { return offsetX; }
  virtual double GetOffsetY() const { return offsetY; }
  virtual int32_t GetMasterAnchor() const { return masterAnchor; }
  virtual int32_t GetMyAnchor() const { return myAnchor; }
  // Where the element's anchor point belongs: the master's point at the
  // master anchor plus the offsets; zeros (and 0) without a master.
  virtual int GetPlacedPaperPoint(ANCPoint* out) const;
  virtual int GetPlacedGeoPoint(ANCPoint* out) const;
  virtual int ComputeOffsets(double* outX, double* outY);
  virtual int GetMasterPaperPoint(int anchor, ANCPoint* out) const;
  virtual int GetMasterGeoPoint(int anchor, ANCPoint* out) const;
  // The point at an anchor of the element's drawn rectangle on the paper.
  virtual int GetMyPaperPoint(int anchor, ANCPoint* out);

 protected:
  void GenerationAreaMovedCB(double dx, double dy) override;
  void GenerationLayerShapeAddedDeletedModifiedCB(int code) override;

 private:
  void Initialize(double x, double y, int32_t master, int32_t mine);
  void RegisterClass();

  int32_t masterAnchor = 2;
  int32_t myAnchor = 0;
  double offsetX = 0;
  double offsetY = 0;
};
