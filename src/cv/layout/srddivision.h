// The two divisions a scale bar owns as children: the main division fixes
// how many divisions the bar has, how long one is on the ground, in which
// unit and which mark reads 0, and labels the marks with the unit words at
// the two ends; the sub-division splits a run of main divisions into
// smaller parts and labels them. Both draw only their labels, into the
// scale bar's generation layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class SRDScalebar;

class ZYQ_API SRDCommonDivision : public TYRNObject {
 public:
  SRDCommonDivision(TYRNObject* parent, const char* name);
  SRDCommonDivision(TYRNObject* parent, const char* name, const SRDCommonDivision* source);

  const char* GetClassName() const override { return "SRDCommonDivision"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;

  // Each answers 1 when it changed the value.
  int SetHasHeadings(int32_t on);
  int SetHeadingDist(double value);
  int SetHeadingPlacement(int32_t value);
  int SetHeadingAlignment(int32_t value);
  int SetCount(int32_t value);
  int32_t GetHasHeadings() const { return hasHeadings; }
  double GetHeadingDist() const { return headingDist; }
  int32_t GetHeadingPlacement() const { return headingPlacement; }
  int32_t GetHeadingAlignment() const { return headingAlignment; }
  int32_t GetCount() const { return count; }

  // "%.*f" without trailing zeros (and, unless keepPoint, without a
  // trailing point) when the precision is above 0.
  static std::string FormatNumber(double value, int precision, int keepPoint);
  // count texts of the magnitudes from first to last in equal steps, three
  // decimals at most; none for a count below 1.
  static std::vector<std::string> MakeLabelList(double first, double last, int count);

  virtual int CreateObjectShapes() = 0;

 protected:
  SRDScalebar* GetScalebar() const;
  // The label row's height and the division step in ground units; 0 when
  // the scale bar cannot give them.
  int LabelGeometry(double* rowY, double* step) const;
  // One label under the key (none when empty) at (x, y); its id or -1.
  int AddLabel(double x, double y, const char* key, const std::string& text) const;

 private:
  void CheckParent(TYRNObject* parent) const;

  int32_t hasHeadings = 1;
  double headingDist = 0.5;
  int32_t headingPlacement = 4;
  int32_t headingAlignment = 1;
  int32_t count = 5;
};

class ZYQ_API SRDMainDivision : public SRDCommonDivision {
 public:
  SRDMainDivision(TYRNObject* parent, const char* name);
  SRDMainDivision(TYRNObject* parent, const char* name, const SRDMainDivision* source);

  const char* GetClassName() const override { return "SRDMainDivision"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  int CreateObjectShapes() override;

  int SetZeroPlacement(int32_t value);
  int SetDivisionSize(double value);
  int SetDivisionUnits(const char* text);
  int SetUnitsBegin(int32_t show, const char* text);
  int SetUnitsEnd(int32_t show, const char* text);
  int32_t GetZeroPlacement() const { return zeroPlacement; }
  double GetDivisionSize() const { return divisionSize; }
  const std::string& GetDivisionUnits() const { return divisionUnits; }
  int32_t GetShowUnitsBegin() const { return showUnitsBegin; }
  int32_t GetShowUnitsEnd() const { return showUnitsEnd; }
  const std::string& GetUnitsBegin() const { return unitsBegin; }
  const std::string& GetUnitsEnd() const { return unitsEnd; }
  // The value mark i stands for: (i - zero placement + 1) x size, 0
  // outside 0 .. count.
  double GetMarkValue(int mark) const;
  // The division size in the ground units of the scale bar's generation
  // area; 0 when the units do not convert.
  int GetGroundStep(double* step) const;

  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  void SetDefaults();
  void Attach(TYRNObject* parent);

  int32_t zeroPlacement = 2;
  double divisionSize = 1000.0;
  std::string divisionUnits;
  int32_t showUnitsBegin = 0;
  int32_t showUnitsEnd = 1;
  std::string unitsBegin;
  std::string unitsEnd;
};

class ZYQ_API SRDSubDivision : public SRDCommonDivision {
 public:
  SRDSubDivision(TYRNObject* parent, const char* name, SRDMainDivision* main);
  SRDSubDivision(TYRNObject* parent, const char* name, SRDMainDivision* main, const SRDSubDivision* source);

  const char* GetClassName() const override { return "SRDSubDivision"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void DestroyRespond() override;
  int CreateObjectShapes() override;

  int SetSubdivStart(int32_t value);
  int SetSubdivCount(int32_t value);
  int32_t GetSubdivStart() const { return subdivStart; }
  int32_t GetSubdivCount() const { return subdivCount; }
  SRDMainDivision* GetMainDivision() const { return main; }
  void SetMainDivision(SRDMainDivision* division) { main = division; }

  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  void Attach(TYRNObject* parent);

  int32_t subdivStart = 1;
  int32_t subdivCount = 1;
  SRDMainDivision* main = nullptr;
};
