// The legend of a map sheet: an information container that lists the
// map's layers with their symbols under titles inside a border, with an
// optional frame round each symbol; and the legend's quick style.
#pragma once

#include <cstdint>

#include "cv/layout/srdinfocont.h"
#include "cv/layout/srdquickstyle.h"

// Makes the legend's group "@@Legend" with its title, border and symbol
// frame styles and answers the group the table gave, or -1 (nothing made)
// without a table or element.
ZYQ_API int CreateLegendStyles(RSTAbstract* rst, SRDObject* element);
// The create functions of the legend's classes.
ZYQ_API void RegisterLegendClasses();

class ZYQ_API SRDLegend : public SRDInfoCont {
 public:
  SRDLegend(TYRNObject* parent, const char* name);
  // A copy of the source drawn with the given table.
  SRDLegend(TYRNObject* parent, const char* name, SRDLegend* source, const char* label, RSTAbstract* rst);
  // From a quick style's legend, built from the map.
  SRDLegend(TYRNObject* parent, const char* name, SRDQuickStyle* quickStyle, const char* label, RSTAbstract* rst);
  // The default legend with its styles, built from the map.
  SRDLegend(TYRNObject* parent, const char* name, RSTAbstract* rst, const char* titleText, int32_t titleShown,
            int32_t titlePlaceOnTop, double titleDistance, const char* units, int32_t titleAlignment,
            int32_t columnCount, int32_t alignOnTop, int32_t showBorder, double offsetX, double offsetY,
            int32_t drawShapeBorder, int32_t useTextRepStyle, int32_t masterAnchor, int32_t myAnchor, int32_t moved,
            int32_t resized, int32_t rescaled, int32_t deleted);

  const char* GetClassName() const override { return "SRDLegend"; }
  TYRNFactory* CreateFactory() override { return CreateRegisteredFactory("FCTRYLegendUI"); }
  int Deserialize(const PTNSubTree* tree) override;
  int CommonSerialize(PTNSubTree* tree) const override;
  int CommonDeserialize(const PTNSubTree* tree) override;
  int SetFromQuickStyle(TYRNObject* quickStyle) override;

  const char* GetDisplayName() const override { return "Legend"; }
  const char* GetTitleLeftKey() const override { return "LgdLftTtle"; }
  const char* GetTitleRightKey() const override { return "LgdRgtTtle"; }
  const char* GetTitleCentreKey() const override { return "LgdCtrTtle"; }
  const char* GetTitleJustifiedKey() const override { return "LgdJstTtle"; }
  const char* GetBorderKey() const override { return "LgdBorder"; }
  int GetStyleCloneNumber() const override { return 10025; }
  const char* GetSymbolFrameKey() const override { return "LgdShapeBrd"; }
  int DrawsSymbolFrames() const override { return drawShapeBorder; }

  void SetUseTextRepStyle(int32_t value);
  void SetDrawShapeBorder(int32_t value);
  int32_t GetUseTextRepStyle() const { return useTextRepStyle; }
  int32_t GetDrawShapeBorder() const { return drawShapeBorder; }
  void CopyLegendSettings(SRDLegend* source);
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  int32_t useTextRepStyle = 0;
  int32_t drawShapeBorder = 1;
};

class ZYQ_API QSTInfoCont : public SRDQuickStyle {
 public:
  QSTInfoCont(TYRNObject* parent, const char* name, int deletable);
  // Empty, to be read from a tree.
  QSTInfoCont(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "QSTInfoCont"; }
};

class ZYQ_API QSTLegend : public QSTInfoCont {
 public:
  // Holds a copy of the legend (a default legend without one), drawn with
  // the quick style's own table.
  QSTLegend(TYRNObject* parent, const char* name, SRDObject* legend, int deletable);
  // Empty, to be read from a tree.
  QSTLegend(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "QSTLegend"; }
  const char* GetFileBaseName() const override { return "qst_lg"; }
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);
};
