// Up to three north directions on the map sheet: true, grid and magnetic
// north, each an arrow symbol turned to its declination with an optional
// heading text beside it. The declinations are what the user set; nothing
// here computes convergence or magnetic variation.
#pragma once

#include <cstdint>
#include <string>

#include "base/render/objects/tyrnobject.h"
#include "cv/layout/srdpositioned.h"
#include "cv/layout/srdquickstyle.h"

class PTNSubTree;
class TYRNMapVectorLayer;

class ZYQ_API SRDArrowHeading : public TYRNObject {
 public:
  SRDArrowHeading(TYRNObject* parent, const char* name, const char* text, double distance, int32_t angleKind,
                  double customAngle, int32_t alignment, int32_t display);
  const char* GetClassName() const override { return "SRDArrowHeading"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void DestroyRespond() override;

  std::string text;
  double distance = 0.0;
  int32_t angleKind = 2;
  double customAngle = 0.0;
  int32_t alignment = 1;
  int32_t display = 0;

  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
};

class ZYQ_API SRDBaseArrow : public TYRNObject {
 public:
  SRDBaseArrow(TYRNObject* parent, const char* name, double declination, int32_t display, int32_t headingDisplay);
  SRDBaseArrow(TYRNObject* parent, const char* name, const SRDBaseArrow* source);
  const char* GetClassName() const override { return "SRDBaseArrow"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void DestroyRespond() override;

  // The other arrow's declination, display and heading values.
  void CopyFrom(const SRDBaseArrow* source);
  // The heading becomes this arrow's; the one before is destroyed.
  void SetHeading(SRDArrowHeading* heading);
  SRDArrowHeading* GetHeading() const { return heading; }

  void SetAngle(double declination);
  void SetDisplay(int32_t on);
  void SetHeadingText(const char* text);
  void SetHeadingDistance(double value);
  void SetHeadingAngleKind(int32_t value);
  void SetHeadingCustomAngle(double value);
  void SetHeadingAlignment(int32_t value);
  void SetHeadingDisplay(int32_t on);
  double GetAngle() const { return declination; }
  int32_t GetDisplay() const { return display; }
  std::string GetHeadingText() const { return heading ? heading->text : ""; }
  double GetHeadingDistance() const { return heading ? heading->distance : 0.0; }
  int32_t GetHeadingAngleKind() const { return heading ? heading->angleKind : 2; }
  double GetHeadingCustomAngle() const { return heading ? heading->customAngle : 0.0; }
  int32_t GetHeadingAlignment() const { return heading ? heading->alignment : 1; }
  int32_t GetHeadingDisplay() const { return heading ? heading->display : 0; }
  int IsChanged() const { return changed; }
  void ClearChanged() { changed = 0; }

  // The symbol and the heading into the layer at the point; the reference
  // arrow's declination counts when it is shown. 1 when the symbol was
  // drawn and the heading (when shown) too.
  int Draw(TYRNMapVectorLayer* layer, TYRNMapArea* area, const char* symbolKey, const char* leftKey,
           const char* centreKey, const char* rightKey, const GDBVertex& at, const SRDBaseArrow* reference) const;
  // The arrow's direction in radians, counter-clockwise from the x axis.
  double GetDirection(const SRDBaseArrow* reference) const;

 private:
  double declination = 0.0;
  int32_t display = 0;
  SRDArrowHeading* heading = nullptr;
  int32_t changed = 0;
};

#define ZYQ_DECLARE_NORTH_ARROW_KIND(Class)                                                                   \
  class ZYQ_API Class : public SRDBaseArrow {                                                                 \
   public:                                                                                                    \
    Class(TYRNObject* parent, const char* name, double declination, int32_t display, int32_t headingDisplay); \
    Class(TYRNObject* parent, const char* name, const SRDBaseArrow* source);                                  \
    const char* GetClassName() const override { return #Class; }                                              \
    static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);                \
  };
ZYQ_DECLARE_NORTH_ARROW_KIND(SRDTrueNorthArrow)
ZYQ_DECLARE_NORTH_ARROW_KIND(SRDGridNorthArrow)
ZYQ_DECLARE_NORTH_ARROW_KIND(SRDMagneticNorthArrow)
#undef ZYQ_DECLARE_NORTH_ARROW_KIND

class ZYQ_API SRDNorthArrow : public SRDPositionable {
 public:
  // No arrows.
  SRDNorthArrow(TYRNObject* parent, const char* name);
  // The source's arrows, or the default ones without a source.
  SRDNorthArrow(TYRNObject* parent, const char* name, SRDObject* source, const char* groupName, RSTAbstract* rst,
                TYRNObject* symbolSource, int createStyles);
  // The default arrows with the default styles.
  SRDNorthArrow(TYRNObject* parent, const char* name, void* unused, TYRNObject* symbolSource, double offsetX,
                double offsetY, int32_t masterAnchor, int32_t myAnchor, int32_t moved, int32_t resized,
                int32_t rescaled, int32_t deleted);

  const char* GetClassName() const override { return "SRDNorthArrow"; }
  void DestroyRespond() override;
  TYRNFactory* CreateFactory() override { return CreateRegisteredFactory("FCTRYNorthArrowUI"); }
  int CreateObjectShapes() override;
  int UpdatePreview() override { return 0; }
  int IsScaleIndependent() const override { return 1; }
  int SetFromQuickStyle(TYRNObject* quickStyle) override;

  void ClearChanged();
  int IsChanged() const;
  void ClearNeedsRegeneration();
  int NeedsRegeneration() const;

  // A null arrow is ignored; the one before is destroyed.
  void SetTrueNorthArrow(SRDBaseArrow* arrow);
  void SetGridNorthArrow(SRDBaseArrow* arrow);
  void SetMagneticNorthArrow(SRDBaseArrow* arrow);
  SRDBaseArrow* GetTrueNorthArrow() const { return trueArrow; }
  SRDBaseArrow* GetGridNorthArrow() const { return gridArrow; }
  SRDBaseArrow* GetMagneticNorthArrow() const { return magneticArrow; }

  // "$ZYQHOME/etc/na_qst_dflt.sym", expanded.
  static std::string GetDefaultSymbolFile();
  static int CreateDefaultStyles(RSTAbstract* rst, NameValueList* keys, const char* symbolFileName);
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  void Init();
  void MakeDefaultArrows();
  void CopyArrows(const SRDNorthArrow* source);
  void Replace(SRDBaseArrow** slot, SRDBaseArrow* arrow);

  SRDBaseArrow* trueArrow = nullptr;
  SRDBaseArrow* gridArrow = nullptr;
  SRDBaseArrow* magneticArrow = nullptr;
};

class ZYQ_API QSTNorthArrow : public SRDQuickStyle {
 public:
  QSTNorthArrow(TYRNObject* parent, const char* name, SRDObject* element, int deletable);
  // Empty, to be read from a tree.
  QSTNorthArrow(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "QSTNorthArrow"; }
  const char* GetFileBaseName() const override { return "qst_na"; }
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
};
