// A graphic scale on the map sheet: a row of ticks or one to three rows of
// alternately filled blocks, an outline, a title above or below, and the
// labels of its two divisions. In smart mode it chooses a round division
// size, count and unit for its area's scale at every generation.
#pragma once

#include <cstdint>
#include <string>

#include "base/gdb/vector/gdbvertex.h"
#include "cv/layout/srdpositioned.h"
#include "cv/layout/srdquickstyle.h"

class SRDMainDivision;
class SRDSubDivision;

class ZYQ_API SRDScalebar : public SRDPositionable {
 public:
  // Without divisions: they attach themselves when made (as when a stored
  // scale bar is read back).
  SRDScalebar(TYRNObject* parent, const char* name);
  // The source's look (the title left out); the defaults without one.
  SRDScalebar(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* rst,
              TYRNObject* symbolSource, int createStyles);
  // A new scale bar with its default styles, both default divisions and
  // the given settings (a null title is the default one).
  SRDScalebar(TYRNObject* parent, const char* name, TYRNObject* symbolSource, int32_t hasTitle, int32_t type,
              const char* title, double titleDistance, int32_t titleAlignment, int32_t titlePlacement, double height,
              int32_t centreTicks, int32_t hasSubticks, double subtickHeight, double middleHeight, int32_t showOutline,
              int32_t moved, int32_t resized, int32_t rescaled, int32_t deleted, double offsetX, double offsetY,
              int32_t masterAnchor, int32_t myAnchor);

  const char* GetClassName() const override { return "SRDScalebar"; }
  void DestroyRespond() override;
  TYRNFactory* CreateFactory() override { return CreateRegisteredFactory("FCTRYScaleBarUI"); }
  int CreateObjectShapes() override;
  int UpdatePreview() override { return UpdatePreview(1); }
  virtual int UpdatePreview(int on) { return on != 0; }
  int IsScaleIndependent() const override { return 1; }
  void AdjustRepresentationBBox(double* low, double* high) override;
  int CommonSerialize(PTNSubTree* tree) const override;
  int CommonDeserialize(const PTNSubTree* tree) override;
  int SRDSurroundSerialize(PTNSubTree* tree) const override;
  int SRDSurroundDeserialize(const PTNSubTree* tree) override;
  int SetFromQuickStyle(TYRNObject* quickStyle) override;

  void CopyFrom(const SRDScalebar* source, int withTitle);

  // ---- settings ----
  void SetHasTitle(int32_t on);
  // Null or "Unused Parameter" (any case) is the default title.
  void SetTitle(const char* text);
  void SetTtlDistance(double value);
  int32_t SetTtlAlignment(int32_t value);
  int32_t SetTtlPlacement(int32_t value);
  void SetHeight(double value);
  void SetScalebarType(int32_t value);
  void SetCentreTicks(int32_t on);
  void SetHasSubticks(int32_t on);
  void SetSTHeight(double value);
  void SetMiddleHeight(double value);
  void SetShowOutline(int32_t on);
  void SetSmart(int32_t on);
  int32_t GetHasTitle() const { return hasTitle; }
  const std::string& GetTitle() const { return title; }
  double GetTtlDistance() const { return ttlDistance; }
  int32_t GetTtlAlignment() const { return ttlAlignment; }
  int32_t GetTtlPlacement() const { return ttlPlacement; }
  double GetHeight() const { return height; }
  int32_t GetScalebarType() const { return type; }
  int32_t GetCentreTicks() const { return centreTicks; }
  int32_t GetHasSubticks() const { return hasSubticks; }
  double GetSTHeight() const { return stHeight; }
  double GetMiddleHeight() const { return middleHeight; }
  int32_t GetShowOutline() const { return showOutline; }
  int32_t GetSmart() const { return smart; }
  // "Scale 1:<the apply area's scale>" (1:50000 without an area).
  std::string GetDefaultTitle() const;

  // ---- divisions ----
  void SetMainDivision(SRDMainDivision* division);
  void SetSubDivision(SRDSubDivision* division);
  SRDMainDivision* GetMainDivision() const { return mainDivision; }
  SRDSubDivision* GetSubDivision() const { return subDivision; }
  void SetMainHasHeadings(int32_t on);
  void SetMainHeadingDist(double value);
  void SetMainHeadingPlacement(int32_t value);
  void SetMainCount(int32_t value);
  void SetMainZeroPlacement(int32_t value);
  void SetMainDivisionSize(double value);
  void SetMainDivisionUnits(const char* text);
  void SetMainUnitsBegin(int32_t show, const char* text);
  void SetMainUnitsEnd(int32_t show, const char* text);
  void SetSubHasHeadings(int32_t on);
  void SetSubHeadingDist(double value);
  void SetSubHeadingPlacement(int32_t value);
  void SetSubCount(int32_t value);
  int SetSubdivStart(int32_t value);
  int SetSubdivCount(int32_t value);

  // ---- reference points, in the generation area's ground units ----
  GDBVertex GetOrigin() const;
  GDBVertex GetBottomPoint() const;
  GDBVertex GetTopPoint() const;
  // A paper length in millimetres as a ground distance of the generation
  // area (the length itself without one).
  double PaperToGround(double millimetres) const;

  // Chooses a round division: all four are in and out, and stay as they
  // were when the area or a unit step is missing.
  void ComputeSmartDivisions(double* size, int32_t* count, std::string* units, int32_t* subCount);
  // The nice-number rule; ceiling 1 rounds up, 0 to the nearest.
  static double NiceNumber(double x, int ceiling);

  static int CreateDefaultStyles(RSTAbstract* rst, NameValueList* keys, const char* symbolFileName);
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  void Init();
  void Mark();
  int CreateTickShapes();
  int CreateBarShapes();
  int CreateBarRow(const GDBVertex& top, double rowHeight, const char* firstKey, const char* secondKey);
  int CreateOutlineShape();
  int CreateTitleShapes();
  int AddRectangle(double x, double y, double width, double rowHeight, const char* virtualKey);
  int AddLine(double x0, double y0, double x1, double y1, const char* virtualKey);
  // The divisions' count and the step in ground units; 0 when they fail.
  int DivisionGeometry(int32_t* count, double* step) const;

  int32_t hasTitle = 1;
  std::string title;
  double ttlDistance = 2.55;
  int32_t ttlAlignment = 1;
  int32_t ttlPlacement = 4;
  double height = 1.0;
  SRDMainDivision* mainDivision = nullptr;
  SRDSubDivision* subDivision = nullptr;
  int32_t smart = 1;
  int32_t centreTicks = 1;
  int32_t hasSubticks = 0;
  double stHeight = 1.0;
  int32_t type = 3;
  double middleHeight = 0.33;
  int32_t showOutline = 1;
};

class ZYQ_API QSTScalebar : public SRDQuickStyle {
 public:
  QSTScalebar(TYRNObject* parent, const char* name, SRDObject* element, int deletable);
  // Empty, to be read from a tree.
  QSTScalebar(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "QSTScalebar"; }
  const char* GetFileBaseName() const override { return "qst_sb"; }
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
};
