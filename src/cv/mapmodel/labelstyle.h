// What a vector layer's labels look like and how the label layer is tied
// to its source layer. The label layer ("Label Layer") holds one point
// shape per label, whose field "SrcShapeId" names the shape it labels; a
// join ties that field to the source layer's "ShapeId". One description
// per kind of source geometry (1 points, 2 lines, 3 areas) says how
// labels look and builds their text style.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

class RSTAbstract;
class XOMColor;
struct ARTStyle_t;
struct GDBLayer_t;

struct ZYQ_API LayerLabelJoin {
  GDBLayer_t* labelLayer = nullptr;
  FILE* labelFile = nullptr;
  int labelSegment = -1;
  int srcShapeIdField = -1;
  GDBLayer_t* sourceLayer = nullptr;
  FILE* sourceFile = nullptr;
  int sourceSegment = -1;
  int shapeIdField = -1;

  void SetLabelLayer(GDBLayer_t* layer);
  void SetSourceLayer(GDBLayer_t* layer);
  // Joins the label layer's "SrcShapeId" to the source's "ShapeId" once
  // both layers are known.
  void Activate();
  void Bind(GDBLayer_t* label, GDBLayer_t* source);
};

// What a description asks of the label manager that owns it.
class ZYQ_API LabelStyleOwner {
 public:
  virtual ~LabelStyleOwner() = default;
  // 2 once the label layer exists.
  virtual int GetLabelState() = 0;
  virtual RSTAbstract* GetLabelRST() = 0;
  // The label layer's metadata entry as a number; 0 when it is missing.
  virtual int ReadLabelNumber(const char* key, double* value) = 0;
};

class ZYQ_API LabelStyleDesc {
 public:
  LabelStyleDesc(const LabelStyleDesc&) = delete;
  LabelStyleDesc& operator=(const LabelStyleDesc&) = delete;
  virtual ~LabelStyleDesc();

  virtual double GetOffsetY() const { return -9999.0; }
  virtual double GetOffsetX() const { return -9999.0; }
  virtual int GetLinePosition() const { return 2; }
  virtual int GetLineAlignment() const { return 3; }
  const char* GetFont() const { return font; }
  int GetAnchor() const { return anchor; }
  double GetSize() const { return size; }
  const XOMColor* GetColor() const { return colour; }
  ARTStyle_t* GetTextStyle() const { return textStyle; }
  int GetRepCode() const { return repCode; }
  LabelStyleOwner* GetOwner() const { return owner; }
  RSTAbstract* GetLabelRST() const;

  virtual void SetOffsetY(double) {}
  virtual void SetOffsetX(double) {}
  virtual void SetLinePosition(int) {}
  virtual void SetLineAlignment(int) {}
  void SetFont(const char* name);
  void SetAnchor(int value) { anchor = value; }
  void SetSize(double value) { size = value; }
  void SetColor(int red, int green, int blue);

  void ReadFromStyle(RSTAbstract* rst, ARTStyle_t* style);
  void ReadFromRST(RSTAbstract* rst);
  void SetDefaults();
  void Rebuild() { BuildTextStyle(); }
  void BuildTextStyle();
  // 1 when font (ignoring case), size, anchor and colour agree; the kinds
  // compare their own values first.
  virtual int Equals(const LabelStyleDesc& other) const;
  virtual void Assign(const LabelStyleDesc& other);

 protected:
  LabelStyleDesc(LabelStyleOwner* owner, int repCode);
  // A copy of the common part of another description.
  explicit LabelStyleDesc(const LabelStyleDesc* other);
  void Initialise(int code);
  int EqualsCommon(const LabelStyleDesc& other) const;
  void AssignCommon(const LabelStyleDesc& other);
  // The owner's number for a key once the label layer exists, else 0 or
  // the fallback when the entry is missing.
  double OwnerNumber(const char* key, double fallback) const;

 private:
  char* font = nullptr;
  int anchor = 0;
  double size = 0.0;
  XOMColor* colour = nullptr;
  ARTStyle_t* textStyle = nullptr;
  int repCode = 0;
  LabelStyleOwner* owner = nullptr;
};

// The offsets every kind of label has.
class ZYQ_API OffsetLabelStyleDesc : public LabelStyleDesc {
 public:
  double GetOffsetY() const override { return offsetY; }
  double GetOffsetX() const override { return offsetX; }
  void SetOffsetY(double value) override { offsetY = value; }
  void SetOffsetX(double value) override { offsetX = value; }
  int Equals(const LabelStyleDesc& other) const override;
  void Assign(const LabelStyleDesc& other) override;

 protected:
  // Reads the kind's two offsets under keyX and keyY, then initialises.
  OffsetLabelStyleDesc(LabelStyleOwner* owner, int code, const char* keyX, const char* keyY);
  explicit OffsetLabelStyleDesc(const OffsetLabelStyleDesc& other);

 private:
  double offsetX = 0, offsetY = 0;
};

class ZYQ_API PointLabelStyleDesc : public OffsetLabelStyleDesc {
 public:
  explicit PointLabelStyleDesc(LabelStyleOwner* owner);
  PointLabelStyleDesc(const PointLabelStyleDesc& other) : OffsetLabelStyleDesc(other) {}
};

class ZYQ_API AreaLabelStyleDesc : public OffsetLabelStyleDesc {
 public:
  explicit AreaLabelStyleDesc(LabelStyleOwner* owner);
  AreaLabelStyleDesc(const AreaLabelStyleDesc& other) : OffsetLabelStyleDesc(other) {}
};

class ZYQ_API LineLabelStyleDesc : public OffsetLabelStyleDesc {
 public:
  explicit LineLabelStyleDesc(LabelStyleOwner* owner);
  LineLabelStyleDesc(const LineLabelStyleDesc& other);
  int GetLinePosition() const override { return linePosition; }
  int GetLineAlignment() const override { return lineAlignment; }
  void SetLinePosition(int value) override { linePosition = value; }
  void SetLineAlignment(int value) override { lineAlignment = value; }
  int Equals(const LabelStyleDesc& other) const override;
  void Assign(const LabelStyleDesc& other) override;

 private:
  int linePosition = 0, lineAlignment = 0;
};

// "Label_Angle" (any case) becomes a real field and the layer's angle
// field; any other name an integer field. 1 on success.
ZYQ_API int AddLabelField(GDBLayer_t* layer, const char* name);
// Removes part 0 of the style, with events; 0 without style or part.
ZYQ_API int RemoveFirstPart(RSTAbstract* rst, ARTStyle_t* style);
