// The grid's crosses and the labels beside them: one object per lattice
// intersection, kept as children of the grid and stored with it, and the
// walker that visits the intersections and builds them.
#pragma once

#include <string>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "base/render/objects/tyrnobject.h"
#include "cv/layout/srdgrid.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;

// A create function of the registry: the object under the parent, read
// from the tree, or null (and nothing left behind) when reading fails.
template <class T>
TYRNObject* SRDCreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree) {
  auto* made = new T(parent, name);
  if (!made->Deserialize(tree)) {
    made->DestroyNow();
    return nullptr;
  }
  return made;
}

// The easting and northing texts of one intersection and where they stand.
class ZYQ_API SRDGridLabel : public TYRNObject {
 public:
  SRDGridLabel(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "SRDGridLabel"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;

  void SetPosition(double x, double y, double z) { position = GDBVertex{x, y, z}; }
  GDBVertex GetPosition() const { return position; }
  void SetVerLabel(const char* text);
  void SetHorLabel(const char* text);
  const std::string& GetVerLabel() const { return verLabel; }
  const std::string& GetHorLabel() const { return horLabel; }
  int HasVerLabel() const { return hasVer; }
  int HasHorLabel() const { return hasHor; }
  void SetVerLabelPosition(double x, double y, double z) { verPosition = GDBVertex{x, y, z}; }
  void SetHorLabelPosition(double x, double y, double z) { horPosition = GDBVertex{x, y, z}; }
  GDBVertex GetVerLabelPosition() const { return verPosition; }
  GDBVertex GetHorLabelPosition() const { return horPosition; }

  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  GDBVertex position{-1, -1, 0};
  std::string verLabel, horLabel;
  int hasVer = 0, hasHor = 0;
  GDBVertex verPosition{-1, -1, 0};
  GDBVertex horPosition{-1, -1, 0};
};

// The two lines of one grid cross.
class ZYQ_API SRDCross : public TYRNObject {
 public:
  SRDCross(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "SRDCross"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void PostDeserializeChildren(const PTNSubTree* node) override;

  void SetPosition(double x, double y, double z) { position = GDBVertex{x, y, z}; }
  GDBVertex GetPosition() const { return position; }
  void SetVerticalLine(const GDBVertex& a, const GDBVertex& b);
  void SetHorizontalLine(const GDBVertex& a, const GDBVertex& b);
  void GetVerticalLine(GDBVertex out[2]) const;
  void GetHorizontalLine(GDBVertex out[2]) const;
  SRDGridLabel* GetLabel();
  void SetLabelTexts(const char* vertical, const char* horizontal);
  void SetLabelPositions(const GDBVertex& vertical, const GDBVertex& horizontal);

  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  GDBVertex position{-1, -1, 0};
  double ver[4] = {-1, -1, -1, -1};
  double hor[4] = {-1, -1, -1, -1};
  SRDGridLabel* label = nullptr;
};

// Visits the lattice intersections shell by shell from the first position
// and builds the crosses or the labels of a generation; never stored.
class ZYQ_API SRDGridCross : public TYRNObject {
 public:
  SRDGridCross(SRDGrid* grid, const char* name, const SRDGridRect& rect, const GDBVertex& first);
  const char* GetClassName() const override { return "SRDGridCross"; }
  int IsSerializable() const override { return 0; }

  int ResetForCrosses(std::vector<SRDCross*>* container, const SRDGridRect& rect, const GDBVertex& first);
  int ResetForLabels(std::vector<SRDGridLabel*>* container, const SRDGridRect& rect, const GDBVertex& first);
  SRDGrid* GetGrid() const;
  double GetCrossSize() const;
  // The row spacing in the generation's coordinates (0 when unknown).
  double GetStep() const;
  // The column spacing the same way.
  double GetColumnStep() const;
  SRDLineList MakeCrossLines(const std::vector<SRDCross*>& container) const;
  int LayOutLabels(const std::vector<SRDGridLabel*>& container);
  // The number of intersections a walk visits (the room of a generation).
  long long ExpectedCrosses() const;
  int GetLabelsMade() const { return labelsMade; }

 private:
  void Reset(const SRDGridRect& rect, const GDBVertex& first);
  // The next intersection; 0 at the end of the walk.
  int NextCross(GDBVertex* out);
  int MeasureLabel(const std::string& text, GDBVertex corners[4]);
  int PlaceLabel(int type, const GDBVertex& cross, const GDBVertex corners[4], GDBVertex* out) const;

  SRDGridRect rect;
  GDBVertex first{};
  int phase = 0;
  long long shell = 0, step = 0;
  long long visited = 0;
  int labelsMade = 0;
  int measuringShape = -1;
  double rowStep = 0, columnStep = 0;
};
