// Four small parts of a legend: the generated title above or below the
// body, a column (its width, margins, border and first row), the leader
// line of a section that joins an item's symbol and description, and a
// section's title text. The spelling "SRDDelimeter" is the stored one.
#pragma once

#include <cstdint>
#include <string>

#include "cv/layout/srdlgditem.h"

// Pointers are all this header needs of these two classes, so forward declarations are enough;
// code that calls through Container() or Section() must include their full definitions.
class SRDInfoCont;
class SRDSection;

// Derives straight from TYRNObject, so unlike the three classes below it has no isClone argument,
// no Clone() and no table and key hooks. Its values are copied through the source constructor or
// SetValuesFromClone, both of which take an SRDGenTitle.
class ZYQ_API SRDGenTitle : public TYRNObject {
 public:
  SRDGenTitle(TYRNObject* parent, const char* name);
  SRDGenTitle(TYRNObject* parent, const char* name, SRDGenTitle* source);
  // The two int32_t arguments stand side by side, visibility first and position second. The
  // compiler accepts them swapped, so check the order at each call.
  SRDGenTitle(TYRNObject* parent, const char* name, const char* text, int32_t shown, int32_t placeOnTop,
              double distance, const char* units, int32_t alignment);
  const char* GetClassName() const override { return "SRDGenTitle"; }
  void DestroyRespond() override;
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;

  void SetShow(int32_t value);
  void SetPlaceOnTop(int32_t value);
  void SetText(const char* value);
  void SetDistance(double value);
  void SetAlignment(int32_t value);
  void SetUnits(const char* value);
  void SetValuesFromClone(SRDGenTitle* source);
  int32_t GetShow() const { return shown; }
  int32_t GetPlaceOnTop() const { return placeOnTop; }
  // Returns a reference into this object: copy the string if it must outlive the title or a later
  // change of its text.
  const std::string& GetText() const { return text; }
  double GetDistance() const { return distance; }
  int32_t GetAlignment() const { return alignment; }
  const std::string& GetUnits() const { return units; }
  // Built as a new string and returned by value. The method is const, so asking for the default
  // leaves the stored text alone.
  std::string GetDefaultText() const;
  // The title's text shape at the position across the width; the four
  // virtual keys are resolved through the container.
  int CreateTitleShapes(TYRNMapVectorLayer* layer, const char* leftKey, const char* centreKey, const char* rightKey,
                        const char* justifiedKey, const GDBVertex& position, double width);
  // All four classes declare this factory with the same signature, so one function pointer type
  // can hold any of them. The result has the base type and needs a cast before title methods can
  // be called.
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  void Mark() const;
  void Adopt();

  std::string text;
  int32_t shown = 1;
  int32_t placeOnTop = 1;
  double distance = 50.0;
  std::string units;
  int32_t alignment = 1;
};

class ZYQ_API SRDColumn : public SRDCloneItem {
 public:
  SRDColumn(SRDInfoCont* container, const char* name, int isClone);
  SRDColumn(SRDInfoCont* container, const char* name, SRDColumn* source, int isClone);
  const char* GetClassName() const override { return "SRDColumn"; }
  void DestroyRespond() override;
  // Declaring these two overrides hides other base overloads with the same names. The
  // using-declarations below bring them back; without them, calling such an overload on an
  // SRDColumn would not compile.
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  using SRDCloneItem::Deserialize;
  using SRDCloneItem::Serialize;
  // The return type is the base class, so a caller that needs the width or margins must cast the
  // result to SRDColumn.
  SRDCloneItem* Clone() override;
  RSTAbstract* GetRST() const override;
  void SetRSTAndKey(RSTAbstract* table, const char* key) override;
  // The base signature lets the compiler accept any SRDCloneItem here, even a delimiter, but the
  // width and margins exist only in an SRDColumn. Pass a source of the same class.
  void SetValuesFromClone(SRDCloneItem* source) override;

  void SetWidth(double value);
  void SetMarginLeft(double value);
  void SetMarginRight(double value);
  void SetKeepMarginEqual(int32_t value);
  void SetShowBorder(int32_t value);
  void SetFirstRow(int32_t value);
  void SetUnits(const char* value);
  double GetWidth() const { return width; }
  double GetMarginLeft() const { return marginLeft; }
  double GetMarginRight() const { return marginRight; }
  int32_t GetKeepMarginEqual() const { return keepMarginEqual; }
  int32_t GetShowBorder() const { return showBorder; }
  int32_t GetFirstRow() const { return firstRow; }
  const std::string& GetUnits() const { return units; }
  int CreateBorderStyle();
  // The column stores no height of its own, so the caller supplies it with the corner for each
  // drawing.
  int DrawBorder(TYRNMapVectorLayer* layer, const GDBVertex& corner, double height, int downward);
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  SRDInfoCont* Container() const;

