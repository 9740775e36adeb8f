// A section of a legend: a row that groups items and sub-sections under a
// title and holds the layout settings its own items use (indents, spacing,
// symbol box, the sides of symbol and description, the leader line and
// the four item text styles).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cv/layout/srdlgditem.h"

// Declares the state and interface of one legend section. The layout settings are private fields
// with in-class defaults, read through inline getters and changed through setters, while the title
// and delimiter are separate objects held by pointer. Sections nest: the indent totals take in the
// enclosing sections, and rows are added, removed and listed through the section they belong to.
// As a row item, a section also takes part in serializing, cloning and shape creation through
// overridden virtual methods.
class SRDDelimeter;
class SRDSectionTitle;

class ZYQ_API SRDSection : public SRDRowItem {
 public:
  SRDSection(TYRNObject* parent, const char* name, SRDInfoCont* container);
  SRDSection(TYRNObject* parent, const char* name, SRDSection* source, int isClone);
  // Takes the title as text, visibility and alignment, not as an SRDSectionTitle, and has no
  // parameter for the root flag. Neighbouring parameters share a type or convert to one another,
  // so two swapped arguments compile without an error; check calls against this order.
  SRDSection(TYRNObject* parent, const char* name, SRDInfoCont* container, const char* titleText, int32_t titleShown,
             int32_t titleAlignment, const char* units, int32_t keepTitleSpacingEqual, double spacingAbove,
             double spacingBelow, int32_t alignDescLeft, int32_t keepIndentEqual, double indentLeft, double indentRight,
             double interSpacing, int32_t keepWHEqual, double symbolWidth, double symbolHeight, int32_t symbolLeft,
             int32_t useDelimiters, int32_t delimiterKeepEqual, double delimiterLength, double delimiterMinLength,
             double delimiterLead, double delimiterTail);
  const char* GetClassName() const override { return "SRDSection"; }
  void DestroyRespond() override;
  // Declaring Serialize and Deserialize here hides the base overloads of the same names. The using
  // lines below bring them back, so they must stay for calls with other arguments to compile.
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  using SRDCloneItem::Deserialize;
  using SRDCloneItem::Serialize;
  void SetValuesFromClone(SRDCloneItem* source) override;
  SRDCloneItem* Clone() override;
  RSTAbstract* GetRST() const override;
  void SetRSTAndKey(RSTAbstract* table, const char* key) override;
  int IsSection() const override { return 1; }
  int CreateObjectShapes(TYRNMapVectorLayer* layer, GDBVertex* position, double width, double* height,
                         int alignOnTop) override;

  void SetAlignDescLeft(int32_t value);
  void SetKeepIndentEqual(int32_t value);
  void SetIndentLeft(double value);
  void SetIndentRight(double value);
  void SetInterSpacing(double value);
  void SetKeepWHEqual(int32_t value);
  void SetSymbolWidth(double value);
  void SetSymbolHeight(double value);
  void SetSymbolLeft(int32_t value);
  void SetUseDelimiters(int32_t value);
  void SetUnits(const char* value);
  void SetSectionTitle(SRDSectionTitle* title);
  void SetDelimiter(SRDDelimeter* delimiter);
  // Stores the flag and does nothing more; Mark is not called.
  void SetIsRoot(int32_t value) { isRoot = value; }
  // A part of this section that goes forgets it.
  void ForgetPart(TYRNObject* part);

  int32_t GetAlignDescLeft() const { return alignDescLeft; }
  int32_t GetKeepIndentEqual() const { return keepIndentEqual; }
  double GetIndentLeft() const { return indentLeft; }
  double GetIndentRight() const { return indentRight; }
  double GetInterSpacing() const { return interSpacing; }
  int32_t GetKeepWHEqual() const { return keepWHEqual; }
  double GetSymbolWidth() const { return symbolWidth; }
  double GetSymbolHeight() const { return symbolHeight; }
  int32_t GetSymbolLeft() const { return symbolLeft; }
  int32_t GetUseDelimiters() const { return useDelimiters; }
  // Refers to the section's own string, so copy it if it must outlive the section or a later
  // SetUnits.
  const std::string& GetUnits() const { return units; }
  int32_t GetIsRoot() const { return isRoot; }
  // The pointer starts as null, so test it before use.
  SRDSectionTitle* GetSectionTitle() const { return title; }
  SRDDelimeter* GetDelimiter() const { return delimiter; }
  const std::string& GetLeftKey() const { return leftKey; }
  const std::string& GetRightKey() const { return rightKey; }
  const std::string& GetCentreKey() const { return centreKey; }
  // The fourth text style has no field of its own: its key is the item's inherited key, so
  // changing that key also changes the justified style.
  const std::string& GetJustifiedKey() const { return GetKey(); }
  // 1 when the description lies next to the symbol.
  int IsDescriptionBesideSymbol() const { return (symbolLeft == 0) == (alignDescLeft != 0); }
  // In millimetres, with every enclosing section's.
  double GetTotalIndentLeft() const;
  double GetTotalIndentRight() const;

  SRDSection* AddNewDfltSection(const char* titleText, int showTitle);
  SRDLegendItem* AddNewDfltLegendItem(RSTAbstract* table, const char* key);
  int RemoveSection(SRDSection* section);
  int RemoveLegendItem(SRDLegendItem* item);
  // The live rows under this section, by row index.
  std::vector<SRDRowItem*> GetRowChildren() const;

  int CreateDefaultStyles();
  int CreateItemTextStyles(RSTAbstract* table, const char* groupName, int group, const char* font, double height);
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  void Defaults();
  void Mark(int regenerate = 1);

  SRDSectionTitle* title = nullptr;
  int32_t alignDescLeft = 1;
  // The defaults agree with this flag, both indents being 2.0. Change them as a pair or the flag
  // no longer describes the initial state; the same holds for keepWHEqual and the 5.0 by 5.0
  // symbol.
  int32_t keepIndentEqual = 1;
  double indentLeft = 2.0;
  double indentRight = 2.0;
  double interSpacing = 1.5;
  int32_t keepWHEqual = 1;
  double symbolWidth = 5.0;
  double symbolHeight = 5.0;
  // With the defaults, symbolLeft 0 and alignDescLeft 1, IsDescriptionBesideSymbol compares true
  // with true and gives 1. With both at 1 it compares false with true and gives 0. The answer is 1
  // when exactly one of the two flags is non-zero.
  int32_t symbolLeft = 0;
  int32_t useDelimiters = 1;
  // Starts as null although useDelimiters starts at 1, so that flag alone does not prove there is
  // a delimiter object.
  SRDDelimeter* delimiter = nullptr;
  std::string units;
  int32_t isRoot = 0;
  std::string leftKey, rightKey, centreKey;
};
