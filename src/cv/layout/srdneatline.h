// The neatline closes the map frame of an area with one rectangle; while a
// surround has one, its drawn rectangle is the master frame of every other
// element. The border is a second rectangle drawn around it.
#pragma once

#include <cstdint>

#include "cv/layout/srdoverlaid.h"

class SRDNeatline;

// The neatline's drawn rectangle as an anchor for the other elements:
// zeros while the neatline has no vector generation layer.
class ZYQ_API SRDNeatlineFrame : public ANCAnchorable {
 public:
  explicit SRDNeatlineFrame(SRDObject* owner) : owner(owner) {}
  ANCPoint GetAnchorPaperPoint(int kind) const override;
  ANCPoint GetAnchorGroundPoint(int kind) const override;
  ANCRect GetPaperRect() const override;
  ANCRect GetGroundRect() const override;

 private:
  int DataExtents(ANCRect* out) const;
  SRDObject* owner;
};

class ZYQ_API SRDNeatline : public SRDOverlayable {
 public:
  SRDNeatline(TYRNObject* parent, const char* name);
  SRDNeatline(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* rst,
              TYRNObject* symbolSource, int createStyles);
  SRDNeatline(TYRNObject* parent, const char* name, void* unused, TYRNObject* symbolSource, double top, double bottom,
              double left, double right, int32_t moved, int32_t resized, int32_t rescaled, int32_t deleted);

  const char* GetClassName() const override { return "SRDNeatline"; }
  TYRNFactory* CreateFactory() override { return CreateRegisteredFactory("FCTRYNeatlineUI"); }
  int CreateObjectShapes() override;
  int UpdatePreview() override { return UpdatePreview(1); }
  virtual int UpdatePreview(int on);
  int32_t GetGenerationAreaPriorityOffset() const override { return 15; }
  ANCAnchorable* GetAnchor() override { return &frame; }
  int CommonSerialize(PTNSubTree* tree) const override;
  int CommonDeserialize(const PTNSubTree* tree) override;
  int32_t GetNeatlineShapeId() const { return shapeId; }

  static int MakeStyles(RSTAbstract* rst, NameValueList* keys, const char* symbolFileName);
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  SRDNeatlineFrame frame{this};
  int32_t shapeId = -1;
};

// A border's frame never answers anything but zeros.
class ZYQ_API SRDBorder : public SRDOverlayable {
 public:
  SRDBorder(TYRNObject* parent, const char* name);
  SRDBorder(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* rst,
            TYRNObject* symbolSource, int createStyles);
  SRDBorder(TYRNObject* parent, const char* name, void* unused, TYRNObject* symbolSource, double top, double bottom,
            double left, double right, int32_t moved, int32_t resized, int32_t rescaled, int32_t deleted);

  const char* GetClassName() const override { return "SRDBorder"; }
  TYRNFactory* CreateFactory() override { return CreateRegisteredFactory("FCTRYBorderUI"); }
  int CreateObjectShapes() override;
  int UpdatePreview() override { return UpdatePreview(1); }
  virtual int UpdatePreview(int on);
  int IsScaleIndependent() const override { return 1; }
  ANCAnchorable* GetAnchor() override { return &frame; }
  // A new closed ring of five vertices (x, y, 0) around the paper
  // rectangle, in the generation area's ground; the caller frees it.
  virtual GDBVertex* CreateRectangle(const ANCRect& rect);

  static int MakeStyles(RSTAbstract* rst, NameValueList* keys, const char* symbolFileName);
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  ANCAnchorable frame;
};