  double width = 70.0;
  std::string units;
  double marginLeft = 3.0;
  // Both margins start at 3.0, in agreement with keepMarginEqual starting at 1. Changing one
  // default alone would make a new column contradict its own flag.
  double marginRight = 3.0;
  int32_t keepMarginEqual = 1;
  int32_t showBorder = 1;
  // Starts below zero, so GetFirstRow() can return -1; test the value before using it as an index.
  int32_t firstRow = -1;
};

class ZYQ_API SRDDelimeter : public SRDCloneItem {
 public:
  SRDDelimeter(SRDSection* section, const char* name, int isClone);
  SRDDelimeter(SRDSection* section, const char* name, SRDDelimeter* source, int isClone);
  // The equality flag comes first here although it is the last field, and four doubles follow it.
  // Numbers convert silently between int32_t and double, so a misplaced argument still compiles.
  SRDDelimeter(SRDSection* section, const char* name, int32_t keepLeadTailEqual, double length, double minLength,
               double lead, double tail);
  const char* GetClassName() const override { return "SRDDelimeter"; }
  void DestroyRespond() override;
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  using SRDCloneItem::Deserialize;
  using SRDCloneItem::Serialize;
  SRDCloneItem* Clone() override;
  RSTAbstract* GetRST() const override;
  void SetRSTAndKey(RSTAbstract* table, const char* key) override;
  void SetValuesFromClone(SRDCloneItem* source) override;

  void SetLength(double value);
  void SetMinLength(double value);
  void SetLead(double value);
  void SetTail(double value);
  void SetKeepLeadTailEqual(int32_t value);
  double GetLength() const { return length; }
  double GetMinLength() const { return minLength; }
  double GetLead() const { return lead; }
  double GetTail() const { return tail; }
  int32_t GetKeepLeadTailEqual() const { return keepLeadTailEqual; }
  // None of these four measures has a field in this class, so the caller has to supply them on
  // every call.
  int CreateLineStyle(double diameter, double offset, double step, double distance);
  // The leader across the width at the position (layer units).
  int CreateObjectShapes(TYRNMapVectorLayer* layer, const GDBVertex& position, double width, int* shape);
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  SRDSection* Section() const;

  double length = 12.0;
  double minLength = 0.0;
  double lead = 1.0;
  // Matches lead at 1.0 because keepLeadTailEqual starts at 1; keep the two defaults the same
  // while that flag is on.
  double tail = 1.0;
  int32_t keepLeadTailEqual = 1;
};

class ZYQ_API SRDSectionTitle : public SRDCloneItem {
 public:
  SRDSectionTitle(SRDSection* section, const char* name, int isClone);
  SRDSectionTitle(SRDSection* section, const char* name, SRDSectionTitle* source, int isClone);
  // Three int32_t values in a row: visibility, alignment, then the equal-spacing flag. The fields
  // below are declared in another order, so don't take the argument order from them.
  SRDSectionTitle(SRDSection* section, const char* name, const char* text, int32_t shown, int32_t alignment,
                  int32_t keepSpacingEqual, double above, double below);
  const char* GetClassName() const override { return "SRDSectionTitle"; }
  void DestroyRespond() override;
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  using SRDCloneItem::Deserialize;
  using SRDCloneItem::Serialize;
  SRDCloneItem* Clone() override;
  RSTAbstract* GetRST() const override;
  void SetRSTAndKey(RSTAbstract* table, const char* key) override;
  void SetValuesFromClone(SRDCloneItem* source) override;

  void SetShow(int32_t value);
  void SetText(const char* value);
  void SetAlignment(int32_t value);
  void SetKeepSpacingEqual(int32_t value);
  void SetSpacingAbove(double value);
  void SetSpacingBelow(double value);
  int32_t GetShow() const { return shown; }
  const std::string& GetText() const { return text; }
  int32_t GetAlignment() const { return alignment; }
  int32_t GetKeepSpacingEqual() const { return keepSpacingEqual; }
  double GetSpacingAbove() const { return above; }
  double GetSpacingBelow() const { return below; }
  // These getters, like the fields, run left, right, centre, whereas
  // SRDGenTitle::CreateTitleShapes takes its keys as left, centre, right. Match them by name, not
  // by position.
  const std::string& GetLeftKey() const { return leftKey; }
  const std::string& GetRightKey() const { return rightKey; }
  const std::string& GetCentreKey() const { return centreKey; }
  std::string GetDefaultText() const;
  int CreateTextStyles(const char* font, double height);
  int CreateTitleShapes(TYRNMapVectorLayer* layer, const GDBVertex& position, double width, double* height,
                        int alignOnTop);
  static TYRNObject* CreateFromTree(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  SRDSection* Section() const;

  std::string text;
  int32_t shown = 1;
  // Off by default, unlike the matching flags of the column and the delimiter, even though above
  // and below both start at 1.5.
  int32_t keepSpacingEqual = 0;
  double above = 1.5;
  double below = 1.5;
  int32_t alignment = 1;
  // Empty in a new object unless a constructor fills them. The public interface has getters for
  // the three keys but no direct setters.
  std::string leftKey, rightKey, centreKey;
};
